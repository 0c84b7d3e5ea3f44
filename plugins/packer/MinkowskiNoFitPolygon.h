// No-fit polygons from Clipper's Minkowski sums, for the pairs the orbit
// refuses. They are regions, not traced loops: outer rings run
// counter-clockwise (y up, positive signed area) and holes clockwise, so a
// pocket of a that b fits into, or an exact-fit slot, is kept.
#pragma once

#include <QPolygonF>
#include <QVector>

// The region of positions of b's first vertex at which b overlaps or touches
// a: a ⊕ (b[0] − b), united with a itself and with a[0] + (b[0] − b) (b
// covering a whole), holes kept. Empty when a or b has fewer than three
// points or Clipper fails. Throws ClipperLib::clipperException for
// coordinates Clipper cannot hold.
//
// With a positive `slackMm`, a is first shrunk by it: the union would close
// a slot exactly as wide as b (the positions on it have no area), so the
// region is then that of b overlapping a by more than the slack, and such a
// slot stays open as a channel twice the slack wide.
QVector<QPolygonF> minkowskiOuterNfp(const QPolygonF& a, const QPolygonF& b, double slackMm = 0.0);

// The region of positions of b's first vertex at which b lies inside a:
// a minus (∂a ⊕ (b[0] − b)). Empty when b fits nowhere with room to spare
// (an exact fit has no area and is lost), when an input has fewer than three
// points or when Clipper fails.
QVector<QPolygonF> minkowskiInnerNfp(const QPolygonF& a, const QPolygonF& b);
