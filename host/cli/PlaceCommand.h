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

#include <QStringList>

#include <ostream>
#include <string>

namespace host {

// Runs the command with its `arguments` (those after "place"); the
// algorithms come from the libraries of `algorithmFolder`. Returns 0 when the
// design was placed and every output written (and for --help), 1 when the
// design was refused (nothing is placed then), the packing algorithm is
// missing, a packing run failed or an output could not be written, 2 for a
// usage error.
int runPlaceCommand(const QStringList& arguments, const std::string& algorithmFolder, std::ostream& out,
                    std::ostream& errors);

} // namespace host
