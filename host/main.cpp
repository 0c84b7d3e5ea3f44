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

int describeAlgorithms(const std::string& folder)
{
    const auto files = host::libraryFilesIn(folder);
    if (files.empty())
        std::cout << "no algorithm plug-ins in " << folder << '\n';
    int failures = 0;
    for (const std::string& path : files) {
        const platform::LibraryHandle library = host::openPlugin(path, std::cerr);
        if (library == 0) {
            ++failures;
            continue;
        }
        const auto getPlugin = platform::findFunction<GetAlgorithmPluginFunction>(library, "tarvo_algorithm_get_plugin");
        if (getPlugin == nullptr) {
            std::cerr << path << " is not an algorithm plug-in\n";
            ++failures;
            continue;
        }
        host::printAlgorithm(std::cout, getPlugin().descriptor);
    }
    return failures;
}

int describeDrivers(const std::string& folder)
{
    const auto files = host::libraryFilesIn(folder);
    if (files.empty())
        std::cout << "no drivers in " << folder << '\n';
    int failures = 0;
    for (const std::string& path : files) {
        const platform::LibraryHandle library = host::openPlugin(path, std::cerr);
        if (library == 0) {
            ++failures;
            continue;
        }
        const auto getInfo = platform::findFunction<Lumbra::Drivers::GetDriverInfoFunction>(library, "lumbra_get_driver_info");
        if (getInfo == nullptr) {
            std::cerr << path << " is not a driver\n";
            ++failures;
            continue;
        }
        host::printDriver(std::cout, getInfo());
    }
    return failures;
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
    const int failures = describeAlgorithms(appDir + "/algorithms") + describeDrivers(appDir + "/drivers");
    return failures == 0 ? 0 : 1;
}
