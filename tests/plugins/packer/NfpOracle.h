// An independent judge of no-fit polygons for the property tests: Clipper's
// integer geometry (at 100000 units per millimetre, truncated) for overlaps,
// containment and Minkowski differences, and plain double geometry for
// distances and convex hulls. Nothing here calls the code under test.
#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QVector>

#include <polyclipping/clipper.hpp>

namespace nfporacle {

// Area of the part of `moving` (moved by shift and first shrunk by shrinkMm
// on every side) that overlaps `fixed`, in square millimetres.
double overlapArea(const QPolygonF& fixed, const QPolygonF& moving, QPointF shift, double shrinkMm = 0);
// Area of the part of `moving` (moved by shift and shrunk by shrinkMm) that
// lies outside `bin`, in square millimetres.
double outsideArea(const QPolygonF& bin, const QPolygonF& moving, QPointF shift, double shrinkMm = 0);

// Smallest distance between the two outlines, the second moved by shift.
double outlineDistance(const QPolygonF& a, const QPolygonF& b, QPointF shift);
// Smallest distance from p to the closed ring.
double distanceToRing(QPointF p, const QPolygonF& ring);
// Clipper's point-in-polygon: 0 outside, 1 inside, -1 on the outline.
int locate(QPointF p, const QPolygonF& ring);

// Absolute area of a ring, in square millimetres (shoelace on doubles).
double ringArea(const QPolygonF& ring);
// Counter-clockwise convex hull (monotone chain), collinear points dropped.
QPolygonF convexHull(QPolygonF points);
// The area of the outer boundary of a (+) (-b), from Clipper's Minkowski
// difference: the region the first vertex of b must stay out of, with any
// holes filled.
double minkowskiOuterArea(const QPolygonF& a, const QPolygonF& b);

// Whether the two lists hold the same rings with the same coordinates, bit
// for bit.
bool sameBits(const QVector<QPolygonF>& x, const QVector<QPolygonF>& y);

} // namespace nfporacle
