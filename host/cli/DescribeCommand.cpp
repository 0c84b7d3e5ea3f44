// Listing of the algorithm and driver plug-ins and of the libraries that
// could not be used.
#include "DescribeCommand.h"

#include "CommandLine.h"
#include "DriverLoader.h"
#include "PluginDescriptions.h"
#include "PrintableText.h"

#include <algorithm>

namespace host {
namespace {

// Describes every algorithm of `loader`; returns how many files of its
// folder gave none.
int describeAlgorithms(const AlgorithmLoader& loader, std::ostream& out, std::ostream& errors)
{
    std::vector<AlgorithmLoader::UnusedLibrary> unused = loader.unusedLibraries;
    std::sort(unused.begin(), unused.end(),
              [](const auto& a, const auto& b) { return a.path < b.path; });
    for (const AlgorithmLoader::UnusedLibrary& library : unused) {
        if (!library.logged)
            errors << printableText(library.path) << ": " << printableText(library.reason) << '\n';
    }
    if (loader.plugins.empty())
        out << "no algorithm plug-ins\n";
    for (const auto& entry : loader.plugins)
        printAlgorithm(out, entry.second.descriptor);
    return int(unused.size());
}

// Describes every driver library of `folder`; returns how many could not be.
int describeDrivers(const std::string& folder, std::ostream& out, std::ostream& errors)
{
    const LoadedDrivers loaded = loadDrivers(folder, errors);
    if (loaded.drivers.empty())
        out << "no drivers in " << printableText(folder) << '\n';
    for (const Lumbra::Drivers::DriverInfo& info : loaded.drivers)
        printDriver(out, info);
    return loaded.failures;
}

} // namespace

int runDescribeCommand(const QStringList& arguments, const HostPlugins& plugins, std::ostream& out,
                       std::ostream& errors)
{
    CommandLine commandLine(kDescribeSynopsis);
    if (const std::optional<int> exitCode = commandLine.parse(arguments, 0, out, errors))
        return *exitCode;
    const AlgorithmLoader::LogStreams log(out, errors);
    const int failures =
        describeAlgorithms(plugins.algorithms(), out, errors) + describeDrivers(plugins.driverFolder, out, errors);
    return failures == 0 ? 0 : 1;
}

} // namespace host
