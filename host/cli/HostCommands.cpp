// The table of the host's commands and the dispatch to them.
#include "HostCommands.h"

#include "CommandLine.h"
#include "DescribeCommand.h"
#include "EngraveCommand.h"
#include "PlaceCommand.h"
#include "PrintableText.h"
#include "RasterCommand.h"
#include "RunCommand.h"
#include "SendCommand.h"
#include "ViewCommand.h"

#include <algorithm>

namespace host {

// Keeps the commands in one table that both the usage text and the dispatch read, so that a new
// row is enough to make a command known to both. runHostCommand passes the arguments to dispatch,
// which finds the row by name and calls its function, and then checks that the output was really
// written.
const std::vector<HostCommand>& hostCommands()
{
    static const std::vector<HostCommand> commands{
        {"describe", kDescribeSynopsis, runDescribeCommand},
        {"engrave", kEngraveSynopsis, runEngraveCommand},
        {"send", kSendSynopsis, runSendCommand},
        {"place", kPlaceSynopsis, runPlaceCommand},
        {"run", kRunSynopsis, runRunCommand},
        {"raster", kRasterSynopsis, runRasterCommand},
        {"view", kViewSynopsis, runViewCommand},
    };
    return commands;
}

std::string hostUsage()
{
    std::string usage;
    // The first line gets "usage: " and the others seven spaces, so that the synopses line up.
    for (const HostCommand& command : hostCommands())
        usage += (usage.empty() ? "usage: " : "       ") + std::string(command.synopsis) + '\n';
    return usage + "       layouthost COMMAND --help\n";
}

namespace {

int dispatch(const QStringList& arguments, const HostPlugins& plugins, std::ostream& out, std::ostream& errors)
{
    // No arguments at all means "describe"; `mid(1)` below is then an empty list.
    const QString name = arguments.value(0, QStringLiteral("describe"));
    if (arguments.size() == 1 && (name == QLatin1String("--help") || name == QLatin1String("-h"))) {
        out << hostUsage();
        return 0;
    }
    const auto& commands = hostCommands();
    const auto command = std::find_if(commands.begin(), commands.end(),
                                      [&name](const HostCommand& entry) { return name == QLatin1String(entry.name); });
    if (command == commands.end()) {
        errors << '"' << printableExcerpt(name.toStdString()) << "\" is not a command of layouthost\n" << hostUsage();
        return kUsageExitCode;
    }
    return command->run(arguments.mid(1), plugins, out, errors);
}

} // namespace

int runHostCommand(const QStringList& arguments, const HostPlugins& plugins, std::ostream& out,
                   std::ostream& errors)
{
    const int exitCode = dispatch(arguments, plugins, out, errors);
    // Output may still be buffered, so a full disk can show only at this flush. A failing exit
    // code is kept as it is.
    if (exitCode == 0 && !out.flush()) {
        errors << "cannot write to standard output\n";
        return 1;
    }
    return exitCode;
}

} // namespace host
