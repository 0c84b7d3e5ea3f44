// The host's "engrave" command: a design file all the way to the engraver,
// and, without an engraver, back again.
//
//   layouthost engrave DESIGN [--ip ADDRESS] [--port PORT] [--job N] [--dpi N] [--out DIR] [--report FILE]
//
// 1. The core's algorithm loader is built (its lines once, on standard
//    output) and must hold the packer ("PackSheets") and the tool-path
//    preview ("TraceRouter").
// 2. The design is placed as "place" places it, its profiles and mappings
//    added (DesignPlacement::place), and all its top-level items are packed
//    together in one "PackSheets" run with its defaults, onto as many beds
//    (jobs) as they need: one line per bed, "bed: job 1, 3 parts, 64.2% of
//    the used area filled". An item the packer finds no place for is an
//    error.
// 3. --report FILE writes the packed layout as "place" and "run" write it.
// 4. DIR/job-<id>.png of every job as the scene draws it, and
//    DIR/toolpath-<id>.png of every bed with the "TraceRouter" preview of the
//    items on it that are cut (drawn, then taken away again).
// 5. For each bed (only bed N with --job), the device job is assembled
//    (BedJobAssembly.h) at N dots per inch (default: the device entry's
//    resolution, 600), with the LPD job number <nnn> (the job id in at least
//    three digits, "007"), and its chunks, burned dots and
//    cut length are printed; then it is sent through the engraver driver to
//    --ip and --port, and the line says whether the engraver acknowledged
//    every step, or gives the driver's own message.
// 6. Without --ip a receiver of the host's own (LocalLpdReceiver.h) listens
//    on 127.0.0.1 at a port the system chooses and keeps what it receives as
//    DIR/job-<nnn>.cf and DIR/job-<nnn>.df; each kept data file is then read
//    back into DIR/burned-<id>.png (its raster rows, one pixel a dot) and
//    DIR/vectors-<id>.png (its vector sections as hp2xx draws them).
//
// DIR is "engrave-out" unless --out says otherwise; it is made when missing.
// Every file goes through OutputFile.h (the received files through
// SpoolFile.h): only a missing name or a regular file is replaced, and only
// once it is whole.
//
// Progress of the long stages goes to the error stream: on a terminal one
// line redrawn in place (stage, percent, bar), elsewhere "progress: N%"
// lines (ProgressLine.h); each stage ends with "<stage>: done in S.SS s", or
// "<stage>: stopped after S.SS s" when it failed.
#pragma once

#include "HostPlugins.h"

#include <QStringList>

#include <ostream>

namespace host {

constexpr const char kEngraveSynopsis[] =
    "layouthost engrave DESIGN [--ip ADDRESS] [--port PORT] [--job N] [--dpi N] [--out DIR] [--report FILE]";

// Where the command keeps its pictures and received files without --out.
constexpr const char kDefaultEngraveFolder[] = "engrave-out";

// Runs the command with its `arguments` (those after "engrave"). The
// algorithms come from `plugins.algorithms`, the driver from
// `plugins.driverFolder`. Returns 0 when every bed asked for was sent, every
// step acknowledged, and every output written (and for --help); 1 after one
// line on `errors` when the output folder cannot be written, the packer or
// the preview is missing, the design is refused, an item fits no bed, a
// bitmap does not rasterize, a bed holds nothing to send, the engraver
// cannot be reached or does not acknowledge a job, or an output cannot be
// written or read back (nothing is sent after the first failure); 2 for a
// usage error (also --port without --ip, and a --job or --dpi that is no
// whole number in range).
int runEngraveCommand(const QStringList& arguments, const HostPlugins& plugins, std::ostream& out,
                      std::ostream& errors);

} // namespace host
