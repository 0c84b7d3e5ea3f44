// Growing or shrinking a part outline by a distance with Clipper's polygon
// offsetting, before the part is packed.
#pragma once

#include <QPolygonF>
#include <QVector>

// The outline grown by `distanceMm` (negative shrinks) with mitred corners
// (miter limit 2), each resulting path cleaned with cleanPolygon, in Clipper's
// order. The chain runs for a distance of 0 too, so the result is always
// cleaned. May be empty (an outline the offset reduces to nothing, or fewer
// than three distinct points) or hold several outlines (a shrunk waist splits,
// a grown slot closes into an outer ring and a cavity). Cleaning orients every
// outline positively, cavities included, so they are told apart by size or
// containment, not by orientation. Throws ClipperLib::clipperException when a
// coordinate, or a coordinate grown by twice the distance, is not finite or
// lies beyond Clipper's range.
QVector<QPolygonF> offsetPolygon(const QPolygonF& outline, double distanceMm);
