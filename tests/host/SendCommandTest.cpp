// The stand-in host's send command with the real driver plug-in against a
// scripted engraver on 127.0.0.1, and with stand-in drivers that show each
// fault a driver library can have.
#include "SendCommand.h"

#include "HostTestPlugins.h"
#include "support/FakeLpdPeer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace enginetest;
using namespace hosttest;

namespace {

// A drivers folder holding the real driver.
const PluginFolder& realDriver()
{
    static const PluginFolder folder;
    // The comma expression adds the driver to the folder once and yields true for the flag, so
    // later calls do not add it again. The folder has to be declared first, because this
    // initialiser uses it.
    static const bool filled = (folder.add(ENGRAVER_DRIVER_PATH, "libKorrinVexa.so"), true);
    (void)filled;
    return folder;
}

CommandRun send(const QStringList& arguments, const PluginFolder& drivers = realDriver())
{
    return runCommand(host::runSendCommand, arguments, pluginsIn(std::string(), drivers.path()));
}

QStringList at(unsigned short port)
{
    return {"--ip", "127.0.0.1", "--port", QString::number(port)};
}

// A job file in a folder of its own that lives as long as the object.
class JobFileOnDisk {
public:
    explicit JobFileOnDisk(const std::string& text)
    {
        // Binary mode keeps every byte as it is, a NUL included. The stream is a temporary that
        // closes at the end of the statement, so the text is on disk before a command reads it.
        std::ofstream(path().toStdString(), std::ios::binary) << text;
    }
    QString path() const { return folder.path() + "/job.txt"; }
    QString folderPath() const { return folder.path(); }

private:
    // Removes the folder and the job file when the object is destroyed, so the object must outlive
    // the send that reads them.
    QTemporaryDir folder;
};

const char* const kOneCut = "name Test plate\nvector\nmove 1 2\nline 3 4\nend\n";

} // namespace

TEST(HostSendCommand, SendsTheDemoJobAndSaysWhatHappened)
{
    FakeLpdPeer peer;
    // No job file is named, so the command sends its built-in demo job, whose name the next lines
    // look for.
    const CommandRun run = send(at(peer.port()));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.out, "sent: the engraver acknowledged every step (job \"layouthost demo\", number 001, 127.0.0.1 port "
                           + std::to_string(peer.port()) + ")\n");
    EXPECT_EQ(run.errors, "");
    const std::string transcript = peer.transcript();
    // rfind from position 0 tests for a prefix: byte 0x02 opens the receive-job command of LPD,
    // and it must be the first thing sent.
    EXPECT_EQ(transcript.rfind(std::string("\x02\n"), 0), 0u);
    EXPECT_NE(transcript.find("@PJL JOB NAME=layouthost demo\r\n"), std::string::npos);
    EXPECT_NE(transcript.find("@PJL EOJ \r\n"), std::string::npos);
    // Assembled from its design as a bed is: a square of levels, then its cut.
    const std::size_t levels = transcript.find("\x1b*b7MLT");
    const std::size_t cut = transcript.find("\x1b%1BIN;PU0,0;WF39;XR1600;YP080;ZS020;PU");
    // Both finds are checked before they are compared, because npos is the largest size_t and a
    // missing cut would still pass as lying after the levels.
    EXPECT_NE(levels, std::string::npos);
    EXPECT_NE(cut, std::string::npos);
    EXPECT_LT(levels, cut);
}

TEST(HostSendCommand, SuccessLineEscapesTheJobName)
{
    using namespace std::string_literals;
    // The s suffix makes a std::string of the full length; as a plain literal the text would end
    // at the NUL in the name.
    const JobFileOnDisk file("name a\x1b[2Jb\0c\nvector\nmove 1 2\nend\n"s);
    FakeLpdPeer peer;
    const CommandRun run = send(at(peer.port()) << file.path());
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // The escape byte and the NUL are each printed as four visible characters, \x1b and \x00, so
    // that neither reaches the terminal as a control byte.
    EXPECT_NE(run.out.find("(job \"a\\x1b[2Jb\\x00c\", number 001"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
}

TEST(HostSendCommand, ReportsEachWayTheJobIsNotSent)
{
    struct Case {
        const char* name;
        std::vector<std::string> replies;
        // A function, because the peer's port is known only once the peer is running; cases that
        // need no port ignore it.
        std::function<QStringList(unsigned short)> arguments;
        int exitCode;
        std::string error;
    };
    // Exit code 1 is for a job that could not be sent, 2 for a command line that could not be
    // read, which also prints the usage. std::string(1, '\0') is one acknowledging zero byte,
    // where the literal "\0" would give an empty string. With it the peer accepts the receive-job
    // command and then closes at the next step, the control file.
    const Case cases[] = {
        {"refused by the engraver", {"\x01"}, at, 1,
         "job not accepted: The engraver refused the job at the receive-job command (reply byte 0x01)\n"},
        {"connection closed at the control file", {std::string(1, '\0'), FakeLpdPeer::kClose}, at, 1,
         "the connection to the engraver failed while sending: read"},
        {"nothing listening", {}, [](unsigned short) { return at(unusedPort()); }, 1,
         "driver is not valid: Could not connect to printer: "},
        {"no such driver", {}, [](unsigned short) { return QStringList{"--driver", "Plotter"}; }, 1,
         "no driver Plotter found\n"},
        {"missing job file", {}, [](unsigned short) { return QStringList{"/nonexistent/job.txt"}; }, 1,
         "cannot read job file /nonexistent/job.txt: cannot open it: No such file or directory\n"},
        {"option without value", {}, [](unsigned short) { return QStringList{"--ip"}; }, 2,
         "Missing value after '--ip'.\nusage: layouthost send"},
        {"unknown option", {}, [](unsigned short) { return QStringList{"--speed", "3"}; }, 2,
         "Unknown option 'speed'.\nusage: layouthost send"},
        {"two job files", {}, [](unsigned short) { return QStringList{"a.job", "b.job"}; }, 2,
         "unexpected argument b.job\nusage: layouthost send"},
    };
    for (const Case& c : cases) {
        FakeLpdPeer peer(c.replies);
        const CommandRun run = send(c.arguments(peer.port()));
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        // Only a part is compared, since some messages go on with more text, such as the reason
        // why a connection failed.
        EXPECT_NE(run.errors.find(c.error), std::string::npos) << c.name << ": " << run.errors;
        EXPECT_EQ(run.out.find("sent:"), std::string::npos) << c.name;
    }
}

// A job that cannot be sent is found out right after it is read: nothing
// connects, and the message is a local one.
TEST(HostSendCommand, ChecksTheJobBeforeConnecting)
{
    // Each line is well formed, so only a check of the job as a whole can refuse it.
    const JobFileOnDisk noChunks("name nothing\nnumber 7\n");
    const JobFileOnDisk letters("number 12a\nvector\nend\n");
    struct Case {
        const char* name;
        QString jobFile;
        std::string error;
    };
    // The folder of a job file serves as the directory that is no job file. The number 12a starts
    // with digits, which must not be enough.
    const Case cases[] = {
        {"no chunks", noChunks.path(), ": the job has no chunks (it needs a vector or raster chunk)\n"},
        {"a directory", noChunks.folderPath(), ": it is a directory, not a job file\n"},
        {"job number of letters", letters.path(), ": line 1: the job number must be made of decimal digits: 12a\n"},
    };
    for (const Case& c : cases) {
        FakeLpdPeer peer;
        const CommandRun run = send(at(peer.port()) << c.jobFile);
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_EQ(run.errors, "cannot read job file " + c.jobFile.toStdString() + c.error) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        // The peer is listening throughout, so a count of 0 shows that the command did not
        // connect.
        EXPECT_EQ(peer.connections(), 0) << c.name;
    }
}

TEST(HostSendCommand, BadSettingsNameTheSettingTheValueAndWhatIsAllowed)
{
    const std::string portRule = ": a port is a whole number from 1 to 65535\n";
    const std::string ipRule = ": an address is a literal IPv4 or IPv6 address, such as 192.168.1.20 or fd00::20\n";
    struct Case {
        const char* name;
        QStringList arguments;
        std::string error;
    };
    // The ports 0 and 65536 sit just outside the range on either side, and 65536 would turn into 0
    // if it were cut to 16 bits. 9000x must not be read as 9000. The escape byte in the last
    // address comes back as visible text.
    const Case cases[] = {
        {"port of letters", {"--port", "http"}, "setting \"port\" is \"http\"" + portRule},
        {"port with a tail", {"--port", "9000x"}, "setting \"port\" is \"9000x\"" + portRule},
        {"port zero", {"--port", "0"}, "setting \"port\" is \"0\"" + portRule},
        {"port beyond 16 bits", {"--port", "65536"}, "setting \"port\" is \"65536\"" + portRule},
        {"negative port", {"--port", "-1"}, "setting \"port\" is \"-1\"" + portRule},
        {"empty port", {"--port", ""}, "setting \"port\" is \"\"" + portRule},
        {"host name for ip", {"--ip", "engraver.local"}, "setting \"ip\" is \"engraver.local\"" + ipRule},
        {"escape in ip", {"--ip", "\x1b[2J"}, "setting \"ip\" is \"\\x1b[2J\"" + ipRule},
    };
    for (const Case& c : cases) {
        const CommandRun run = send(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_EQ(run.errors, c.error) << c.name;
    }
}

TEST(HostSendCommand, AnIpv6AddressAndTheHighestPortAreAllowed)
{
    const PluginFolder drivers({"StandInDriver"});
    const CommandRun run = send({"--ip", "::1", "--port", "65535", "--driver", "StandInDriver"}, drivers);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.out.find("::1 port 65535"), std::string::npos) << run.out;
}

// Each faulty library costs one line naming its file; the search goes on and
// the job still reaches the driver that was asked for.
TEST(HostSendCommand, FaultyDriverLibrariesAreReportedAndPassed)
{
    const PluginFolder drivers(
        {"ThrowingInfoDriver", "ThrowingVersionDriver", "ForeignThrowDriver", "NullCreateDriver", "StandInDriver"});
    const CommandRun run = send({"--driver", "StandInDriver"}, drivers);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // The lines come in alphabetical order of the libraries, not in the order in which the folder
    // was filled, and StandInDriver adds none. The equality pins both.
    EXPECT_EQ(run.errors, drivers.file("ForeignThrowDriver")
                              + ": lumbra_get_driver_info threw: an exception that is not a std::exception\n"
                              + drivers.file("NullCreateDriver") + ": driver NullCreateDriver has no create callback\n"
                              + drivers.file("ThrowingInfoDriver") + ": lumbra_get_driver_info threw: no record today\n"
                              + drivers.file("ThrowingVersionDriver") + ": version threw: version is broken\n");
    EXPECT_NE(run.out.find("sent: the engraver acknowledged every step"), std::string::npos);
}

TEST(HostSendCommand, DriverFaultsEndTheCommandWithAMessage)
{
    struct Case {
        const char* name;
        std::string driver;
        std::string jobName;
        std::string libraryLine; // what follows the library's path on the line naming it, if any
        std::string error;
    };
    // A library that fails while the search looks at it is named on a line of its own and then
    // counts as absent, so two lines are expected. NullObjectDriver passes that stage and fails
    // only when it is asked for a driver object. StandInDriver picks its outcome by the name of
    // the job.
    const Case cases[] = {
        {"record without create", "NullCreateDriver", "plate", ": driver NullCreateDriver has no create callback\n",
         "no driver NullCreateDriver found\n"},
        {"create returns null", "NullObjectDriver", "plate", "", "driver NullObjectDriver created no driver object\n"},
        {"record export throws", "ThrowingInfoDriver", "plate", ": lumbra_get_driver_info threw: no record today\n",
         "no driver ThrowingInfoDriver found\n"},
        {"refused by the driver before sending", "StandInDriver", "local refusal", "",
         "the driver refused the job before sending anything (local error): StandInDriver: the job is refused before sending\n"},
        {"refused by the engraver", "StandInDriver", "engraver refusal", "",
         "job not accepted: The engraver refused the job at the control file (reply byte 0x01)\n"},
    };
    for (const Case& c : cases) {
        // An empty vector chunk is enough for the job to pass the check for chunks, so the command
        // gets as far as the driver.
        const JobFileOnDisk file("name " + c.jobName + "\nvector\nend\n");
        const PluginFolder drivers({c.driver});
        const CommandRun run = send({"--driver", QString::fromStdString(c.driver), file.path()}, drivers);
        EXPECT_EQ(run.exitCode, 1) << c.name;
        const std::string libraryLine = c.libraryLine.empty() ? "" : drivers.file(c.driver) + c.libraryLine;
        EXPECT_EQ(run.errors, libraryLine + c.error) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
    }
}

TEST(HostSendCommand, ADriverOfAnotherVersionIsReportedAndUsed)
{
    const PluginFolder drivers({"OtherVersionDriver"});
    const CommandRun run = send({"--driver", "OtherVersionDriver"}, drivers);
    // A version mismatch is only a warning: it takes a line on the error stream, but the exit code
    // stays 0 and the job is sent.
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors,
              drivers.file("OtherVersionDriver") + ": Version mismatch, loaded version is: 3 vs. current version: 0\n");
    EXPECT_NE(run.out.find("sent: the engraver acknowledged every step"), std::string::npos);
}
