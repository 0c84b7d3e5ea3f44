// Where the host's commands find the plug-ins they use.
#pragma once

#include "algorithm/AlgorithmLoader.h"

#include <functional>
#include <string>

namespace host {

struct HostPlugins {
    // The algorithm loader; the first call builds it, and so scans its
    // folder. A command calls it only once it has chosen where the loader's
    // lines go (AlgorithmLoader::LogStreams), and only when it needs
    // algorithms, so a command line that is refused or asks for help loads
    // nothing. The program passes the core's AlgorithmLoader::instance, which
    // CreateCommand's automatic packing uses too.
    std::function<AlgorithmLoader&()> algorithms;
    // The folder of the driver libraries.
    std::string driverFolder;
};

} // namespace host
