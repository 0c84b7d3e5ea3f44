// Listing of the algorithm and driver plug-ins, each library under guard;
// the algorithms are loaded by the core's loader.
#include "DescribeCommand.h"

#include "AlgorithmLibraries.h"
#include "CommandLine.h"
#include "PluginDescriptions.h"
#include "PluginDirectory.h"
#include "PluginLibrary.h"
#include "PrintableText.h"

namespace host {
namespace {

const char* const kUsage = "layouthost [describe]";

// Describes every algorithm that the libraries of `folder` register with a
// loader of their own; returns how many libraries could not be loaded.
int describeAlgorithms(const std::string& folder, std::ostream& out, std::ostream& errors)
{
    if (libraryFilesIn(folder).empty())
        out << "no algorithm plug-ins in " << printableText(folder) << '\n';
    AlgorithmLoader loader{QStringList()};
    const int failures = loadAlgorithms(loader, folder, errors);
    for (const auto& entry : loader.plugins)
        printAlgorithm(out, entry.second.descriptor);
    return failures;
}

// Describes every driver library of `folder`; returns how many could not be.
int describeDrivers(const std::string& folder, std::ostream& out, std::ostream& errors)
{
    const auto files = libraryFilesIn(folder);
    if (files.empty())
        out << "no drivers in " << printableText(folder) << '\n';
    int failures = 0;
    for (const std::string& path : files) {
        const std::optional<Lumbra::Drivers::DriverInfo> info = loadDriverInfo(path, errors);
        if (!info) {
            ++failures;
            continue;
        }
        printDriver(out, *info);
    }
    return failures;
}

} // namespace

int runDescribeCommand(const QStringList& arguments, const std::string& algorithmFolder,
                       const std::string& driverFolder, std::ostream& out, std::ostream& errors)
{
    CommandLine commandLine(kUsage);
    if (const std::optional<int> exitCode = commandLine.parse(arguments, 0, out, errors))
        return *exitCode;
    const int failures =
        describeAlgorithms(algorithmFolder, out, errors) + describeDrivers(driverFolder, out, errors);
    return failures == 0 ? 0 : 1;
}

} // namespace host
