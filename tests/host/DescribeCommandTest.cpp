// The stand-in host's describe command over folders of stand-in plug-ins:
// every faulty library is one line naming its file, and the rest are listed.
#include "DescribeCommand.h"

#include "HostTestPlugins.h"

#include <gtest/gtest.h>

using namespace hosttest;

namespace {

// Runs the command in this process with the two folders as its only plug-in places, and hands back
// the exit code together with what went to the output and to the errors.
CommandRun describe(const QStringList& arguments, const PluginFolder& algorithms, const PluginFolder& drivers)
{
    return runCommand(host::runDescribeCommand, arguments, pluginsIn(algorithms.path(), drivers.path()));
}

} // namespace

TEST(HostDescribeCommand, ListsEveryPlugInThatCanBeDescribed)
{
    const PluginFolder algorithms({"StandInAlgorithm"});
    const PluginFolder drivers({"StandInDriver"});
    const CommandRun run = describe({}, algorithms, drivers);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // Compared as a whole, so the order counts too: the loader's own lines, the algorithms, then
    // the drivers with their settings indented below them.
    EXPECT_EQ(run.out, "Loading algorithms at: " + algorithms.path() + "\n"
                       "Adding algorithm library at: " + algorithms.file("StandInAlgorithm") + "\n"
                       "algorithm StandInAlgorithm: \"Stand-in\"\n"
                       "driver StandInDriver: device \"Stand-in\", bed 100 x 50 mm\n"
                       "  ip = 127.0.0.1\n"
                       "  port = 9000\n");
    EXPECT_EQ(run.errors, "");
}

TEST(HostDescribeCommand, FaultyLibrariesAreOneLineEachAndTheOthersAreListed)
{
    // StandInDriver is put among the algorithms on purpose: a library that is sound but lacks the
    // algorithm export.
    const PluginFolder algorithms(
        {"ThrowingPluginAlgorithm", "StandInAlgorithm", "StandInDriver", "ThrowingVersionAlgorithm"});
    const PluginFolder drivers(
        {"NullCreateDriver", "ThrowingInfoDriver", "ForeignThrowDriver", "OtherVersionDriver", "StandInDriver"});
    const CommandRun run = describe({}, algorithms, drivers);
    // One faulty library is enough for exit code 1, even though the sound ones are still listed.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("algorithm StandInAlgorithm: \"Stand-in\"\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("driver StandInDriver: device"), std::string::npos) << run.out;
    // A version mismatch does not hide a driver: OtherVersionDriver is described here and also has
    // its line among the errors.
    EXPECT_NE(run.out.find("driver OtherVersionDriver: device"), std::string::npos) << run.out;
    // The loader's own lines come first: the text of what an export threw
    // on the output, then one line per library that gave no algorithm.
    EXPECT_NE(run.out.find("Adding algorithm library at: " + algorithms.file("ThrowingPluginAlgorithm")
                           + "\nno descriptor today\n"),
              std::string::npos)
        << run.out;
    EXPECT_LT(run.out.find("Loading algorithms at: "), run.out.find("algorithm StandInAlgorithm"));
    // Seven lines, the three for algorithms before the four for drivers, each group sorted by file
    // name although the folders were filled in another order. A thrown value that is no
    // std::exception has no text to quote, so a fixed phrase takes its place.
    EXPECT_EQ(run.errors,
              algorithms.file("StandInDriver") + ": has no tarvo_algorithm_get_plugin export\n"
                  + algorithms.file("ThrowingPluginAlgorithm")
                  + ": tarvo_algorithm_get_plugin threw: no descriptor today\n"
                  + algorithms.file("ThrowingVersionAlgorithm") + ": version threw: version is broken\n"
                  + drivers.file("ForeignThrowDriver")
                  + ": lumbra_get_driver_info threw: an exception that is not a std::exception\n"
                  + drivers.file("NullCreateDriver") + ": driver NullCreateDriver has no create callback\n"
                  + drivers.file("OtherVersionDriver")
                  + ": Version mismatch, loaded version is: 3 vs. current version: 0\n"
                  + drivers.file("ThrowingInfoDriver") + ": lumbra_get_driver_info threw: no record today\n");
}
