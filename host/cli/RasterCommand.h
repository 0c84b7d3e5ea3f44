// The host's "raster" command: rasterizes one item of a design file the way
// the engraver would burn it.
//
//   layouthost raster DESIGN --item ID [--dpi N] [--png FILE]
//
// The design is placed as the place command places it (without packing, its
// profiles and mappings added); the item with that id is rasterized with
// the settings the engrave command gives it (LeafEngraving.h: its own where
// it has them, else those of the mappings that match it), so their raster
// mode, dithering, texture filter and inversion apply, at N dots per inch
// (the engraver's 600 by default). Prints the chunk's position and size in dots and the time
// taken; with --png writes the dithered chunk, one pixel per dot, black on
// white, as the raster preview draws it.
#pragma once

#include "HostPlugins.h"

#include "device/DeviceUnits.h"

#include <QStringList>

#include <ostream>

namespace host {

constexpr const char kRasterSynopsis[] = "layouthost raster DESIGN --item ID [--dpi N] [--png FILE]";

// The engraver's resolution, the default of --dpi.
constexpr int kDefaultRasterDpi = Lumbra::Job::kEngraverDotsPerInch;

// Runs the command with its `arguments` (those after "raster"); it uses no
// plug-in of `plugins` (placing builds the core's algorithm loader, whose
// lines go to `out` and `errors`). Returns 0
// when the item was rasterized (and the PNG written), and for --help; 1 when
// the design is refused, no leaf item has that id, the rasterizer refuses the
// chunk or the PNG cannot be written; 2 for a usage error.
int runRasterCommand(const QStringList& arguments, const HostPlugins& plugins, std::ostream& out, std::ostream& errors);

} // namespace host
