// The host's run command: an algorithm of the loader run on the sample
// design with selected items and parameters from the command line, its
// progress, its failures and its refusals before the run.
#include "RunCommand.h"

#include "LayoutCommandRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace hosttest;

namespace {

CommandRun run(const QStringList& arguments)
{
    return runCommand(host::runRunCommand, arguments);
}

ReportItems reportOf(const CommandRun& command)
{
    return reportItems(QByteArray::fromStdString(command.out));
}

int lineCount(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

TEST(HostRunCommand, RunsTheAlgorithmOnTheSelectionWithTheGivenParameters)
{
    struct Case {
        const char* name;
        QString order;
    };
    // The order by its key and by its number: the last selected item first.
    const Case cases[] = {{"order by key", "Order=Reversed"}, {"order by number", "Order=1"}};
    for (const Case& c : cases) {
        const CommandRun command = run({"PackSheets", sampleDesign(), "--select", "1,2", "--param", "Gap=10",
                                        "--param", c.order, "--param", "Top=20", "--report", "-"});
        ASSERT_EQ(command.exitCode, 0) << c.name << ": " << command.errors;
        const ReportItems items = reportOf(command);
        // The triangle turned by 15 degrees starts its shelf place at x = 10.
        EXPECT_NEAR(minimumCorner(items.byId.at(2)).x(), 10.0, 1e-4) << c.name;
        EXPECT_NEAR(minimumCorner(items.byId.at(2)).y(), 30.0, 1e-4) << c.name;
        EXPECT_GT(minimumCorner(items.byId.at(1)).x(), minimumCorner(items.byId.at(2)).x()) << c.name;
        EXPECT_NEAR(minimumCorner(items.byId.at(1)).y(), 30.0, 1e-4) << c.name;
        EXPECT_EQ(minimumCorner(items.byId.at(20)), QPointF(120, 70)) << c.name << ": not selected, not moved";
        EXPECT_NE(command.errors.find("progress: 50%\nprogress: 100%\n"), std::string::npos) << command.errors;
        EXPECT_NE(command.errors.find("bin: job 0, 2 parts, "), std::string::npos) << command.errors;
        EXPECT_NE(command.errors.find("fits nowhere: none\n"), std::string::npos) << command.errors;
    }
}

TEST(HostRunCommand, WithoutSelectionEveryTopLevelItemIsRun)
{
    QTemporaryDir folder;
    const QString report = folder.path() + "/report.json";
    const CommandRun command = run({"PackSheets", sampleDesign(), "--report", report});
    ASSERT_EQ(command.exitCode, 0) << command.errors;
    EXPECT_NE(command.out.find("bin: job 0, 5 parts, "), std::string::npos) << command.out;
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const ReportItems items = reportItems(file.readAll());
    EXPECT_NEAR(minimumCorner(items.byId.at(1)).x(), 5.0, 1e-4);
    EXPECT_NEAR(minimumCorner(items.byId.at(1)).y(), 5.0, 1e-4);
    EXPECT_EQ(items.byId.at(11).parentId, 10) << "the group moves as one part";
}

TEST(HostRunCommand, ARunThatThrowsEndsWithOneErrorLine)
{
    const CommandRun command = run({"Explode", sampleDesign(), "--report", "-"});
    EXPECT_EQ(command.exitCode, 1);
    EXPECT_EQ(lineCount(command.errors, "failed"), 1) << command.errors;
    EXPECT_NE(command.errors.find("progress: 30%\n"), std::string::npos) << command.errors;
    EXPECT_NE(command.errors.find("the run of Explode failed: std::runtime_error: the run ran out of cheese\n"), std::string::npos)
        << command.errors;
    EXPECT_EQ(command.out, "") << "no report after a failed run";
}

TEST(HostRunCommand, RefusalsComeBeforeTheRun)
{
    struct Case {
        const char* name;
        QStringList arguments;
        std::string error;
    };
    const Case cases[] = {
        {"unknown algorithm", {"Nope", sampleDesign()}, "Could not load algorithm: Nope\n"},
        {"algorithm id in another case", {"packsheets", sampleDesign()}, "Could not load algorithm: packsheets\n"},
        {"unknown parameter", {"PackSheets", sampleDesign(), "--param", "Speed=3"},
         "--param Speed=3: PackSheets has no parameter Speed (its parameters: Gap, Order, Top)\n"},
        {"value that does not convert", {"PackSheets", sampleDesign(), "--param", "Gap=wide"},
         "--param Gap=wide: Gap takes a finite number\n"},
        {"enumeration key unknown", {"PackSheets", sampleDesign(), "--param", "Order=Sideways"},
         "--param Order=Sideways: Order takes one of AsSelected (0), Reversed (1)\n"},
        {"id of no top-level item", {"PackSheets", sampleDesign(), "--select", "1,11"},
         "--select 1,11: 11 is not the id of a top-level item\n"},
        {"select of words", {"PackSheets", sampleDesign(), "--select", "first"},
         "--select first: first is not the id of a top-level item\n"},
        {"refused design", {"PackSheets", "/nonexistent/design.json"},
         "/nonexistent/design.json: file: not a readable regular file\n"},
    };
    for (const Case& c : cases) {
        const CommandRun command = run(c.arguments);
        EXPECT_EQ(command.exitCode, 1) << c.name;
        EXPECT_NE(command.errors.find(c.error), std::string::npos) << c.name << ": " << command.errors;
        EXPECT_EQ(command.errors.find("progress:"), std::string::npos) << c.name << ": nothing ran";
    }
}

TEST(HostRunCommand, UsageAndHelp)
{
    const CommandRun help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: layouthost run ALGORITHM DESIGN [--select ID,...] [--param NAME=VALUE]...", 0), 0u)
        << help.out;
    EXPECT_NE(help.out.find("--param <NAME=VALUE>"), std::string::npos) << help.out;
    const CommandRun missing = run({"PackSheets"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.errors.rfind("an algorithm id and a design file are needed\nusage: layouthost run", 0), 0u)
        << missing.errors;
}
