// Job submission against a scripted LPD peer on 127.0.0.1: the exchange byte
// for byte, refusals at each awaited step, a peer that goes away, and the
// checks that refuse a job before anything is sent.
#include "KorrinVexaDriver.h"
#include "LpdFields.h"

#include "support/FakeLpdPeer.h"
#include "support/TestJobs.h"

#include <boost/asio/ip/host_name.hpp>
#include <boost/system/system_error.hpp>

#include <gtest/gtest.h>

#include <memory>

using Lumbra::Drivers::DeviceJob;
using Lumbra::Drivers::DriverSettings;
using Lumbra::Drivers::JobRefusedError;
using Lumbra::Drivers::KorrinVexaDriver;
using Lumbra::Drivers::LpdStep;
using Lumbra::Job::RasterChunk;
using Lumbra::Job::VectorCommand;
using namespace enginetest;

namespace {

const std::string kNul(1, '\0');

// The four messages of one submission that each wait for a reply, and the
// data file that follows the last of them.
struct Exchange {
    std::string receiveJob;
    std::string controlFileCommand;
    std::string controlFile;
    std::string dataFileCommand;
    std::string dataFile;

    std::string upTo(int awaitedSteps) const
    {
        const std::string parts[] = {receiveJob, controlFileCommand, controlFile, dataFileCommand, dataFile};
        std::string bytes;
        for (int i = 0; i < awaitedSteps; ++i)
            bytes += parts[i];
        return bytes;
    }
    std::string whole() const { return upTo(5); }
};

std::string localHost()
{
    return Lumbra::Drivers::spoolHostName(boost::asio::ip::host_name());
}

Exchange exchangeFor(const DeviceJob& job)
{
    const std::string host = localHost();
    const std::string control = KorrinVexaDriver::controlFile(job, host);
    const std::string data = dataFileOf(job);
    return {std::string("\x02\n"),
            "\x02" + std::to_string(control.size()) + " cfA" + job.number + host + "\n",
            control + kNul,
            "\x03" + std::to_string(data.size()) + " dfA" + job.number + host + "\n",
            data};
}

class Submission : public ::testing::Test {
protected:
    void SetUp() override
    {
        raster = rasterChunk(RasterChunk::OneBitPerPixel, 10, 20, {{0x00, 0xF0, 0x00}, {0x01, 0x02, 0x02, 0x02}});
        vector = vectorChunk({command(VectorCommand::SetSpeed, 50), command(VectorCommand::MoveTo, 10, 20),
                              command(VectorCommand::LineTo, 30, 40)});
        twoChunks = job({raster.get(), vector.get()});
    }

    std::unique_ptr<KorrinVexaDriver> connect(const FakeLpdPeer& peer)
    {
        settings = {{"ip", "127.0.0.1"}, {"port", std::to_string(peer.port())}};
        auto driver = std::make_unique<KorrinVexaDriver>(settings);
        EXPECT_TRUE(driver->valid) << driver->errorMessage;
        return driver;
    }

    DriverSettings settings;
    std::unique_ptr<RasterChunk> raster;
    std::unique_ptr<Lumbra::Job::VectorChunk> vector;
    DeviceJob twoChunks;
};

} // namespace

TEST(ControlFile, SixLinesForTheJob)
{
    const DeviceJob example = job({});
    const std::string control = KorrinVexaDriver::controlFile(example, "pc");
    EXPECT_EQ(control, "Hpc\nPu1\nJJ1\nldfA123pc\nUdfA123pc\nNJ1\n");
    EXPECT_EQ(control.size(), 36u);
}

TEST(ControlFile, ControlBytesCannotAddLines)
{
    DeviceJob hostile = job({});
    hostile.name = "J1\nUdfA000pc";
    hostile.user = "u1\r\nJx\x1B";
    EXPECT_EQ(KorrinVexaDriver::controlFile(hostile, "pc"),
              "Hpc\nPu1Jx\nJJ1UdfA000pc\nldfA123pc\nUdfA123pc\nNJ1UdfA000pc\n");
}

TEST_F(Submission, WholeExchangeByteForByte)
{
    FakeLpdPeer peer;
    {
        auto driver = connect(peer);
        ASSERT_TRUE(driver->valid);
        driver->sendJob(twoChunks);
    }
    const Exchange expected = exchangeFor(twoChunks);
    const std::string host = localHost();
    ASSERT_EQ(expected.controlFile,
              "H" + host + "\nPu1\nJJ1\nldfA123" + host + "\nUdfA123" + host + "\nNJ1\n" + kNul);
    EXPECT_EQ(peer.transcript(), expected.whole());
    EXPECT_EQ(peer.connections(), 1);
}

TEST_F(Submission, DataFileOfManyBlocksArrivesWhole)
{
    std::vector<Row> rows(2500, Row(3000));
    std::uint32_t state = 7;
    for (Row& row : rows) {
        for (std::uint8_t& level : row) {
            state = state * 1664525u + 1013904223u;
            level = static_cast<std::uint8_t>((state >> 24) % 101);
        }
    }
    const auto photo = rasterChunk(RasterChunk::LevelPerPixel, 0, 0, rows, 90);
    const DeviceJob large = job({photo.get()});
    FakeLpdPeer peer;
    {
        auto driver = connect(peer);
        ASSERT_TRUE(driver->valid);
        driver->sendJob(large);
    }
    const Exchange expected = exchangeFor(large);
    ASSERT_GT(expected.dataFile.size(), 7u * 1024u * 1024u);
    EXPECT_TRUE(peer.transcript(20000) == expected.whole());
}

TEST_F(Submission, JobsOfOneDriverShareOneConnection)
{
    DeviceJob second = job({vector.get()});
    second.number = "124";
    second.name = "J2";
    FakeLpdPeer peer;
    {
        auto driver = connect(peer);
        ASSERT_TRUE(driver->valid);
        driver->sendJob(twoChunks);
        driver->sendJob(second);
    }
    EXPECT_EQ(peer.transcript(), exchangeFor(twoChunks).whole() + exchangeFor(second).whole());
    EXPECT_EQ(peer.connections(), 1);
}

TEST_F(Submission, RefusalStopsAtTheStepAndThrows)
{
    struct Case {
        const char* name;
        std::vector<std::string> replies;
        LpdStep step;
        unsigned char replyByte;
        const char* stepText;
    };
    const Case cases[] = {
        {"receive-job command", {"\x01"}, LpdStep::ReceiveJob, 0x01, "receive-job command"},
        {"control-file command", {kNul, "\x02"}, LpdStep::ControlFileCommand, 0x02, "control-file command"},
        {"control file", {kNul, kNul, "\x7F"}, LpdStep::ControlFile, 0x7F, "control file"},
        {"data-file command", {kNul, kNul, kNul, "\xFF"}, LpdStep::DataFileCommand, 0xFF, "data-file command"},
    };
    const Exchange expected = exchangeFor(twoChunks);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        FakeLpdPeer peer(c.replies);
        {
            auto driver = connect(peer);
            ASSERT_TRUE(driver->valid) << c.name;
            try {
                driver->sendJob(twoChunks);
                ADD_FAILURE() << c.name << ": the refused job was reported as sent";
            } catch (const JobRefusedError& refused) {
                EXPECT_EQ(refused.step(), c.step) << c.name;
                EXPECT_EQ(refused.replyByte(), c.replyByte) << c.name;
                const std::string message = refused.what();
                EXPECT_NE(message.find(c.stepText), std::string::npos) << message;
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", c.replyByte);
                EXPECT_NE(message.find(hex), std::string::npos) << message;
            }
        }
        EXPECT_EQ(peer.transcript(), expected.upTo(static_cast<int>(i) + 1)) << c.name << ": nothing more is sent";
    }
}

TEST_F(Submission, OnlyTheFirstByteOfAReplyCounts)
{
    FakeLpdPeer peer({std::string("\0\1\1", 3)});
    {
        auto driver = connect(peer);
        ASSERT_TRUE(driver->valid);
        driver->sendJob(twoChunks);
    }
    EXPECT_EQ(peer.transcript(), exchangeFor(twoChunks).whole());
}

TEST_F(Submission, PeerClosingMidJobThrowsRead)
{
    FakeLpdPeer peer({kNul, FakeLpdPeer::kClose});
    auto driver = connect(peer);
    ASSERT_TRUE(driver->valid);
    try {
        driver->sendJob(twoChunks);
        FAIL() << "sendJob returned";
    } catch (const boost::system::system_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("read", 0), 0u) << error.what();
    }
    driver.reset();
    EXPECT_EQ(peer.transcript(), exchangeFor(twoChunks).upTo(2));
}

TEST_F(Submission, MalformedJobsAreRefusedBeforeAnythingIsSent)
{
    struct Case {
        const char* name;
        std::string number;
        bool withChunks;
    };
    const Case cases[] = {
        {"no chunks", "123", false},
        {"empty number", "", true},
        {"letters in the number", "12a", true},
        {"a path in the number", "1/../2", true},
        {"a line end in the number", "12\n", true},
        {"a blank in the number", "1 2", true},
    };
    for (const Case& c : cases) {
        DeviceJob malformed = job(c.withChunks ? std::vector<Lumbra::Job::Chunk*>{raster.get()}
                                               : std::vector<Lumbra::Job::Chunk*>{});
        malformed.number = c.number;
        FakeLpdPeer peer;
        {
            auto driver = connect(peer);
            ASSERT_TRUE(driver->valid) << c.name;
            EXPECT_THROW(driver->sendJob(malformed), std::invalid_argument) << c.name;
        }
        EXPECT_EQ(peer.transcript(), "") << c.name;
    }
}

TEST(SubmissionWithoutConnection, SendJobOnAnInvalidDriverThrows)
{
    const auto raster = rasterChunk(RasterChunk::OneBitPerPixel, 0, 0, {{0x01}});
    const DriverSettings missing{{"port", "9000"}};
    KorrinVexaDriver unconfigured(missing);
    ASSERT_FALSE(unconfigured.valid);
    try {
        unconfigured.sendJob(job({raster.get()}));
        FAIL() << "sendJob returned";
    } catch (const std::logic_error& error) {
        EXPECT_NE(std::string(error.what()).find("Missing setting: ip"), std::string::npos) << error.what();
    }

    const DriverSettings nobody{{"ip", "127.0.0.1"}, {"port", std::to_string(unusedPort())}};
    KorrinVexaDriver unconnected(nobody);
    ASSERT_FALSE(unconnected.valid);
    EXPECT_THROW(unconnected.sendJob(job({raster.get()})), std::logic_error);
}
