// The host's "describe" command: lists what the plug-ins beside the host
// publish.
//
//   layouthost [describe]
//
// Prints each algorithm of the algorithm loader with its parameters and
// defaults (in id order, after the loader's own lines, which go to `out` and
// `errors`), and each driver of the drivers folder with its device and
// default settings.
#pragma once

#include "HostPlugins.h"

#include <QStringList>

#include <ostream>

namespace host {

constexpr const char kDescribeSynopsis[] = "layouthost [describe]";

// Runs the command with its `arguments` (those after "describe"; none are
// taken). A file named like a library that gave no algorithm or driver (it
// does not load, lacks an export, an export throws, a driver record lacks a
// callback, it is no regular file) is reported to `errors` as one line
// naming the file (once: the loader's own line where it wrote one), and the
// others are still listed. Returns 0 when every library was described (and
// for --help), 1 when one or more could not be, 2 for a usage error.
int runDescribeCommand(const QStringList& arguments, const HostPlugins& plugins, std::ostream& out,
                       std::ostream& errors);

} // namespace host
