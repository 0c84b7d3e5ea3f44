// The stand-in host's send command with the real driver plug-in against a
// scripted engraver on 127.0.0.1, and the job files it reads.
#include "JobFile.h"
#include "SendCommand.h"

#include "support/FakeLpdPeer.h"
#include "support/TestJobs.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using Lumbra::Job::RasterChunk;
using Lumbra::Job::VectorCommand;
using namespace enginetest;

namespace {

// Outcome of one in-process run of the command. Both streams are kept as text, so a case can
// search them and print them when a check fails.
struct CommandRun {
    int exitCode;
    std::string out;
    std::string errors;
};

// Runs the command inside the test process with string streams in place of the console. The
// plug-in at ENGRAVER_DRIVER_PATH is the one driver it is given, which is why asking for any other
// name fails.
CommandRun send(const std::vector<std::string>& arguments)
{
    std::ostringstream out;
    std::ostringstream errors;
    const int exitCode = host::runSendCommand(arguments, {ENGRAVER_DRIVER_PATH}, out, errors);
    return {exitCode, out.str(), errors.str()};
}

// Covers what a hand-written file may contain: a comment on its own line and after a statement,
// indentation, a number with a leading zero that has to stay text, and rows in lower-case
// hexadecimal. Width 16 at one bit per pixel makes two bytes, hence four digits per row.
const char* const kJobFile = R"(# a hand-written job
name Test plate
number 042
user alice
resolution 600
header 1
vector
  speed 50
  power 20
  frequency 1600
  extra 1.0
  move 10 20
  line 30 40   # first cut
end
raster x=10 y=20 width=16 mode=0 power=50 speed=90 extra=2.52
  row 00f0
  row 0102
end
)";

} // namespace

// Without a file argument the command sends its built-in job, recognised here by the name in the
// PJL header.
TEST(HostSendCommand, SendsTheDemoJobAndReportsAcceptance)
{
    FakeLpdPeer peer;
    const CommandRun run = send({"--ip", "127.0.0.1", "--port", std::to_string(peer.port())});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.out.find("accepted by the engraver at 127.0.0.1 port " + std::to_string(peer.port())),
              std::string::npos)
        << run.out;
    const std::string transcript = peer.transcript();
    // An LPD conversation opens with the receive-job command: byte 0x02, the queue name and a line
    // feed. The queue name is empty here, so the two bytes are adjacent.
    EXPECT_EQ(transcript.rfind(std::string("\x02\n"), 0), 0u);
    EXPECT_NE(transcript.find("@PJL JOB NAME=layouthost demo\r\n"), std::string::npos);
    EXPECT_NE(transcript.find("@PJL EOJ \r\n"), std::string::npos);
}

TEST(HostSendCommand, ReadsAJobFile)
{
    std::istringstream file(kJobFile);
    const host::HostJob parsed = host::readJobFile(file);

    // Written in the order of the file's statements, because the encoder emits commands in list
    // order.
    const auto vector = vectorChunk({command(VectorCommand::SetSpeed, 50), command(VectorCommand::SetPower, 20),
                                     command(VectorCommand::SetFrequency, 1600),
                                     command(VectorCommand::SetExtraValue, 1.0), command(VectorCommand::MoveTo, 10, 20),
                                     command(VectorCommand::LineTo, 30, 40)});
    auto raster = rasterChunk(RasterChunk::OneBitPerPixel, 10, 20, {{0x00, 0xF0}, {0x01, 0x02}}, 50);
    // The helper call sets the power but neither of these two, so they are assigned before the job
    // is encoded.
    raster->speed = 90;
    raster->extraValue = 2.52;
    // The job takes raw pointers; vector and raster keep ownership and have to outlive it.
    Lumbra::Drivers::DeviceJob expected = job({vector.get(), raster.get()});
    expected.name = "Test plate";
    expected.number = "042";
    expected.user = "alice";
    expected.headerFlag = true;

    EXPECT_EQ(parsed.job.name, "Test plate");
    EXPECT_EQ(parsed.job.user, "alice");
    EXPECT_EQ(parsed.job.number, "042");
    ASSERT_EQ(parsed.job.chunks.size(), 2u);
    // Comparing the encoded bytes covers the speeds, coordinates and row data that the field
    // checks above leave out.
    EXPECT_EQ(dataFileOf(parsed.job), dataFileOf(expected));
}

TEST(HostSendCommand, JobFileErrorsNameTheLine)
{
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"unknown statement", "name x\nprint now\n", "line 2: unknown statement: print now"},
        {"row of the wrong length", "raster width=16 mode=0\nrow 00\nend\n", "line 2: a row of width 16 needs 2 bytes"},
        {"row that is not hexadecimal", "raster width=8 mode=0\nrow zz\nend\n", "line 2: not a hexadecimal byte: zz"},
        {"mode out of the two", "raster width=8 mode=3\nend\n", "line 1: raster chunk needs mode=0 or mode=1"},
        {"missing width", "raster mode=1\nend\n", "line 1: raster chunk needs width=N with N of 0 or more"},
        {"position beyond int32", "raster x=99999999999 width=1 mode=1\nrow 01\nend\n", "line 1: x out of range: 99999999999"},
        {"coordinate that is no number", "vector\nmove 1 two\nend\n", "line 2: y is not a number: two"},
        {"coordinate that is not finite", "vector\nline inf 0\nend\n", "line 2: x must be finite: inf"},
        {"chunk without end", "vector\nmove 1 2\n", "line 2: vector chunk without end"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        // Returning normally means the faulty text was accepted. An exception of another type is
        // not caught here and fails the test.
        try {
            host::readJobFile(in);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const host::JobFileError& error) {
            EXPECT_EQ(std::string(error.what()), c.error) << c.name;
        }
    }
}

TEST(HostSendCommand, ReportsEachWayTheJobIsNotSent)
{
    struct Case {
        const char* name;
        std::vector<std::string> replies;
        // A function rather than a list, because the peer's port is known only once the peer is
        // running.
        std::function<std::vector<std::string>(unsigned short)> arguments;
        int exitCode;
        std::string error;
    };
    const auto at = [](const std::string& port) {
        return std::vector<std::string>{"--ip", "127.0.0.1", "--port", port};
    };
    // Exit code 2 marks a mistake in the arguments themselves, 1 a job that could not be read or
    // sent. The error is looked up as a substring, so "Could not connect to printer: " matches
    // whatever reason the system adds.
    const Case cases[] = {
        {"refused by the engraver", {"\x01"}, [&](unsigned short port) { return at(std::to_string(port)); }, 1,
         "job not accepted: The engraver refused the job at the receive-job command (reply byte 0x01)"},
        {"nothing listening", {}, [&](unsigned short) { return at(std::to_string(unusedPort())); }, 1,
         "driver is not valid: Could not connect to printer: "},
        {"port of letters", {}, [&](unsigned short) { return at("http"); }, 1, "driver settings rejected"},
        {"no such driver", {}, [](unsigned short) { return std::vector<std::string>{"--driver", "Plotter"}; }, 1,
         "no driver Plotter found"},
        {"missing job file", {}, [](unsigned short) { return std::vector<std::string>{"/nonexistent/job.txt"}; }, 1,
         "cannot read job file /nonexistent/job.txt: line 0: cannot open"},
        {"option without value", {}, [](unsigned short) { return std::vector<std::string>{"--ip"}; }, 2,
         "--ip needs a value"},
    };
    for (const Case& c : cases) {
        // Each case gets its own peer, so replies scripted for one case cannot be left over for
        // the next.
        FakeLpdPeer peer(c.replies);
        const CommandRun run = send(c.arguments(peer.port()));
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_NE(run.errors.find(c.error), std::string::npos) << c.name << ": " << run.errors;
        // A failed run must not print the success message as well.
        EXPECT_EQ(run.out.find("accepted"), std::string::npos) << c.name;
    }
}
