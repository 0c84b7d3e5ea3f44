// The outer no-fit polygon of two convex outlines by merging their edges by
// angle, in linear time. It yields the very loop the orbit traces (same
// start, same vertices, same direction), so the cache may use it instead.
#pragma once

#include <QPolygonF>

#include <optional>

// Whether the ring turns the same way at every vertex, each turn clearly
// (no collinear or repeated points); either orientation.
bool isStrictlyConvex(const QPolygonF& ring);

// The orbit's outer loop of a (fixed) and b (moving): both are oriented
// counter-clockwise keeping vertex 0, the loop starts where b's first vertex
// of largest y sits on a's first vertex of smallest y and runs through every
// vertex of a ⊕ (b[0] − b), first along the longer of the two sides there.
// Nothing when either ring is not strictly convex, when an edge of a and an
// edge of b reversed point the same way (the orbit then adds points along the
// shared side in an order the merge does not reproduce), or when the two
// sides at the start are equally long within 1e-9 relative.
std::optional<QPolygonF> convexOuterNfp(const QPolygonF& a, const QPolygonF& b);
