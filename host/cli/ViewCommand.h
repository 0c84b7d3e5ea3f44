// The host's "view" command: a picture of the host's window, the bed view of
// every job beside the item edit view, rendered under the offscreen
// platform.
//
//   layouthost view DESIGN --png FILE [--job ITEM=JOB]... [--select ID] [--preview ID]...
//
// The design is placed as the place command places it (without packing).
// Each --job moves the top-level item ITEM into job JOB as one undoable
// command, creating the job in the next free cell to the right when there
// is none of that id. --select selects a top-level item and shows it in the
// edit view (the first top-level item by default); each --preview computes
// the raster preview of an item in the colours of the current material at
// the current device's resolution and waits for it (60 s at most). The
// picture is kViewPictureSize: the beds of all jobs fitted into the left
// part (kBedViewWidthPx wide), the edit view on the right. The command
// prints where the picture put each job's bed and each preview, in pixels.
#pragma once

#include "HostPlugins.h"

#include <QSize>
#include <QStringList>

#include <ostream>

namespace host {

constexpr const char kViewSynopsis[] =
    "layouthost view DESIGN --png FILE [--job ITEM=JOB]... [--select ID] [--preview ID]...";

constexpr QSize kViewPictureSize(1500, 700);
constexpr int kBedViewWidthPx = 1160;

// Runs the command with its `arguments` (those after "view"); it uses no
// plug-in of `plugins` (placing builds the core's algorithm loader, whose
// lines go to `out` and `errors`). The picture is written as every output of
// the host is (OutputFile.h). Returns 0 when the picture was written, and for
// --help; 1 when the design is refused, an id names no top-level item, a
// preview does not finish or the picture cannot be written; 2 for a usage
// error.
int runViewCommand(const QStringList& arguments, const HostPlugins& plugins, std::ostream& out, std::ostream& errors);

} // namespace host
