// The host's run command: an algorithm of the loader run on the sample
// design with selected items and parameters from the command line, its
// progress, its failures and its refusals before the run.
#include "RunCommand.h"

#include "HostProgramRun.h"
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

// Needs a run made with "--report -", which puts the report on standard output and the progress
// and bin lines on the error stream. With a report file, or after a failed run, the output holds
// no report to parse.
ReportItems reportOf(const CommandRun& command)
{
    return reportItems(QByteArray::fromStdString(command.out));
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
        // With Reversed, item 2 is packed before item 1. Its corner is expected at x = 10, the
        // Gap, and at y = 30, which is Top 20 plus Gap 10.
        const CommandRun command = run({"PackSheets", sampleDesign(), "--select", "1,2", "--param", "Gap=10",
                                        "--param", c.order, "--param", "Top=20", "--report", "-"});
        // Stops at once on a failure, because a failed run leaves no report to read the items
        // from.
        ASSERT_EQ(command.exitCode, 0) << c.name << ": " << command.errors;
        const ReportItems items = reportOf(command);
        // The triangle turned by 15 degrees starts its shelf place at x = 10.
        EXPECT_NEAR(minimumCorner(items.byId.at(2)).x(), 10.0, 1e-4) << c.name;
        EXPECT_NEAR(minimumCorner(items.byId.at(2)).y(), 30.0, 1e-4) << c.name;
        // Both items share a shelf: item 1 lies right of item 2 at the same y of 30. In the order
        // of the selection it would come first.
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
    // The report goes to a file here, so the bin line is expected on standard output and not, as
    // above, on the error stream.
    const QString report = folder.path() + "/report.json";
    const CommandRun command = run({"PackSheets", sampleDesign(), "--report", report});
    ASSERT_EQ(command.exitCode, 0) << command.errors;
    // The group 10 counts as one part, and its member 11 is not counted on its own.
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
    // One match only: the failure must not be told a second time on its way out of the command.
    EXPECT_EQ(occurrences(command.errors, "failed"), 1) << command.errors;
    // The progress line proves that the algorithm had started, so this is a failure during the run
    // and no refusal before it.
    EXPECT_NE(command.errors.find("progress: 30%\n"), std::string::npos) << command.errors;
    EXPECT_NE(command.errors.find("the run of Explode failed: std::runtime_error: the run ran out of cheese\n"),
              std::string::npos)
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
    // Each case breaks one argument, and the message repeats it as it was typed. In 1,11 the id 1
    // is good, but 11 is a member of group 10, so the whole selection is refused and only 11 is
    // named.
    const Case cases[] = {
        {"unknown algorithm", {"Nope", sampleDesign()}, "Could not load algorithm: Nope\n"},
        {"algorithm id in another case", {"packsheets", sampleDesign()}, "Could not load algorithm: packsheets\n"},
        {"unknown parameter", {"PackSheets", sampleDesign(), "--param", "Speed=3"},
         "--param Speed=3: PackSheets has no parameter Speed (its parameters: Gap, Order, Top, BinId)\n"},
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
        // PackSheets writes progress lines when it runs, so their absence shows that it was not
        // started.
        EXPECT_EQ(command.errors.find("progress:"), std::string::npos) << c.name << ": nothing ran";
    }
}

// The packing bin is checked against the design before the run, as
// --select is: a bin that names no item would pack nothing and say nothing.
TEST(HostRunCommand, ThePackingBinIsAnItemOfTheDesign)
{
    struct Case {
        const char* name;
        std::string id;
        bool refused;
    };
    // An item inside a group may be the bin although --select refuses it, and -1 is accepted as no
    // bin. The id 2147483646 is one below the largest 32-bit int, so the check must also cope with
    // the end of the range.
    const Case cases[] = {
        {"no item has the id", "999", true},
        {"the highest id", "2147483646", true},
        {"below none", "-2", true},
        {"none: the bed", "-1", false},
        {"a top-level item", "20", false},
        {"an item in a group", "11", false},
    };
    for (const Case& c : cases) {
        const QString bin = QString::fromStdString("BinId=" + c.id);
        const CommandRun command = run({"PackSheets", sampleDesign(), "--param", bin, "--report", "-"});
        EXPECT_EQ(command.exitCode, c.refused ? 1 : 0) << c.name << ": " << command.errors;
        if (!c.refused)
            continue;
        const std::string refusal = "--param BinId=" + c.id + ": " + c.id + " is not the id of an item of the design\n";
        EXPECT_NE(command.errors.find(refusal), std::string::npos) << c.name << ": " << command.errors;
        EXPECT_EQ(command.errors.find("progress:"), std::string::npos) << c.name << ": nothing ran";
        EXPECT_EQ(command.out, "") << c.name;
    }
    // Without --select item 20 belongs to the items the command runs on, so only its role as the
    // bin keeps it at (120, 70).
    const ReportItems items = reportOf(run({"PackSheets", sampleDesign(), "--param", "BinId=20", "--report", "-"}));
    EXPECT_EQ(minimumCorner(items.byId.at(20)), QPointF(120, 70)) << "the bin stays where it is";
}

// A run that records nothing is not reported as done: combining needs two
// items (the real plug-in, beside the real program).
TEST(HostRunCommand, AnAlgorithmThatChangesNothingSaysSo)
{
    const QString shapes = QStringLiteral(LAYOUT_SAMPLES_DIR "/shapes.json");
    // One item is a valid selection, so the algorithm is started; the failure is decided
    // afterwards, from the missing change.
    const CommandRun one = runHost({"run", "CombineRegions", shapes, "--select", "3", "--report", "-"});
    EXPECT_EQ(one.exitCode, 1) << one.errors;
    EXPECT_EQ(occurrences(one.errors, "CombineRegions changed nothing: it made no change for the 1 item it was given"),
              1)
        << one.errors;
    EXPECT_EQ(one.out, "") << "no report";
    // The same command with a second item succeeds, so the failure above came from the number of
    // items and not from the plug-in or the design.
    const CommandRun two = runHost({"run", "CombineRegions", shapes, "--select", "3,4"});
    EXPECT_EQ(two.exitCode, 0) << two.errors;
}
