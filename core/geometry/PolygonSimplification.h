// Reducing outlines to fewer points: cleaning, the convex hull by gift
// wrapping, and refinement of the hull back towards the outline by level.
// Polygons are millimetre rings; results are not closed by a repeated point.
#pragma once

#include <QList>
#include <QPolygonF>

// How far, in millimetres, a chord of cleanPolygon may pass from a point it
// replaces: far below a laser's kerf.
constexpr double kCleanToleranceMm = 0.01;

// Drops points on a nearly straight run (turns adding up to less than 0.001 in
// 1 − cos) unless the chord from the last kept point to the next point would
// pass farther than kCleanToleranceMm from a point in between (a point
// farther from the last kept point than the chord's end counts as farther),
// and always drops points within 0.2 mm in both x and y of the last kept
// point. So every dropped point lies within kCleanToleranceMm of the chord
// that replaces it, or the chord's cut is bounded by the 0.2 mm closeness.
// Keeps the first point, keeps the last unless it repeats the first, and
// returns the ring with a non-negative signed area. Fewer than three points
// are returned unchanged; otherwise the result has at least one point.
QPolygonF cleanPolygon(const QPolygonF& polygon);

// Indices of the convex hull vertices in positive orientation, starting with
// the first point of smallest x. Of points in one direction from a hull
// vertex the first in index order is taken; repeats of a hull vertex (within
// 1e-8 mm) are passed over, so only the first of them can be listed. The walk
// ends when it returns to its start or would visit an index a second time
// (points on one line), so it takes at most as many steps as there are
// points. An empty polygon gives an empty list.
QList<int> convexHull(const QPolygonF& polygon);

// Level 0: cleanPolygon. Level 1 or below 0: the convex hull of the cleaned
// polygon. Level n ≥ 2: that hull refined by up to n − 1 passes, each putting
// back on every hull edge the farthest outline point that keeps the outline
// on its side of both new edges; refinement stops early at the first pass
// that adds nothing. Fewer than three points are returned unchanged.
QPolygonF simplifyPolygon(const QPolygonF& polygon, int level);
