// Listing of the algorithm and driver plug-ins, each library under guard.
#include "DescribeCommand.h"

#include "CommandLine.h"
#include "PluginDescriptions.h"
#include "PluginDirectory.h"
#include "PluginLibrary.h"
#include "PrintableText.h"

#include "algorithm/AlgorithmPlugin.h"

namespace host {
namespace {

const char* const kUsage = "layouthost [describe]";

// Describes every algorithm library of `folder`; returns how many could not be.
int describeAlgorithms(const std::string& folder, std::ostream& out, std::ostream& errors)
{
    const auto files = libraryFilesIn(folder);
    if (files.empty())
        out << "no algorithm plug-ins in " << printableText(folder) << '\n';
    int failures = 0;
    for (const std::string& path : files) {
        const platform::LibraryHandle library = openPlugin(path, errors);
        const auto getPlugin = library == 0
            ? nullptr
            : platform::findFunction<GetAlgorithmPluginFunction>(library, "tarvo_algorithm_get_plugin");
        if (library != 0 && getPlugin == nullptr)
            errors << printableText(path) << ": is not an algorithm plug-in (no tarvo_algorithm_get_plugin export)\n";
        const std::optional<AlgorithmPlugin> plugin = getPlugin == nullptr
            ? std::nullopt
            : guardedCall<AlgorithmPlugin>(printableText(path), "tarvo_algorithm_get_plugin", getPlugin, errors);
        if (!plugin) {
            ++failures;
            continue;
        }
        printAlgorithm(out, plugin->descriptor);
    }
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
