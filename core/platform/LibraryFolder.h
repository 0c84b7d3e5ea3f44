// The entries of a plug-in folder that may be loaded as libraries. Both the
// core's algorithm loader and the host's driver loader scan their folders
// with it, so both take the same files and report the same problems.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// One entry of a folder whose name ends in sharedLibrarySuffix().
struct LibraryEntry {
    std::string path;    // the folder's path joined with the entry's name
    std::string problem; // why it cannot be loaded; empty for a library to load
};

struct LibraryFolderScan {
    // In the order the file system lists them.
    std::vector<LibraryEntry> entries;
    // "<folder>: <reason>" when the folder exists but could not be listed to
    // its end (not a folder, unreadable); the entries listed before stay.
    std::optional<std::string> folderProblem;
};

// Lists `folder`, not recursively, keeping the entries whose extension is
// exactly the library suffix (case included). An entry is a library to load
// when it is a regular file, symbolic links followed; anything else named
// like a library (a directory, a FIFO, a device, a link that loops or leads
// nowhere) is kept with a problem that says why ("not a regular file (a
// directory)", "Too many levels of symbolic links"), so that nothing is ever
// opened that could block or is not a file. Never throws for file-system
// errors. A folder that does not exist, or whose status cannot be read,
// gives no entries and no problem.
LibraryFolderScan scanLibraryFolder(const std::string& folder);

} // namespace platform
