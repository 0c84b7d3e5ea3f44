// The host's loader of driver plug-ins: the driver libraries of a folder,
// each opened and asked for its record under guard, so that a faulty library
// costs one line of report and never the program.
#pragma once

#include "device/DriverInfo.h"

#include <ostream>
#include <string>
#include <vector>

namespace host {

struct LoadedDrivers {
    std::vector<Lumbra::Drivers::DriverInfo> drivers; // in file-name order
    int failures = 0;                                 // entries that gave no driver
};

// Loads every library of `folder` (platform::scanLibraryFolder: regular files
// named like libraries, taken in name order) with loadDriverInfo. An entry
// named like a library that is none (a directory, a FIFO, a link that loops
// or leads nowhere), a folder that cannot be listed, and every library that
// gives no usable record are one line each on `errors` naming the file, and
// counted in `failures`. A missing folder gives nothing and no failure.
// Libraries stay loaded.
LoadedDrivers loadDrivers(const std::string& folder, std::ostream& errors);

} // namespace host
