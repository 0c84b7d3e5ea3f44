// Plug-in folders holding entries named like libraries that are none: a
// symbolic-link loop, a FIFO, a directory and a link to nothing. Every
// command that loads plug-ins names each such entry in one line, never
// blocks on it, and still uses the libraries beside it.
#include "DescribeCommand.h"
#include "RunCommand.h"
#include "SendCommand.h"

#include "HostileFiles.h"
#include "LayoutCommandRun.h"

#include <gtest/gtest.h>

using namespace hosttest;

namespace {

class HostilePluginEntry : public ::testing::TestWithParam<testsupport::HostileLibraryEntry> {
protected:
    // The line naming the hostile entry of `folder`.
    std::string lineFor(const PluginFolder& folder) const
    {
        return folder.entry("hostile.so") + ": " + GetParam().problem + "\n";
    }

    void addHostileEntry(const PluginFolder& folder) const
    {
        ASSERT_TRUE(GetParam().file.make(folder.entry("hostile.so")));
    }
};

TEST_P(HostilePluginEntry, DescribeNamesItAndListsTheOthers)
{
    const PluginFolder algorithms({"StandInAlgorithm"});
    const PluginFolder drivers({"StandInDriver"});
    addHostileEntry(algorithms);
    addHostileEntry(drivers);
    const CommandRun run = runCommand(host::runDescribeCommand, {}, pluginsIn(algorithms.path(), drivers.path()));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, lineFor(algorithms) + lineFor(drivers));
    EXPECT_NE(run.out.find("algorithm StandInAlgorithm: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("driver StandInDriver: "), std::string::npos) << run.out;
}

TEST_P(HostilePluginEntry, RunLoadsTheAlgorithmBesideIt)
{
    const PluginFolder algorithms;
    algorithms.add(HOST_TEST_ALGORITHM_DIR "/libShelfPackerPlugin.so", "libShelfPackerPlugin.so");
    addHostileEntry(algorithms);
    const CommandRun run = runCommand(host::runRunCommand, {"PackSheets", sampleDesign()},
                                      pluginsIn(algorithms.path(), std::string()));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find(lineFor(algorithms)), std::string::npos) << run.errors;
    EXPECT_NE(run.out.find("bin: job 0, 5 parts, "), std::string::npos) << run.out;
}

TEST_P(HostilePluginEntry, SendFindsTheDriverBesideIt)
{
    const PluginFolder drivers({"StandInDriver"});
    addHostileEntry(drivers);
    const CommandRun run = runCommand(host::runSendCommand, {"--driver", "StandInDriver"},
                                      pluginsIn(std::string(), drivers.path()));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, lineFor(drivers));
    EXPECT_NE(run.out.find("sent: "), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Folders, HostilePluginEntry, ::testing::ValuesIn(testsupport::kHostileLibraryEntries),
                         testsupport::hostileEntryName);

} // namespace
