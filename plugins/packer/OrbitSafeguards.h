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
