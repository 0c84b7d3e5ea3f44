// Listing a plug-in folder with Boost.Filesystem's non-throwing calls.
#include "platform/LibraryFolder.h"

#include "platform/DynamicLibrary.h"

#include <boost/filesystem.hpp>

namespace platform {
namespace {

namespace fs = boost::filesystem;

// Lists a folder's library-named entries and attaches to each the reason it cannot be loaded, if
// there is one. scanLibraryFolder walks the folder and asks entryProblem about each match, which
// uses kindOf only to word its message.
const char* kindOf(fs::file_type type)
{
    switch (type) {
    case fs::directory_file:
        return "a directory";
    case fs::fifo_file:
        return "a FIFO";
    case fs::character_file:
        return "a character device";
    case fs::block_file:
        return "a block device";
    case fs::socket_file:
        return "a socket";
    default:
        return "of unknown type";
    }
}

// Why the entry at `path` cannot be loaded; empty when it is a regular file.
std::string entryProblem(const fs::path& path)
{
    // This error is separate from the one of the folder walk, so a bad entry gets a problem text
    // and the listing goes on.
    boost::system::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error)
        return error.message();
    if (fs::is_regular_file(status))
        return std::string();
    return std::string("not a regular file (") + kindOf(status.type()) + ")";
}

} // namespace

LibraryFolderScan scanLibraryFolder(const std::string& folder)
{
    LibraryFolderScan scan;
    boost::system::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (error || !fs::exists(status))
        return scan;
    fs::directory_iterator entry(folder, error);
    // A failure to open the folder or to advance ends the loop through the same error variable,
    // which is then reported after it.
    for (const fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
        const fs::path& path = entry->path();
        if (path.extension() == sharedLibrarySuffix())
            scan.entries.push_back({path.string(), entryProblem(path)});
    }
    if (error)
        scan.folderProblem = folder + ": " + error.message();
    return scan;
}

} // namespace platform
