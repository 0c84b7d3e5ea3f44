// The stand-in host: loads the plug-ins beside it, reports what they
// publish and sends jobs through a driver.
//
//   layouthost [describe]   list the algorithms of algorithms/ and the drivers of drivers/
//   layouthost send [--ip ADDRESS] [--port PORT] [--driver ID] [JOBFILE]
//                           send a job (the built-in demo without JOBFILE) to an engraver
#include "PluginDescriptions.h"
#include "PluginDirectory.h"
#include "PluginLibrary.h"
#include "SendCommand.h"

#include "algorithm/AlgorithmPlugin.h"
#include "device/DriverInfo.h"
#include "platform/DynamicLibrary.h"

#include <QApplication>

#include <iostream>

namespace {

// Opens every library of `folder`, looks up `exportName` as an Entry and
// hands it to `describe`; returns the number of libraries that could not be
// described.
template <typename Entry, typename Describe>
int describePlugins(const std::string& folder, const char* kind, const char* exportName, Describe describe)
{
    const auto files = host::libraryFilesIn(folder);
    if (files.empty())
        std::cout << "no " << kind << "s in " << folder << '\n';
    int failures = 0;
    for (const std::string& path : files) {
        const platform::LibraryHandle library = host::openPlugin(path, std::cerr);
        const auto entry = library == 0 ? nullptr : platform::findFunction<Entry>(library, exportName);
        if (entry == nullptr) {
            if (library != 0)
                std::cerr << path << " is not a " << kind << '\n';
            ++failures;
            continue;
        }
        describe(entry);
    }
    return failures;
}

int describeAll(const std::string& appDir)
{
    const int algorithmFailures = describePlugins<GetAlgorithmPluginFunction>(
        appDir + "/algorithms", "algorithm plug-in", "tarvo_algorithm_get_plugin",
        [](GetAlgorithmPluginFunction getPlugin) { host::printAlgorithm(std::cout, getPlugin().descriptor); });
    const int driverFailures = describePlugins<Lumbra::Drivers::GetDriverInfoFunction>(
        appDir + "/drivers", "driver", "lumbra_get_driver_info",
        [](Lumbra::Drivers::GetDriverInfoFunction getInfo) { host::printDriver(std::cout, getInfo()); });
    return algorithmFailures + driverFailures;
}

int usage()
{
    std::cerr << "usage: layouthost [describe]\n"
                 "       layouthost send [--ip ADDRESS] [--port PORT] [--driver ID] [JOBFILE]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // The host draws nothing on screen; its scene and items work offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString command = arguments.value(0, "describe");
    const std::string appDir = QCoreApplication::applicationDirPath().toStdString();
    if (command == "send") {
        std::vector<std::string> sendArguments;
        for (const QString& argument : arguments.mid(1))
            sendArguments.push_back(argument.toStdString());
        return host::runSendCommand(sendArguments, host::libraryFilesIn(appDir + "/drivers"), std::cout, std::cerr);
    }
    if (command != "describe")
        return usage();
    return describeAll(appDir) == 0 ? 0 : 1;
}
