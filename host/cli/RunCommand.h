// The host's "run" command: places a design, then runs one algorithm on it.
//
//   layouthost run ALGORITHM DESIGN [--select ID,...] [--param NAME=VALUE]...
//                  [--png DIR] [--report FILE]
//
// The design is placed as by "place" (without packing); the top-level items
// with the given ids are selected (all top-level items without --select).
// ALGORITHM is created through the loader with its descriptor's defaults,
// each --param replacing one (ParameterValues.h), run behind the progress
// dialog and executed through the command processor.
#pragma once

#include "HostPlugins.h"

#include <QStringList>

#include <ostream>

namespace host {

constexpr const char kRunSynopsis[] =
    "layouthost run ALGORITHM DESIGN [--select ID,...] [--param NAME=VALUE]... [--png DIR] [--report FILE]";

// Runs the command with its `arguments` (those after "run"); the algorithms
// come from `plugins.algorithms`. Returns 0 when the algorithm
// ran and was applied and every output was written (and for --help); 1 when
// the design was refused, the algorithm is unknown or cannot be created
// (with the loader's text), a --select id or a --param is refused (before
// the run), the run threw or an output could not be written; 2 for a usage
// error.
int runRunCommand(const QStringList& arguments, const HostPlugins& plugins, std::ostream& out, std::ostream& errors);

} // namespace host
