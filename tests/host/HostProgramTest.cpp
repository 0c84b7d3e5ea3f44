// The built layouthost program run as a user runs it: exit codes and the
// streams its messages go to, including the lines that used to end it with a
// signal.
#include "HostTestPlugins.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using hosttest::CommandRun;

namespace {

CommandRun runHost(const QStringList& arguments)
{
    // A runtime folder of its own keeps Qt's note about a missing one off
    // the error stream the tests read.
    QTemporaryDir runtimeFolder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LAYOUTHOST_PATH), arguments);
    const bool finished = process.waitForFinished(60000);
    EXPECT_TRUE(finished) << "layouthost did not finish within 60 s";
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "layouthost ended by a signal";
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

} // namespace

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

TEST(HostProgram, HelpAndUsage)
{
    struct Case {
        const char* name;
        QStringList arguments;
        int exitCode;
        std::string outStart;
        std::string errorsStart;
    };
    const Case cases[] = {
        {"send --help", {"send", "--help"}, 0, "usage: layouthost send [--ip ADDRESS]", ""},
        {"describe --help", {"describe", "--help"}, 0, "usage: layouthost [describe]", ""},
        {"describe with an extra argument", {"describe", "extra"}, 2, "",
         "unexpected argument extra\nusage: layouthost [describe]\n"},
        {"unknown command", {"print"}, 2, "", "\"print\" is not a command of layouthost\nusage: layouthost"},
        {"help without a command", {"--help"}, 0, "usage: layouthost [describe]\n", ""},
    };
    for (const Case& c : cases) {
        const CommandRun run = runHost(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(run.out.substr(0, c.outStart.size()), c.outStart) << c.name;
        EXPECT_EQ(run.errors.substr(0, c.errorsStart.size()), c.errorsStart) << c.name;
    }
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

TEST(HostProgram, AnUnknownAlgorithmGetsTheLoadersText)
{
    const CommandRun run = runHost({"run", "Nope", LAYOUT_SAMPLES_DIR "/design.json"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("Could not load algorithm: Nope\n"), std::string::npos) << run.errors;
}
