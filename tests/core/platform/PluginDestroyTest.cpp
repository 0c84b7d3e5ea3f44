// A plug-in's destroy callback given null, for each kind of plug-in: the
// process goes on and the objects the plug-in made before are untouched.
#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmPlugin.h"
#include "device/DriverInfo.h"
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <string>

using Lumbra::Drivers::AbstractDriver;
using Lumbra::Drivers::DriverInfo;
using Lumbra::Drivers::DriverSettings;
using Lumbra::Drivers::GetDriverInfoFunction;

namespace {

// Each probe makes one object through the plug-in in `library`, hands null to
// the plug-in's destroy, reads the object, destroys it and returns what it read.
using DestroyNullProbe = std::string (*)(platform::LibraryHandle library);

std::string algorithmAfterDestroyNull(platform::LibraryHandle library)
{
    const auto getPlugin = platform::findFunction<GetAlgorithmPluginFunction>(library, "tarvo_algorithm_get_plugin");
    if (!getPlugin)
        return "no tarvo_algorithm_get_plugin";
    const AlgorithmPlugin plugin = getPlugin();
    Algorithm* algorithm = plugin.create(nullptr, plugin.descriptor.parameters);
    plugin.destroy(nullptr);
    const bool produced = algorithm->run();
    const std::string seen = std::to_string(algorithm->children.size()) + (produced ? " children" : " nothing");
    plugin.destroy(algorithm);
    return seen;
}

std::string driverAfterDestroyNull(platform::LibraryHandle library)
{
    const auto getInfo = platform::findFunction<GetDriverInfoFunction>(library, "lumbra_get_driver_info");
    if (!getInfo)
        return "no lumbra_get_driver_info";
    const DriverInfo info = getInfo();
    const DriverSettings noSettings;
    AbstractDriver* driver = info.create(noSettings);
    info.destroy(nullptr);
    const std::string seen = driver->errorMessage;
    info.destroy(driver);
    return seen;
}

struct Row {
    const char* name;
    const char* path;
    DestroyNullProbe probe;
    const char* seen;
};

const Row rows[] = {
    {"algorithm plug-in", ECHO_ALGORITHM_PLUGIN_PATH, algorithmAfterDestroyNull, "3 children"},
    {"engraver driver", ENGRAVER_DRIVER_PATH, driverAfterDestroyNull, "Missing setting: ip"},
};

} // namespace

TEST(PluginDestroy, NullLeavesTheObjectsMadeBeforeAlone)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const platform::LibraryHandle library = platform::loadLibrary(row.path);
        ASSERT_NE(library, 0u) << platform::lastLibraryError();
        EXPECT_EQ(row.probe(library), row.seen);
        platform::unloadLibrary(library);
    }
}
