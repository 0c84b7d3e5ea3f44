// The driver plug-in's exports, description record and settings, through a
// real dynamic load of the driver library, the way a host sees them.
#include "device/DriverInfo.h"
#include "platform/DynamicLibrary.h"
#include "platform/PluginExport.h"

#include "support/FakeLpdPeer.h"
#include "support/TestJobs.h"

#include <boost/system/system_error.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

using Lumbra::Drivers::AbstractDriver;
using Lumbra::Drivers::DriverInfo;
using Lumbra::Drivers::DriverSettings;
using Lumbra::Drivers::GetDriverInfoFunction;

namespace {

// Loads the driver library before each test and looks up its one entry point, getInfo. Tests then
// get a DriverInfo from it and create drivers through the function pointers inside.
class DriverPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        library = platform::loadLibrary(ENGRAVER_DRIVER_PATH);
        // A fatal failure in SetUp() makes the framework skip the test body, so the tests can use
        // getInfo without checking it.
        ASSERT_NE(library, 0u) << platform::lastLibraryError();
        getInfo = platform::findFunction<GetDriverInfoFunction>(library, "lumbra_get_driver_info");
        ASSERT_NE(getInfo, nullptr);
    }

    // Pairs the new driver with the plug-in's own destroy function, so the library that allocated
    // the object also frees it. The library must stay loaded for as long as the driver exists,
    // since the code of both functions lives there.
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
    // These names must not be found by a symbol lookup; a host reaches creation and destruction
    // through the pointers in DriverInfo.
    for (const char* hidden : {"createDriver", "destroyDriver", "tarvo_algorithm_get_plugin"})
        EXPECT_EQ(platform::findSymbol(library, hidden), nullptr) << hidden;
}

TEST_F(DriverPlugin, DescribesTheEngraver)
{
    const DriverInfo info = getInfo();
    EXPECT_EQ(info.hostWordA, 0u);
    EXPECT_EQ(info.hostWordB, 0u);
    EXPECT_EQ(info.id, "KorrinVexaDriver");
    // Compares the whole map, so an additional default would fail as well as a changed one. The
    // port is text, like the other settings.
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
    // Changes a value, adds a key and edits two names in the first copy. If the plug-in handed out
    // shared state, the second call would return these edits.
    first.defaultSettings["ip"] = "10.0.0.1";
    first.defaultSettings["extra"] = "x";
    first.device.name = "changed";
    first.id.clear();
    const DriverInfo second = getInfo();
    EXPECT_EQ(second.defaultSettings, (DriverSettings{{"ip", "127.0.0.1"}, {"port", "9000"}}));
    EXPECT_EQ(second.device.name, "Korrin Vexa");
    EXPECT_EQ(second.id, "KorrinVexaDriver");
}

TEST_F(DriverPlugin, MissingSettingsAreReportedNotThrown)
{
    struct Case {
        const char* name;
        DriverSettings settings;
        const char* error;
    };
    // With no keys at all the error names "ip", so that setting is looked up before "port" and the
    // first one missing is reported.
    const Case cases[] = {
        {"no keys", {}, "Missing setting: ip"},
        {"only port", {{"port", "9000"}}, "Missing setting: ip"},
        {"only ip", {{"ip", "127.0.0.1"}}, "Missing setting: port"},
    };
    const DriverInfo info = getInfo();
    for (const Case& c : cases) {
        auto driver = create(info, c.settings);
        // Creation still yields an object when a setting is missing; the caller has to look at
        // valid and errorMessage, not at the pointer.
        ASSERT_NE(driver, nullptr) << c.name;
        EXPECT_FALSE(driver->valid) << c.name;
        EXPECT_EQ(driver->errorMessage, c.error) << c.name;
        // The driver keeps the address of the caller's settings, so they must outlive it. Here
        // they belong to cases, which lasts longer than the driver of each round.
        EXPECT_EQ(driver->settings, &c.settings) << c.name;
    }
}

TEST_F(DriverPlugin, MalformedSettingsThrowOutOfCreate)
{
    struct Case {
        const char* name;
        DriverSettings settings;
        // EXPECT_THROW needs its exception type at compile time, so the table stores a function
        // for each kind of exception instead of a type.
        std::function<void(const DriverInfo&, const DriverSettings&)> expectThrow;
    };
    const auto invalidArgument = [](const DriverInfo& info, const DriverSettings& settings) {
        // Calls info.create directly: it throws before there is a driver, so nothing is left to
        // destroy.
        EXPECT_THROW(info.create(settings), std::invalid_argument);
    };
    const auto outOfRange = [](const DriverInfo& info, const DriverSettings& settings) {
        EXPECT_THROW(info.create(settings), std::out_of_range);
    };
    const auto systemError = [](const DriverInfo& info, const DriverSettings& settings) {
        EXPECT_THROW(info.create(settings), boost::system::system_error);
    };
    // A port without leading digits is an invalid argument. One that is a number but falls outside
    // 0 to 65535, such as 70000 or -1, is out of range. The address must be a plain IP address:
    // "localhost" fails because names are not resolved.
    const Case cases[] = {
        {"port of letters", {{"ip", "127.0.0.1"}, {"port", "abc"}}, invalidArgument},
        {"empty port", {{"ip", "127.0.0.1"}, {"port", ""}}, invalidArgument},
        {"port beyond 32 bits", {{"ip", "127.0.0.1"}, {"port", "99999999999"}}, outOfRange},
        {"port beyond 16 bits", {{"ip", "127.0.0.1"}, {"port", "70000"}}, outOfRange},
        {"negative port", {{"ip", "127.0.0.1"}, {"port", "-1"}}, outOfRange},
        {"address of words", {{"ip", "the engraver"}, {"port", "9000"}}, systemError},
        {"address with a port in it", {{"ip", "127.0.0.1:9000"}, {"port", "9000"}}, systemError},
        {"host name instead of an address", {{"ip", "localhost"}, {"port", "9000"}}, systemError},
    };
    const DriverInfo info = getInfo();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.expectThrow(info, c.settings);
    }
}

TEST_F(DriverPlugin, ConnectsToTheSettingsAddress)
{
    struct Case {
        const char* name;
        std::string ip;
        // A function and not a string, because the peer's port is known only once the peer has
        // been built inside the loop.
        std::function<std::string(unsigned short)> port;
    };
    // The port is read as a leading number: blanks and a plus sign before it are accepted, and
    // reading stops at the first character that is no digit, so "9000x" would mean 9000.
    const Case cases[] = {
        {"decimal port", "127.0.0.1", [](unsigned short port) { return std::to_string(port); }},
        {"digits followed by a letter", "127.0.0.1", [](unsigned short port) { return std::to_string(port) + "x"; }},
        {"leading blanks and a plus sign", "127.0.0.1", [](unsigned short port) { return "  +" + std::to_string(port); }},
    };
    const DriverInfo info = getInfo();
    for (const Case& c : cases) {
        enginetest::FakeLpdPeer peer;
        const DriverSettings settings{{"ip", c.ip}, {"port", c.port(peer.port())}};
        {
            // The inner block destroys the driver before the peer is asked for its transcript and
            // its connection count.
            auto driver = create(info, settings);
            EXPECT_TRUE(driver->valid) << c.name << ": " << driver->errorMessage;
            EXPECT_EQ(driver->errorMessage, "") << c.name;
        }
        peer.transcript();
        EXPECT_EQ(peer.connections(), 1) << c.name;
    }
}

TEST_F(DriverPlugin, NothingListeningIsReportedNotThrown)
{
    const DriverSettings settings{{"ip", "127.0.0.1"}, {"port", std::to_string(enginetest::unusedPort())}};
    auto driver = create(getInfo(), settings);
    EXPECT_FALSE(driver->valid);
    // rfind() with position 0 can match only at the start, so this tests for the prefix. The next
    // check requires a reason after it, without fixing the wording.
    EXPECT_EQ(driver->errorMessage.rfind("Could not connect to printer: ", 0), 0u) << driver->errorMessage;
    EXPECT_GT(driver->errorMessage.size(), std::string("Could not connect to printer: ").size());
}

TEST_F(DriverPlugin, HostLearnsOfFailuresThroughStandardExceptions)
{
    using Lumbra::Job::RasterChunk;
    // The jobs below receive just the raw pointer from raster.get(), so raster has to stay alive
    // through both sendJob() calls.
    const auto raster = enginetest::rasterChunk(RasterChunk::OneBitPerPixel, 0, 0, {{0x01}});
    const DriverInfo info = getInfo();

    const DriverSettings missing{{"port", "9000"}};
    auto invalid = create(info, missing);
    // A driver that never became valid rejects the job with a logic_error, unlike the refusal by a
    // connected engraver below, which is a runtime_error.
    EXPECT_THROW(invalid->sendJob(enginetest::job({raster.get()})), std::logic_error);

    // The peer accepts the first command with a zero byte and refuses the second with 0x01. The
    // zero needs the counted constructor, because the literal "\0" would convert to an empty
    // string.
    enginetest::FakeLpdPeer peer({std::string(1, '\0'), "\x01"});
    const DriverSettings settings{{"ip", "127.0.0.1"}, {"port", std::to_string(peer.port())}};
    auto driver = create(info, settings);
    ASSERT_TRUE(driver->valid) << driver->errorMessage;
    try {
        driver->sendJob(enginetest::job({raster.get()}));
        FAIL() << "a refused job was reported as sent";
    } catch (const std::runtime_error& refused) {
        // Other errors, such as Boost's system_error, are runtime_errors too, so the exact text is
        // what identifies a refusal, with its step and reply byte.
        EXPECT_STREQ(refused.what(), "The engraver refused the job at the control-file command (reply byte 0x01)");
    }
}
