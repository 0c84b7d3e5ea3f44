// The built layouthost program run as a user runs it: exit codes and the
// streams its messages go to, including the lines that used to end it with a
// signal.
#include "HostProgramRun.h"
#include "HostTestPlugins.h"
#include "HostileFiles.h"
#include "support/FakeLpdPeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using hosttest::CommandRun;
using hosttest::occurrences;
using hosttest::runHost;

TEST(HostProgram, BlankLinesOfAnyWhiteSpaceEndNoSend)
{
    QTemporaryDir folder;
    const std::string path = folder.path().toStdString() + "/job.txt";
    // A form feed, a vertical tab and a lone carriage return line, and no
    // engraver at the port: the job is read, and only the connection fails.
    std::ofstream(path, std::ios::binary) << "name plate\r\n\f\n\v\n\r\r\nvector\r\nmove 1 2\r\nend\r\n";
    const CommandRun run = runHost({"send", "--port", "1", QString::fromStdString(path)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("driver is not valid: Could not connect to printer: "), std::string::npos)
        << run.errors;
}

// Usage and help of every command in one table, run as a user runs them,
// with an engraver listening where send would connect: no help form and no
// refused command line connects to anything. --help-all, which Qt's parser
// would list but only Qt's own exiting help could print, is an unknown
// option.
TEST(HostProgram, UsageAndHelpOfEveryCommand)
{
    struct Case {
        std::string name;
        QStringList arguments;
        int exitCode;
        std::string outStart;
        std::string outHolds;
        std::string errorsStart;
    };
    enginetest::FakeLpdPeer engraver;
    const QStringList atEngraver{"--ip", "127.0.0.1", "--port", QString::number(engraver.port())};
    std::vector<Case> cases;
    for (const host::HostCommand& command : host::hostCommands()) {
        const bool connects = command.name == std::string("send") || command.name == std::string("engrave");
        const QStringList before = connects ? atEngraver : QStringList();
        const std::string usage = std::string("usage: ") + command.synopsis + "\n";
        for (const char* help : {"--help", "-h", "-?"})
            cases.push_back({std::string(command.name) + " " + help, QStringList{command.name} + before << help, 0,
                             usage + "\nOptions:\n  -?, -h, --help", "", ""});
        cases.push_back({std::string(command.name) + " --help-all", QStringList{command.name} + before << "--help-all",
                         2, "", "", "Unknown option 'help-all'.\n" + usage});
    }
    const std::vector<Case> refusals{
        {"help without a command", {"--help"}, 0, "usage: layouthost [describe]\n", "layouthost COMMAND --help", ""},
        {"unknown command", {"print"}, 2, "", "", "\"print\" is not a command of layouthost\nusage: layouthost"},
        {"unknown command that looks like an option", {"--pack"}, 2, "", "", "\"--pack\" is not a command"},
        {"describe with an extra argument", {"describe", "now"}, 2, "", "",
         "unexpected argument now\nusage: layouthost [describe]\n"},
        {"describe with an unknown option", {"describe", "--all"}, 2, "", "",
         "Unknown option 'all'.\nusage: layouthost [describe]\n"},
        {"place without a design", {"place"}, 2, "", "", "a design file is needed\nusage: layouthost place DESIGN"},
        {"place with two designs", {"place", "a.json", "b.json"}, 2, "", "",
         "unexpected argument b.json\nusage: layouthost place DESIGN"},
        {"place with a report without a file", {"place", "a.json", "--report"}, 2, "", "",
         "Missing value after '--report'."},
        {"run without a design", {"run", "PackSheets"}, 2, "", "",
         "an algorithm id and a design file are needed\nusage: layouthost run"},
        {"run's help names its options", {"run", "--help"}, 0, "", "--param <NAME=VALUE>", ""},
        {"send's help names its options", QStringList{"send"} + atEngraver << "--help", 0, "", "--port <PORT>", ""},
        {"raster without an item", {"raster", "a.json"}, 2, "", "", "--item needs"},
        {"engrave without a design", QStringList{"engrave"} + atEngraver, 2, "", "",
         "a design file is needed\nusage: layouthost engrave DESIGN"},
        {"engrave with a port but no address", {"engrave", "a.json", "--port", "9100"}, 2, "", "",
         "--port is the engraver's port and needs --ip"},
        {"engrave's help names its options", {"engrave", "--help"}, 0, "", "--out <DIR>", ""},
    };
    cases.insert(cases.end(), refusals.begin(), refusals.end());
    for (const Case& c : cases) {
        const CommandRun run = runHost(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.errors;
        EXPECT_EQ(run.out.substr(0, c.outStart.size()), c.outStart) << c.name;
        EXPECT_NE(run.out.find(c.outHolds), std::string::npos) << c.name << ": " << run.out;
        EXPECT_EQ(run.out.find("--help-all"), std::string::npos) << c.name;
        EXPECT_EQ(run.errors.substr(0, c.errorsStart.size()), c.errorsStart) << c.name << ": " << run.errors;
    }
    EXPECT_EQ(engraver.connections(), 0) << "no help or refused command line connects";
}

// One loader per run: its folder is scanned once, and its lines come once,
// on standard output, before anything the host says of the algorithms; with
// the report on standard output they go to the error stream instead.
TEST(HostProgram, TheAlgorithmsFolderIsScannedOnce)
{
    struct Case {
        const char* name;
        QStringList arguments;
        const char* firstHostLine;
    };
    const Case cases[] = {
        {"describe", {"describe"}, "algorithm CombineRegions: "},
        {"place with packing", {"place", LAYOUT_SAMPLES_DIR "/design.json", "--pack"}, "packed shapes[0]:"},
        {"run", {"run", "PackSheets", LAYOUT_SAMPLES_DIR "/design.json"}, "bin: job 0"},
        {"raster", {"raster", LAYOUT_SAMPLES_DIR "/design.json", "--item", "1", "--dpi", "50"}, "item 1: "},
    };
    for (const Case& c : cases) {
        const CommandRun run = runHost(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.errors;
        EXPECT_EQ(occurrences(run.out, "Loading algorithms at: "), 1) << c.name << ": " << run.out;
        EXPECT_EQ(occurrences(run.out, "libSheetPacker.so\n"), 1) << c.name << ": " << run.out;
        EXPECT_LT(run.out.find("libSheetPacker.so\n"), run.out.find(c.firstHostLine)) << c.name << ": " << run.out;
        EXPECT_EQ(occurrences(run.errors, "Loading algorithms at: "), 0) << c.name;
    }

    const CommandRun report = runHost({"place", LAYOUT_SAMPLES_DIR "/design.json", "--pack", "--report", "-"});
    EXPECT_EQ(report.exitCode, 0) << report.errors;
    QJsonParseError error;
    QJsonDocument::fromJson(QByteArray::fromStdString(report.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << report.out;
    EXPECT_EQ(occurrences(report.errors, "Loading algorithms at: "), 1) << report.errors;
}

TEST(HostProgram, DescribesTheBuiltDriver)
{
    const CommandRun run = runHost({});
    EXPECT_NE(run.out.find("driver KorrinVexaDriver: device \"Korrin Vexa\", bed 610 x 520 mm\n"), std::string::npos)
        << run.out << run.errors;
}

// The design commands with the plug-ins built beside the program.
TEST(HostProgram, PlacesTheSampleDesign)
{
    const CommandRun run = runHost({"place", LAYOUT_SAMPLES_DIR "/design.json", "--report", "-"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const QJsonArray jobs = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object().value("jobs").toArray();
    ASSERT_EQ(jobs.size(), 1) << run.out;
    EXPECT_EQ(jobs.at(0).toObject().value("items").toArray().size(), 7);
}

TEST(HostProgram, RunsThePackingPlugInOnTheSampleDesign)
{
    const CommandRun run = runHost({"run", "PackSheets", LAYOUT_SAMPLES_DIR "/design.json"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.out.find("bin: job 0, 5 parts, "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("fits nowhere: none\n"), std::string::npos) << run.out;
    EXPECT_NE(run.errors.find("progress: 100%\n"), std::string::npos) << run.errors;
}

// The real packer's bin parameter, checked against the design before the
// run.
TEST(HostProgram, APackingBinThatIsNoItemIsRefused)
{
    const CommandRun run = runHost({"run", "PackSheets", LAYOUT_SAMPLES_DIR "/design.json", "--param", "BinId=999"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("--param BinId=999: 999 is not the id of an item of the design\n"), std::string::npos)
        << run.errors;
    EXPECT_EQ(run.errors.find("progress:"), std::string::npos) << "nothing ran";
}

TEST(HostProgram, AnUnknownAlgorithmGetsTheLoadersText)
{
    const CommandRun run = runHost({"run", "Nope", LAYOUT_SAMPLES_DIR "/design.json"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("Could not load algorithm: Nope\n"), std::string::npos) << run.errors;
}

// Standard output a full device of the test's own, as "describe > /dev/full".
TEST(HostProgram, AFullStandardOutputEndsWithExitOne)
{
    if (!testsupport::runsAsRoot())
        GTEST_SKIP() << "making a device node needs root";
    QTemporaryDir folder;
    const QString full = folder.filePath("full");
    ASSERT_TRUE(testsupport::makeFullDevice(full.toStdString()));
    for (const QStringList& arguments :
         {QStringList{"describe"}, QStringList{"raster", LAYOUT_SAMPLES_DIR "/design.json", "--item", "1"}}) {
        const CommandRun run = runHost(arguments, full);
        EXPECT_EQ(run.exitCode, 1) << arguments.join(' ').toStdString();
        EXPECT_NE(run.errors.find("cannot write to standard output\n"), std::string::npos) << run.errors;
    }
}

// On a terminal the engrave command's progress is one line redrawn in place
// (a carriage return and an erase before each update), each stage ending on
// a line of its own; no "progress:" line is printed there, and the packer's
// own messages start on lines of their own, never after a bar.
TEST(HostProgram, EngraveRedrawsItsProgressInPlaceOnATerminal)
{
    QTemporaryDir folder;
    const std::string design = LAYOUT_SAMPLES_DIR "/engrave.json";
    const std::string out = folder.filePath("out").toStdString();
    const QTemporaryDir runtimeFolder;
    const std::string runtime = runtimeFolder.path().toStdString();
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(slave, STDERR_FILENO);
        ::close(master);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::execl(LAYOUTHOST_PATH, "layouthost", "engrave", design.c_str(), "--out", out.c_str(), "--dpi", "50",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(slave);
    std::string terminal;
    char buffer[4096];
    // The master reads until the child's end closes the terminal (EIO), at
    // most a minute.
    for (int waited = 0; waited < 600; ++waited) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0)
            break;
        terminal.append(buffer, std::size_t(got));
    }
    ::close(master);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << terminal;
    EXPECT_EQ(terminal.find("progress:"), std::string::npos) << terminal;
    const std::string packerNote = "Creating NFP failed.";
    ASSERT_NE(terminal.find(packerNote), std::string::npos) << "the sample's stars make the packer say so";
    for (std::size_t at = terminal.find(packerNote); at != std::string::npos; at = terminal.find(packerNote, at + 1))
        EXPECT_TRUE(terminal.compare(at - 4, 4, "\r\x1B[K") == 0 || terminal[at - 1] == '\n')
            << ::testing::PrintToString(terminal.substr(at - 60, 80));
    for (const char* stage : {"no-fit polygons", "placement", "job 0 rasterizing", "job 1 sending"}) {
        EXPECT_NE(terminal.find(std::string("\r\x1B[K") + stage + " 100% [" + std::string(30, '#') + "]"),
                  std::string::npos)
            << stage << ": " << ::testing::PrintToString(terminal);
        EXPECT_NE(terminal.find(std::string("\r\x1B[K") + stage + ": done in "), std::string::npos) << stage;
    }
}
