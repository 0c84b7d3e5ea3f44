// Job submission against a scripted LPD peer on 127.0.0.1: the exchange byte
// for byte, refusals at each awaited step, a peer that goes away, answers
// early or stops answering or reading, what a failure leaves of the driver,
// and the checks that refuse a job before anything is sent.
#include "KorrinVexaDriver.h"
#include "LpdFields.h"

#include "support/FakeLpdPeer.h"
#include "support/TestJobs.h"

#include <boost/asio/ip/host_name.hpp>
#include <boost/system/system_error.hpp>

#include <boost/asio/error.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using Lumbra::Drivers::DeviceJob;
using Lumbra::Drivers::DriverSettings;
using Lumbra::Drivers::JobRefusedError;
using Lumbra::Drivers::KorrinVexaDriver;
using Lumbra::Drivers::LpdStep;
using Lumbra::Job::RasterChunk;
using Lumbra::Job::VectorCommand;
using namespace enginetest;

namespace {

// Built from a count and a character because the literal "\0" would convert to an empty string,
// and an empty scripted reply makes the peer send nothing instead of an acknowledgement.
const std::string kNul(1, '\0');

// A short limit for the tests that wait for it to pass; the plug-in's is 30 s.
constexpr Lumbra::Net::Timeout kShortTimeout = std::chrono::milliseconds(300);

// Measured on the steady clock, so that a change of the system time during a test cannot shift a
// measured wait.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// After a failure in the middle of a job: the driver is not valid, says why,
// refuses the next job as an invalid driver does, and has closed the
// connection already (a peer still listening sees the end while the driver
// still exists).
void expectAbandoned(KorrinVexaDriver& driver, const FakeLpdPeer& peer, const DeviceJob& next,
                     const std::string& failure, const std::string& name, bool peerListening = true)
{
    // Checked before the second sendJob, so the state seen here is what the failed job left
    // behind.
    EXPECT_FALSE(driver.valid) << name;
    EXPECT_EQ(driver.errorMessage, failure) << name;
    try {
        driver.sendJob(next);
        ADD_FAILURE() << name << ": the next job was sent";
    } catch (const std::logic_error& error) {
        // The text is checked as well as the type: std::invalid_argument, which a malformed job
        // raises, is a std::logic_error too, and only the earlier failure's words show that the
        // driver's state is the reason.
        EXPECT_NE(std::string(error.what()).find(failure), std::string::npos) << error.what();
    }
    // A peer that closed the connection itself is not there to see the client's end, so its caller
    // passes false and the wait is left out.
    if (!peerListening)
        return;
    // The peer notices the close on its own thread, so a single check here could come too early.
    // The loop sleeps at most 500 times for 10 ms, about 5 s, and ends as soon as the close is
    // seen.
    for (int waited = 0; waited < 5000 && !peer.clientClosed(); waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(peer.clientClosed()) << name << ": the connection is closed";
}

// A level-per-pixel chunk of pseudo-random levels: `rows` x `width` bytes
// that pack to about as many.
std::unique_ptr<RasterChunk> noiseChunk(std::size_t rows, std::size_t width)
{
    std::vector<Row> levels(rows, Row(width));
    // The fixed start value gives the same levels on every run, so a failure can be repeated.
    std::uint32_t state = 7;
    for (Row& row : levels) {
        for (std::uint8_t& level : row) {
            // Unsigned arithmetic wraps at 32 bits, which is well defined and part of the
            // sequence. The first step gives 7 * 1664525 + 1013904223 = 1025555898.
            state = state * 1664525u + 1013904223u;
            // The top byte is used because the low bits of such a generator repeat after short
            // periods; the remainder keeps a level within 0 to 100. The first state has the top
            // byte 61, so the first level is 61.
            level = static_cast<std::uint8_t>((state >> 24) % 101);
        }
    }
    return rasterChunk(RasterChunk::LevelPerPixel, 0, 0, std::move(levels), 90);
}

// The four messages of one submission that each wait for a reply, and the
// data file that follows the last of them.
struct Exchange {
    std::string receiveJob;
    std::string controlFileCommand;
    std::string controlFile;
    std::string dataFileCommand;
    std::string dataFile;

    // The bytes a peer should have recorded when the job ends at the given step. upTo(2) is the
    // receive-job command followed by the control-file command, because a message is sent in full
    // before its reply is read. The argument must lie within 0 to 5, as the loop does not check it
    // against the five parts.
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

// The expected file names and H line contain the name of the machine the tests run on, so it is
// looked up and passed through spoolHostName instead of being written into the tests.
std::string localHost()
{
    return Lumbra::Drivers::spoolHostName(boost::asio::ip::host_name());
}

// Puts the expected bytes together from the driver's own control file and the encoder's output. A
// comparison with it therefore tests framing, order and completeness; the text of the control file
// is held to literals in the ControlFile tests and in WholeExchangeByteForByte.
Exchange exchangeFor(const DeviceJob& job)
{
    const std::string host = localHost();
    const std::string control = KorrinVexaDriver::controlFile(job, host);
    const std::string data = dataFileOf(job);
    // No queue is named: the line end follows the command code directly.
    return {std::string("\x02\n"),
            "\x02" + std::to_string(control.size()) + " cfA" + job.number + host + "\n",
            control + kNul,
            "\x03" + std::to_string(data.size()) + " dfA" + job.number + host + "\n",
            data};
}

// Holds one job of a raster and a vector chunk for the tests to send. GoogleTest makes a new
// fixture for each test, so a test may change these members without affecting another.
class Submission : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The rows differ in length, three and four bytes, and hold zero bytes, single values and
        // a run of three equal bytes.
        raster = rasterChunk(RasterChunk::OneBitPerPixel, 10, 20, {{0x00, 0xF0, 0x00}, {0x01, 0x02, 0x02, 0x02}});
        vector = vectorChunk({command(VectorCommand::SetSpeed, 50), command(VectorCommand::MoveTo, 10, 20),
                              command(VectorCommand::LineTo, 30, 40)});
        // The job only borrows the chunks through raw pointers, so raster and vector must stay
        // alive and must not be replaced while the job is in use.
        twoChunks = job({raster.get(), vector.get()});
    }

    std::unique_ptr<KorrinVexaDriver> connect(const FakeLpdPeer& peer,
                                              Lumbra::Net::Timeout timeout = Lumbra::Net::kEngraverTimeout)
    {
        settings = {{"ip", "127.0.0.1"}, {"port", std::to_string(peer.port())}};
        auto driver = std::make_unique<KorrinVexaDriver>(settings, timeout);
        // An ASSERT cannot stand here because it returns without a value. The tests therefore
        // repeat the check as ASSERT_TRUE before they use the driver.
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
    // The lines have 4 + 4 + 4 + 10 + 10 + 4 bytes, line ends included. The closing zero byte is
    // not part of what controlFile returns.
    EXPECT_EQ(control.size(), 36u);
}

// In a control file a line's first letter is its instruction, so a line feed taken over from a
// name would start an instruction of its own, here a U line for another job's file. The control
// bytes are dropped and not replaced: the user "u1\r\nJx\x1B" becomes "u1Jx", and the job name
// appears joined up in both the J and the N line.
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
        // The inner block destroys the driver, and with it the connection, before the transcript
        // is asked for: transcript() waits for the client to close and would otherwise run into
        // its time limit.
        auto driver = connect(peer);
        ASSERT_TRUE(driver->valid);
        driver->sendJob(twoChunks);
    }
    const Exchange expected = exchangeFor(twoChunks);
    const std::string host = localHost();
    // exchangeFor takes the control file from the driver itself, so this ties that text to a
    // literal before the whole exchange is compared with it.
    ASSERT_EQ(expected.controlFile,
              "H" + host + "\nPu1\nJJ1\nldfA123" + host + "\nUdfA123" + host + "\nNJ1\n" + kNul);
    EXPECT_EQ(peer.transcript(), expected.whole());
    EXPECT_EQ(peer.connections(), 1);
}

TEST_F(Submission, DataFileOfManyBlocksArrivesWhole)
{
    // 2500 x 3000 gives 7,500,000 levels. Being noise they hardly pack, which keeps the data file
    // above the 7,340,032 bytes demanded below and far beyond what one send takes.
    const auto photo = noiseChunk(2500, 3000);
    const DeviceJob large = job({photo.get()});
    FakeLpdPeer peer;
    {
        auto driver = connect(peer);
        ASSERT_TRUE(driver->valid);
        driver->sendJob(large);
    }
    const Exchange expected = exchangeFor(large);
    ASSERT_GT(expected.dataFile.size(), 7u * 1024u * 1024u);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings, megabytes of binary
    // data, on a mismatch.
    EXPECT_TRUE(peer.transcript(20000) == expected.whole());
}

TEST_F(Submission, JobsOfOneDriverShareOneConnection)
{
    DeviceJob second = job({vector.get()});
    // The number is part of both file names, so the second job's commands differ from the first's
    // and the transcript shows which job sent what.
    second.number = "124";
    second.name = "J2";
    FakeLpdPeer peer;
    {
        auto driver = connect(peer);
        ASSERT_TRUE(driver->valid);
        driver->sendJob(twoChunks);
        driver->sendJob(second);
    }
    // The peer accepts one connection at most, so a second job sent over a new one would be absent
    // from this transcript.
    EXPECT_EQ(peer.transcript(), exchangeFor(twoChunks).whole() + exchangeFor(second).whole());
    EXPECT_EQ(peer.connections(), 1);
}

TEST_F(Submission, RefusalStopsAtTheStepAndThrows)
{
    struct Case {
        const char* name;
        std::vector<std::string> replies;
        LpdStep step;
        // Unsigned, so that 0xFF compares as 255 and prints as 0xFF; a plain char may be signed
        // and hold -1.
        unsigned char replyByte;
        const char* stepText;
    };
    // Row i acknowledges i steps and refuses the next one. The refusing bytes include 0x7F and
    // 0xFF, so a driver that took only small values for refusals would fail here.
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
                // Called while the driver still exists, so the close the peer sees comes from the
                // failed job and not from the destructor.
                expectAbandoned(*driver, peer, twoChunks, message, c.name);
            }
        }
        // Row 0 expects only the first message and row 3 all four awaited ones, without the data
        // file.
        EXPECT_EQ(peer.transcript(), expected.upTo(static_cast<int>(i) + 1)) << c.name << ": nothing more is sent";
    }
}

// The driver must take one byte per awaited step and keep the surplus for the later ones. If it
// read everything that had come as one reply, it would either lose acknowledgements and wait for
// more, or miss a refusal that came behind a 0 byte.
TEST_F(Submission, EachAcknowledgementIsOneByteEvenWhenTheyArriveTogether)
{
    struct Case {
        const char* name;
        std::vector<std::string> replies;
        int refusedAfterSteps; // 0: the whole job goes through
    };
    const std::string fourAcks(4, '\0');
    // The empty replies hold back the peer's default: once the script has run out it acknowledges
    // each step, which would add bytes to those sent early.
    const Case cases[] = {
        {"all four at once", {fourAcks, "", "", ""}, 0},
        {"two and two", {std::string(2, '\0'), "", std::string(2, '\0'), ""}, 0},
        {"an acknowledgement and a refusal at once", {std::string("\0\1", 2), ""}, 2},
    };
    for (const Case& c : cases) {
        FakeLpdPeer peer(c.replies);
        {
            // Limits the test should a surplus acknowledgement get lost, since the driver would
            // then wait for a byte the peer never sends.
            auto driver = connect(peer, std::chrono::seconds(5));
            ASSERT_TRUE(driver->valid) << c.name;
            if (c.refusedAfterSteps == 0)
                EXPECT_NO_THROW(driver->sendJob(twoChunks)) << c.name;
            else
                EXPECT_THROW(driver->sendJob(twoChunks), JobRefusedError) << c.name;
        }
        const Exchange expected = exchangeFor(twoChunks);
        EXPECT_EQ(peer.transcript(), c.refusedAfterSteps == 0 ? expected.whole() : expected.upTo(c.refusedAfterSteps))
            << c.name;
    }
}

TEST_F(Submission, PeerClosingMidJobThrowsReadAndAbandonsTheConnection)
{
    FakeLpdPeer peer({kNul, FakeLpdPeer::kClose});
    auto driver = connect(peer);
    ASSERT_TRUE(driver->valid);
    try {
        driver->sendJob(twoChunks);
        FAIL() << "sendJob returned";
    } catch (const boost::system::system_error& error) {
        const std::string message = error.what();
        // rfind with position 0 tests only whether the message begins with this text; what follows
        // is left open because it depends on the system.
        EXPECT_EQ(message.rfind("read (the answer to the control-file command)", 0), 0u) << message;
        expectAbandoned(*driver, peer, twoChunks, message, "peer closed", false);
    }
    // Destroyed before the transcript is read, as the peer's script ends after two steps and
    // nothing of the third may follow.
    driver.reset();
    EXPECT_EQ(peer.transcript(), exchangeFor(twoChunks).upTo(2));
}

TEST_F(Submission, AnAcknowledgementThatNeverComesTimesOut)
{
    struct Case {
        std::vector<std::string> replies;
        const char* step;
    };
    const Case cases[] = {
        {{FakeLpdPeer::kSilent}, "receive-job command"},
        {{kNul, FakeLpdPeer::kSilent}, "control-file command"},
        {{kNul, kNul, FakeLpdPeer::kSilent}, "control file"},
        {{kNul, kNul, kNul, FakeLpdPeer::kSilent}, "data-file command"},
    };
    // The steps before the silent one are answered at once, so each row waits for about one limit
    // in total, whichever step stays unanswered.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        FakeLpdPeer peer(c.replies);
        auto driver = connect(peer, kShortTimeout);
        ASSERT_TRUE(driver->valid) << c.step;
        const auto start = std::chrono::steady_clock::now();
        try {
            driver->sendJob(twoChunks);
            ADD_FAILURE() << c.step << ": sendJob returned";
        } catch (const boost::system::system_error& error) {
            const double waited = secondsSince(start);
            // The lower bound shows that the driver did wait, with some room below the 300 ms for
            // timer differences. The upper one leaves a busy machine time but stays far under the
            // plug-in's own limit.
            EXPECT_GE(waited, 0.25) << c.step;
            EXPECT_LT(waited, 3.0) << c.step;
            EXPECT_EQ(error.code(), boost::asio::error::timed_out) << c.step;
            const std::string message = error.what();
            // The limit in the message comes from the timeout given to connect, so it has to
            // change together with kShortTimeout.
            EXPECT_EQ(message.rfind(std::string("the engraver did not answer the ") + c.step + " within 300 ms", 0), 0u)
                << message;
            expectAbandoned(*driver, peer, twoChunks, message, c.step);
        }
        driver.reset();
        EXPECT_EQ(peer.transcript(), exchangeFor(twoChunks).upTo(static_cast<int>(i) + 1)) << c.step;
    }
}

TEST_F(Submission, AReceiverThatStopsReadingTimesOut)
{
    const auto photo = noiseChunk(1500, 8000);
    const DeviceJob large = job({photo.get()});
    // The 12,000,000 levels hardly pack and are far more than the small receive buffer takes, so
    // with nobody reading the driver's send comes to a standstill after the last acknowledgement.
    FakeLpdPeer peer({kNul, kNul, kNul, FakeLpdPeer::kAckThenStopReading}, {0, 0, 64 * 1024});
    auto driver = connect(peer, kShortTimeout);
    ASSERT_TRUE(driver->valid);
    try {
        driver->sendJob(large);
        FAIL() << "sendJob returned although the data file cannot have gone out";
    } catch (const boost::system::system_error& error) {
        EXPECT_EQ(error.code(), boost::asio::error::timed_out);
        const std::string message = error.what();
        EXPECT_EQ(message.rfind("the engraver accepted no bytes of the data file within 300 ms", 0), 0u) << message;
        // Checked here and not through expectAbandoned, because a peer that reads nothing more
        // cannot notice the client's close.
        EXPECT_FALSE(driver->valid);
        EXPECT_EQ(driver->errorMessage, message);
        EXPECT_THROW(driver->sendJob(large), std::logic_error);
    }
}

TEST_F(Submission, ASlowButSteadyReaderIsWaitedFor)
{
    const auto photo = noiseChunk(4000, 4000);
    const DeviceJob slow = job({photo.get()});
    // Encoded before the clock is started, so this work does not count towards the time that is to
    // show a slow reader.
    const Exchange expected = exchangeFor(slow);
    // 64 KiB every 10 ms: the file takes longer than the limit to go out, but
    // no wait for progress comes near it. The receive buffer stays well above
    // the loopback segment size, so the window opens as the peer reads.
    FakeLpdPeer peer({}, {10, 64 * 1024, 256 * 1024});
    const auto start = std::chrono::steady_clock::now();
    {
        auto driver = connect(peer, std::chrono::seconds(1));
        ASSERT_TRUE(driver->valid);
        EXPECT_NO_THROW(driver->sendJob(slow));
        EXPECT_TRUE(driver->valid) << driver->errorMessage;
    }
    EXPECT_TRUE(peer.transcript(20000) == expected.whole());
    EXPECT_GT(secondsSince(start), 1.0) << "the reader was not slow enough to show anything";
}

TEST_F(Submission, AJobThatCannotBeEncodedSendsNothingAndKeepsTheDriver)
{
    const auto bad = vectorChunk({command(VectorCommand::MoveTo, 1, 2), command(VectorCommand::SetSpeed, -5)});
    // The faulty chunk comes second, behind one that can be encoded. A driver that sent while it
    // encoded would have put bytes on the wire before it met the fault.
    const DeviceJob refused = job({raster.get(), bad.get()});
    FakeLpdPeer peer;
    {
        auto driver = connect(peer);
        ASSERT_TRUE(driver->valid);
        try {
            driver->sendJob(refused);
            FAIL() << "sendJob returned";
        } catch (const std::invalid_argument& error) {
            // Chunks and commands are counted from 1 in the message: the speed is the second
            // command of the second chunk.
            EXPECT_STREQ(error.what(), "KorrinVexaDriver: chunk 2, command 2 (speed): -5 is negative");
        }
        // Unlike a failure in the middle of an exchange, this one leaves the connection at a clean
        // job boundary, so the driver stays usable.
        EXPECT_TRUE(driver->valid);
        driver->sendJob(twoChunks);
    }
    EXPECT_EQ(peer.transcript(), exchangeFor(twoChunks).whole()) << "only the second job reaches the peer";
}

// The number goes into the file names of the commands and of the control file, where a blank, a
// slash or a line end would change what the receiver reads. Only digits pass, and at least one is
// needed.
TEST_F(Submission, MalformedJobsAreRefusedBeforeAnythingIsSent)
{
    struct Case {
        const char* name;
        std::string number;
        bool withChunks;
    };
    // Each row has a single defect, so a refusal can be put down to it: the job without chunks has
    // a good number, and the others have a good chunk.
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
        // The connection was opened by the constructor, so the peer did have a client; it just
        // received no byte.
        EXPECT_EQ(peer.transcript(), "") << c.name;
    }
}

TEST(SubmissionWithoutConnection, AConnectThatIsNeverAnsweredTimesOut)
{
    FullListener full;
    const DriverSettings settings{{"ip", "127.0.0.1"}, {"port", std::to_string(full.port())}};
    const auto start = std::chrono::steady_clock::now();
    // The constructor itself connects and waits, and it reports the failure through valid and
    // errorMessage instead of throwing. The clock therefore runs around the declaration.
    KorrinVexaDriver driver(settings, kShortTimeout);
    const double waited = secondsSince(start);
    EXPECT_FALSE(driver.valid);
    EXPECT_EQ(driver.errorMessage,
              "Could not connect to printer: the engraver did not accept the connection within 300 ms");
    EXPECT_GE(waited, 0.25);
    EXPECT_LT(waited, 3.0);
}

TEST(SubmissionWithoutConnection, SendJobOnAnInvalidDriverThrows)
{
    const auto raster = rasterChunk(RasterChunk::OneBitPerPixel, 0, 0, {{0x01}});
    // The ip setting is left out, so the constructor has no address to connect to and ends invalid
    // with that reason, which sendJob then repeats.
    const DriverSettings missing{{"port", "9000"}};
    KorrinVexaDriver unconfigured(missing);
    ASSERT_FALSE(unconfigured.valid);
    try {
        unconfigured.sendJob(job({raster.get()}));
        FAIL() << "sendJob returned";
    } catch (const std::logic_error& error) {
        EXPECT_NE(std::string(error.what()).find("Missing setting: ip"), std::string::npos) << error.what();
    }

    // Complete settings this time, with a port where no one listens: the driver is invalid because
    // the connect failed.
    const DriverSettings nobody{{"ip", "127.0.0.1"}, {"port", std::to_string(unusedPort())}};
    KorrinVexaDriver unconnected(nobody);
    ASSERT_FALSE(unconnected.valid);
    // The job is well formed, so the exception can only come from the driver's state.
    EXPECT_THROW(unconnected.sendJob(job({raster.get()})), std::logic_error);
}
