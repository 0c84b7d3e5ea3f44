// Safeguards around the orbit: inputs are brought into the orientation the
// orbit is built for, and every traced loop is checked against bounds that any
// true no-fit polygon meets before anyone places parts with it.
#pragma once

#include "NfpPolygon.h"

// Reverses a clockwise ring in place, keeping its vertex 0 first (the no-fit
// polygon traces that vertex, so it must stay the same point).
void orientCounterClockwise(QPolygonF& points);

// An outer no-fit polygon contains the Minkowski sum of a and -b, whose area
// is at least (sqrt|a| + sqrt|b|)^2 (Brunn-Minkowski); a smaller loop has
// left part of the region out. Rounding of the order of 1e-9 relative is
// allowed, so homothetic convex pairs, which meet the bound exactly, pass.
bool outerNfpIsPlausible(const QPolygonF& loop, const QPolygonF& a, const QPolygonF& b);

// An inner no-fit polygon lies in a region where b fits inside a: its area is
// at most a's, and every vertex lies in the inner-fit rectangle of a's and
// b's bounding boxes (within 1e-8). A b too large for a's box fails.
bool innerNfpIsPlausible(const QPolygonF& loop, const NfpPolygon& a, const NfpPolygon& b);

// Whether b, put with its first vertex on each vertex of the loop and on the
// middle of each loop edge (the closing edge included), stays clear of a:
// inside it for an inner loop (no vertex of b outside a, no vertex of a
// strictly inside b), outside it for an outer loop (no vertex of either
// strictly inside the other). Catches a loop that slips through a gap exactly
// as wide as b and closes through a wall, and a tip of b that sinks into a
// past edges shorter than the slide's 0.1, which the area bounds let pass.
// Vertex tests only: edges that cross with every vertex clear are left to the
// placement's own check. Both polygons counter-clockwise, a's offset zero.
bool loopKeepsPartClear(const QPolygonF& loop, const NfpPolygon& a, const NfpPolygon& b, bool inside);
