// The commands of the stand-in host and the dispatch of a command line to
// them.
#pragma once

#include "HostPlugins.h"

#include <QStringList>

#include <ostream>
#include <vector>

namespace host {

// A command's entry: its arguments are those after its name; it writes its
// output to `out` and its messages to `errors` and returns the exit code.
using HostCommandFunction = int (*)(const QStringList& arguments, const HostPlugins& plugins, std::ostream& out,
                                    std::ostream& errors);

struct HostCommand {
    const char* name;
    const char* synopsis; // "layouthost place DESIGN [...]"
    HostCommandFunction run;
};

// Every command of the host, in the order the usage lists them.
const std::vector<HostCommand>& hostCommands();

// The usage of the host: one synopsis line per command and the help line.
std::string hostUsage();

// Runs the command that `arguments` (those after the program's name) name,
// "describe" when there are none. "--help" or "-h" alone writes the usage to
// `out` (0); a word that names no command writes one line saying so and the
// usage to `errors` (2). When the command returns 0 but `out` has failed (a
// full disk, a closed pipe), one line on `errors` says so and the result is
// 1, so no output is lost without a word.
int runHostCommand(const QStringList& arguments, const HostPlugins& plugins, std::ostream& out,
                   std::ostream& errors);

} // namespace host
