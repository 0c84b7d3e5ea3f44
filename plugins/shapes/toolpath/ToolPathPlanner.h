// The tool-path planner: turns layout items into the vector commands that cut
// them, in a short cutting order, with each item's resolved laser settings,
// in device dots and clipped to the bed.
#pragma once

#include "device/VectorCommand.h"
#include "records/PrintSettings.h"
#include "settings/SettingsResolver.h"

#include <QList>
#include <QRectF>
#include <QSize>

#include <cstdint>
#include <optional>

class LayoutItem;

// Whether the planner cuts the item as vectors: it is not null, lies in a job (non-null
// jobArea), is no group, has path elements and is not raster-only
// (rasterize set without alsoCut in its own settings).
bool isCutAsVector(const LayoutItem* item);

// The item's own settings, or, unless overwriteMatched is set, the settings
// the resolver gives: first for the parent when that is a layout item (in-group
// false), then for the item itself (in-group true exactly when it has such a
// parent). The resolver must be callable unless overwriteMatched is set.
PrintSettings resolveItemSettings(const LayoutItem* item, const SettingsResolver& resolver);

// Whether the device can be given these settings: speed and power finite and
// in (0, 100], frequency finite and above 0, extra value finite and not
// negative.
bool hasUsableSettings(const PrintSettings& settings);

// The bed rectangle the planner clips to: (0, 0, W, H) millimetres, edges
// included, the whole bed the packer fills (an outline laid flush with the
// right or bottom edge is cut in full). A bed under 1 mm in either direction
// holds no point.
QRectF plannerBedRect(QSize bedSizeMm);

// How far off the bed a point may lie and still be cut, moved onto the
// nearest edge: the packer places parts flush with the bed's edges, and a
// turned outline's corner computed there may land a rounding error (or the
// packer's own 0.005 mm check slack) outside.
constexpr double kBedEdgeToleranceMm = 0.01;

// `pointMm` where the planner cuts it: itself on `bedMm`, moved onto the
// nearest edge when it lies at most kBedEdgeToleranceMm off, none when it
// lies farther off, has a coordinate that is not finite, or the bed is null
// (holds no point).
std::optional<QPointF> pointOnPlannerBed(QPointF pointMm, const QRectF& bedMm);

// mm × dotsPerMm rounded to the nearest integer, halves away from zero,
// limited to the range of a 32-bit int.
std::int32_t mmToDots(double mm, double dotsPerMm);

// Appends the item's path, mapped into its job area, as MoveTo and LineTo
// commands in dots. Points off `bedMm` (pointOnPlannerBed) are dropped and the first point back
// on the bed is a MoveTo; curve elements become MoveTo. The item must lie in
// a job.
void appendItemPath(const LayoutItem* item, const QRectF& bedMm, double dotsPerMm,
                    QList<Lumbra::Job::VectorCommand>& commands);

// The vector commands that cut `items` at `dpi` dots per inch on a bed of
// `bedSize` millimetres: items that are not cut as vectors are left out, the
// rest are ordered by Morton key and then improved by random swaps (so two
// calls may give different orders), and each item whose resolved settings
// are usable gets SetExtraValue, SetFrequency, SetPower, SetSpeed and its
// clipped path. An empty resolver, or a dpi that is not a positive finite
// number, writes a debug line and gives an empty list.
QList<Lumbra::Job::VectorCommand> buildVectorCommands(QList<LayoutItem*> items, float dpi,
                                                      SettingsResolver resolver, QSize bedSize);
