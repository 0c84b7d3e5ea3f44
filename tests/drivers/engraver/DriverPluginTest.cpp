// The driver plug-in's exports and description record, through a real
// dynamic load of the driver library.
#include "device/DriverInfo.h"
#include "platform/DynamicLibrary.h"
#include "platform/PluginExport.h"

#include <gtest/gtest.h>

#include <memory>

using Lumbra::Drivers::AbstractDriver;
using Lumbra::Drivers::DriverInfo;
using Lumbra::Drivers::DriverSettings;
using Lumbra::Drivers::GetDriverInfoFunction;

namespace {

class DriverPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        library = platform::loadLibrary(ENGRAVER_DRIVER_PATH);
        ASSERT_NE(library, 0u) << platform::lastLibraryError();
        getInfo = platform::findFunction<GetDriverInfoFunction>(library, "lumbra_get_driver_info");
        ASSERT_NE(getInfo, nullptr);
    }

    std::unique_ptr<AbstractDriver, void (*)(AbstractDriver*)> create(const DriverInfo& info,
                                                                      const DriverSettings& settings)
    {
        return {info.create(settings), info.destroy};
    }

    platform::LibraryHandle library = 0;
    GetDriverInfoFunction getInfo = nullptr;
};

} // namespace

TEST_F(DriverPlugin, ExportsOnlyVersionAndDriverInfo)
{
    const auto version = platform::findFunction<PluginVersionFunction>(library, "version");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 0);
    for (const char* hidden : {"createDriver", "destroyDriver", "tarvo_algorithm_get_plugin"})
        EXPECT_EQ(platform::findSymbol(library, hidden), nullptr) << hidden;
}

TEST_F(DriverPlugin, DescribesTheEngraver)
{
    const DriverInfo info = getInfo();
    EXPECT_EQ(info.hostWordA, 0u);
    EXPECT_EQ(info.hostWordB, 0u);
    EXPECT_EQ(info.id, "KorrinVexaDriver");
    EXPECT_EQ(info.defaultSettings, (DriverSettings{{"ip", "127.0.0.1"}, {"port", "9000"}}));
    EXPECT_EQ(info.device.name, "Korrin Vexa");
    EXPECT_EQ(info.device.bedWidth, 610);
    EXPECT_EQ(info.device.bedHeight, 520);
    EXPECT_FALSE(info.device.flagA);
    EXPECT_FALSE(info.device.flagB);
    EXPECT_NE(info.create, nullptr);
    EXPECT_NE(info.destroy, nullptr);
}

TEST_F(DriverPlugin, EachCallReturnsAnIndependentCopy)
{
    DriverInfo first = getInfo();
    first.defaultSettings["ip"] = "10.0.0.1";
    first.defaultSettings["extra"] = "x";
    first.device.name = "changed";
    first.id.clear();
    const DriverInfo second = getInfo();
    EXPECT_EQ(second.defaultSettings, (DriverSettings{{"ip", "127.0.0.1"}, {"port", "9000"}}));
    EXPECT_EQ(second.device.name, "Korrin Vexa");
    EXPECT_EQ(second.id, "KorrinVexaDriver");
}

TEST_F(DriverPlugin, DestroyOfNullDoesNothing)
{
    getInfo().destroy(nullptr);
    SUCCEED();
}

TEST_F(DriverPlugin, MissingSettingsAreReportedNotThrown)
{
    struct Case {
        const char* name;
        DriverSettings settings;
        const char* error;
    };
    const Case cases[] = {
        {"no keys", {}, "Missing setting: ip"},
        {"only port", {{"port", "9000"}}, "Missing setting: ip"},
        {"only ip", {{"ip", "127.0.0.1"}}, "Missing setting: port"},
    };
    const DriverInfo info = getInfo();
    for (const Case& c : cases) {
        auto driver = create(info, c.settings);
        ASSERT_NE(driver, nullptr) << c.name;
        EXPECT_FALSE(driver->valid) << c.name;
        EXPECT_EQ(driver->errorMessage, c.error) << c.name;
        EXPECT_EQ(driver->settings, &c.settings) << c.name;
    }
}
