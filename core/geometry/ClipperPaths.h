// Clipper paths of millimetre polygons: the checked conversion to Clipper
// units (ClipperUnits.h), cleaning, offsetting and moving paths, and the
// constants every caller shares, so the packer, the Boolean helpers and the
// shape plug-ins treat paths one way.
#pragma once

#include "geometry/ClipperUnits.h"

#include <QPolygonF>

#include <polyclipping/clipper.hpp>

// CleanPolygon merges points closer than this (in Clipper units, about √2)
// before Clipper works on a path, which keeps it away from the slivers that
// truncating to whole units makes.
constexpr double kClipperCleanDistanceUnits = 1.415;
// The mitre limit of every offset: a corner whose mitre would reach farther
// than this many times the distance is squared off at the distance.
constexpr double kClipperMiterLimit = 2.0;
// The arc tolerance of round joins, in Clipper units.
constexpr double kClipperArcToleranceUnits = 0.25;

// One IntPoint per point, in order, through mmToClipperUnits. An empty
// polygon gives an empty path. Throws ClipperCoordinateError for a
// coordinate Clipper cannot hold.
ClipperLib::Path toClipperPath(const QPolygonF& polygonMm);

// toClipperPath, then CleanPolygon at kClipperCleanDistanceUnits. The result
// may have fewer than three points (nothing of area was left) or be empty.
ClipperLib::Path toCleanClipperPath(const QPolygonF& polygonMm);

// Every point moved by `by` Clipper units.
ClipperLib::Paths translatedPaths(const ClipperLib::Paths& paths, ClipperLib::IntPoint by);

// The closed paths offset together by `distanceMm` (negative shrinks) with
// the given join, kClipperMiterLimit and kClipperArcToleranceUnits (or
// `arcToleranceUnits` where a round join needs a coarser one). The result
// follows Clipper: outer rings positive, holes negative, possibly empty. The
// distance must be finite.
ClipperLib::Paths offsetClosedPaths(const ClipperLib::Paths& paths, double distanceMm,
                                    ClipperLib::JoinType join = ClipperLib::jtMiter,
                                    double arcToleranceUnits = kClipperArcToleranceUnits);

// The path reversed when it runs clockwise (Clipper's Orientation false).
ClipperLib::Path positivelyOrientedPath(ClipperLib::Path path);

// Whether any path encloses area (a non-zero Clipper area).
bool anyPathHasArea(const ClipperLib::Paths& paths);

// The sum of the paths' signed areas in square millimetres: outer rings
// count positive, holes negative.
double pathsAreaMm2(const ClipperLib::Paths& paths);
