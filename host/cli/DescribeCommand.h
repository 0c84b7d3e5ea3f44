// The host's "describe" command: lists what the plug-ins beside the host
// publish.
//
//   layouthost [describe]
//
// Prints each algorithm of the algorithms folder with its parameters and
// defaults (in id order, loaded by the core's AlgorithmLoader, whose own
// lines go to standard output and standard error), and each driver of the
// drivers folder with its device and default settings.
#pragma once

#include <QStringList>

#include <ostream>
#include <string>

namespace host {

// Runs the command with its `arguments` (those after "describe"; none are
// taken). A library that cannot be described (it does not load, lacks an
// export, an export throws, a driver record lacks a callback) is reported to
// `errors` as one line naming the file, and the others are still listed.
// Returns 0 when every library was described (and for --help), 1 when one or
// more could not be, 2 for a usage error.
int runDescribeCommand(const QStringList& arguments, const std::string& algorithmFolder,
                       const std::string& driverFolder, std::ostream& out, std::ostream& errors);

} // namespace host
