// Loading the driver records of a folder.
#include "DriverLoader.h"

#include "PluginLibrary.h"
#include "PrintableText.h"

#include "platform/LibraryFolder.h"

#include <algorithm>

namespace host {

// Turns the scan of one folder into driver records and a count of failures. Entries are sorted by
// path, so the records and the error lines come in the same order on every run, whatever order the
// scan gave. A problem entry is reported and never opened; the folder's own problem comes last,
// after the entries that could still be read.
LoadedDrivers loadDrivers(const std::string& folder, std::ostream& errors)
{
    LoadedDrivers loaded;
    platform::LibraryFolderScan scan = platform::scanLibraryFolder(folder);
    std::sort(scan.entries.begin(), scan.entries.end(),
              [](const platform::LibraryEntry& a, const platform::LibraryEntry& b) { return a.path < b.path; });
    for (const platform::LibraryEntry& entry : scan.entries) {
        if (!entry.problem.empty()) {
            errors << printableText(entry.path) << ": " << printableText(entry.problem) << '\n';
            ++loaded.failures;
            continue;
        }
        std::optional<Lumbra::Drivers::DriverInfo> info = loadDriverInfo(entry.path, errors);
        if (info)
            loaded.drivers.push_back(std::move(*info));
        else
            ++loaded.failures;
    }
    if (scan.folderProblem) {
        errors << printableText(*scan.folderProblem) << '\n';
        ++loaded.failures;
    }
    return loaded;
}

} // namespace host
