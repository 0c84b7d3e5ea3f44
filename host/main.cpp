// The stand-in host: loads the plug-ins beside it and reports what they
// publish.
//
//   layouthost [describe]   list the algorithms of algorithms/ and the drivers of drivers/
#include "PluginDescriptions.h"
#include "PluginDirectory.h"

#include "algorithm/AlgorithmPlugin.h"
#include "device/DriverInfo.h"
#include "platform/DynamicLibrary.h"
#include "platform/PluginExport.h"

#include <QApplication>

#include <iostream>

namespace {

// Opens a plug-in library and checks its version; 0 when it cannot be used.
platform::LibraryHandle openPlugin(const std::string& path)
{
    const platform::LibraryHandle library = platform::loadLibrary(path);
    if (library == 0) {
        std::cerr << "cannot load " << path << ": " << platform::lastLibraryError() << '\n';
        return 0;
    }
    const auto version = platform::findFunction<PluginVersionFunction>(library, "version");
    if (version == nullptr) {
        std::cerr << path << " has no version export\n";
        return 0;
    }
    if (version() != kPluginVersion)
        std::cerr << path << " reports plug-in version " << version() << ", expected " << kPluginVersion << '\n';
    return library;
}

int describeAlgorithms(const std::string& folder)
{
    const auto files = host::libraryFilesIn(folder);
    if (files.empty())
        std::cout << "no algorithm plug-ins in " << folder << '\n';
    int failures = 0;
    for (const std::string& path : files) {
        const platform::LibraryHandle library = openPlugin(path);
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
        const platform::LibraryHandle library = openPlugin(path);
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
    std::cerr << "usage: layouthost [describe]\n";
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
    if (command != "describe")
        return usage();
    const std::string appDir = QCoreApplication::applicationDirPath().toStdString();
    const int failures = describeAlgorithms(appDir + "/algorithms") + describeDrivers(appDir + "/drivers");
    return failures == 0 ? 0 : 1;
}
