// Outlines the packer can trust although they are simplified: a ring that
// holds everything drawn of a part, and a ring that lies inside what is
// drawn of a bin. Simplification keeps the no-fit polygons cheap; these mend
// its cuts without giving back its vertices where it cut nothing.
// Millimetres throughout; regions are Clipper paths in Clipper units.
#pragma once

#include <QPolygonF>
#include <QVector>

#include <polyclipping/clipper.hpp>

// What `rings` cover, each ring filled by itself (its own non-zero fill, its
// outer boundary only, whatever its direction, even where it crosses
// itself) and all of them united, then grown by `growMm` with round joins
// (their chords lie inside the true rounding, by at most 0.001 mm). Outer
// rings positive, holes negative. Rings without area add nothing; empty when
// nothing has area. Throws ClipperLib::clipperException for coordinates
// Clipper cannot hold.
ClipperLib::Paths drawnRegion(const QVector<QPolygonF>& ringsMm, double growMm = 0.0);

// A ring that holds all of `region`: `approximateMm` itself where it already
// does. Otherwise the pieces of the region left out are mended by depth:
// `approximateMm` is grown (mitred) by the depth of the deepest piece no
// deeper than 0.3 mm (the slivers where a chord cut a curve, detail finer
// than the cleaning's closeness), united with the deeper pieces as they are
// (a member lying apart), and where that still leaves something out
// (a piece bulging over a reflex corner) united with the region. When the
// result falls into several rings, or `approximateMm` has no area, the ring
// covers them as one ring (their convex hull when there are several; holes
// are filled). Positively oriented; empty when neither has area.
QPolygonF coveringOutline(const QPolygonF& approximateMm, const ClipperLib::Paths& region);

struct ContainedOutline {
    QPolygonF outline;        // positively oriented; empty when nothing lies inside
    QVector<QPolygonF> holes; // holes of the region inside `outline`, positively oriented
};

// The part of `approximateMm` that lies inside `region`: `approximateMm`
// itself where it does (holes of the region are then the caller's), else its
// intersection with the region: the piece of largest area, with the region's
// holes that fall inside that piece, to be kept free.
ContainedOutline containedOutline(const QPolygonF& approximateMm, const ClipperLib::Paths& region);
