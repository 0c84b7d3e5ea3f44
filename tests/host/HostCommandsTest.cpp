// The dispatch of a command line to the host's commands: a word that names
// no command is named, and every command that cannot write its output to
// standard output ends with one line and exit 1.
#include "HostCommands.h"

#include "HostTestPlugins.h"
#include "LayoutCommandRun.h"

#include <gtest/gtest.h>

#include <streambuf>

using namespace hosttest;

namespace {

// Takes nothing, as a full disk takes nothing.
class FullBuffer : public std::streambuf {
protected:
    int overflow(int) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(HostCommands, AFailedWriteToStandardOutputEndsEveryCommandWithExitOne)
{
    struct Case {
        const char* name;
        QStringList arguments;
        const char* line;
    };
    const Case cases[] = {
        {"describe", {"describe"}, "cannot write to standard output"},
        {"describe without a command word", {}, "cannot write to standard output"},
        {"raster", {"raster", sampleDesign(), "--item", "1", "--dpi", "50"}, "cannot write to standard output"},
        {"place with its packing summary", {"place", sampleDesign(), "--pack"}, "cannot write to standard output"},
        {"run", {"run", "PackSheets", sampleDesign()}, "cannot write to standard output"},
        {"a report on standard output", {"place", sampleDesign(), "--report", "-"},
         "cannot write the report to standard output"},
        {"help of a command", {"send", "--help"}, "cannot write to standard output"},
        {"help of the host", {"--help"}, "cannot write to standard output"},
    };
    for (const Case& c : cases) {
        FullBuffer full;
        std::ostream out(&full);
        std::ostringstream errors;
        const int exitCode = host::runHostCommand(c.arguments, corePlugins(), out, errors);
        EXPECT_EQ(exitCode, 1) << c.name << ": " << errors.str();
        EXPECT_EQ(occurrences(errors.str(), "cannot write"), 1) << c.name << ": " << errors.str();
        EXPECT_NE(errors.str().find(std::string(c.line) + "\n"), std::string::npos) << c.name << ": " << errors.str();
    }
}

TEST(HostCommands, AnUnknownCommandIsNamed)
{
    std::ostringstream out;
    std::ostringstream errors;
    EXPECT_EQ(host::runHostCommand({"rastr", sampleDesign()}, corePlugins(), out, errors), 2);
    EXPECT_EQ(errors.str(), "\"rastr\" is not a command of layouthost\n" + host::hostUsage());
    EXPECT_EQ(out.str(), "");
}

} // namespace
