// The host's "place" command: places a design file into job 0 of a scene set
// up as the host sets it up.
//
//   layouthost place DESIGN [--pack] [--png DIR] [--report FILE]
//
// Every top-level shape of the design becomes one CreateCommand (normalize
// true) executed through the command processor; with --pack each packs its
// items with "PackSheets" and that algorithm's default parameters. Design
// file format: DesignFile.h; report format: LayoutReport.h.
#pragma once

#include "HostPlugins.h"

#include <QStringList>

#include <ostream>

namespace host {

constexpr const char kPlaceSynopsis[] = "layouthost place DESIGN [--pack] [--png DIR] [--report FILE]";

// Runs the command with its `arguments` (those after "place"); the packing
// algorithm comes from `plugins.algorithms`. Returns 0 when the
// design was placed and every output written (and for --help), 1 when the
// design was refused (nothing is placed then), the packing algorithm is
// missing, a packing run failed or an output could not be written, 2 for a
// usage error.
int runPlaceCommand(const QStringList& arguments, const HostPlugins& plugins, std::ostream& out, std::ostream& errors);

} // namespace host
