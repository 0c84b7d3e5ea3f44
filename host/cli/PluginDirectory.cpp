// Directory scan for plug-in libraries.
#include "PluginDirectory.h"

#include "platform/DynamicLibrary.h"

#include <boost/filesystem.hpp>

#include <algorithm>

namespace host {

// Collects the shared libraries directly inside one folder, not those in its subfolders, and
// returns their paths in a repeatable order.
std::vector<std::string> libraryFilesIn(const std::string& folder)
{
    namespace fs = boost::filesystem;
    std::vector<std::string> files;
    boost::system::error_code error;
    if (!fs::is_directory(folder, error))
        return files;
    // An error while advancing ends the loop and keeps the files found so far.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (fs::is_regular_file(entry->status()) && entry->path().extension() == platform::sharedLibrarySuffix())
            files.push_back(entry->path().string());
    }
    // Directory iteration has no specified order, so the result is sorted.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace host
