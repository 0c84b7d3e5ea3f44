// Floating-point tests and measures under the orbiting no-fit polygon: point
// on a segment, point in a polygon, segment and polygon intersection, and the
// distances along a direction between points, edges and polygons. All are
// pure functions of their arguments and safe to call from many threads.
#pragma once

#include "NfpPolygon.h"

// Where a point lies relative to a polygon.
enum PointLocation {
    PointOutside = 0,
    PointInside = 1,
    PointOnEdge = 2,   // strictly inside one of the polygon's edges
    PointOnVertex = 3, // on a vertex, or the polygon has fewer than 3 vertices
};

// True when p lies strictly inside the segment a-b; the end points never
// count. Collinearity is an absolute 1e-8 test, not scaled by the length.
bool pointOnSegment(QPointF a, QPointF b, QPointF p);

// Even-odd location of p against the polygon's outline (offset included).
// A polygon of fewer than 3 vertices gives PointOnVertex for every point.
int pointInsidePolygon(QPointF p, const NfpPolygon& polygon);

class EdgeGrid;

// The same location, looking only at the edges that `edges`, the grid of
// polygon.points with the margin nfpGridMarginMm gives, files near p's
// height. Every edge left out can neither hold p nor cross the ray from p.
int pointInsidePolygon(QPointF p, const NfpPolygon& polygon, const EdgeGrid& edges);

// The crossing point of the segments a-b and e-f, or (kNfpNone, kNfpNone)
// when they do not meet. Parallel segments, collinear ones included, never
// meet; segments sharing an end point meet at it.
QPointF segmentIntersection(QPointF a, QPointF b, QPointF e, QPointF f);

// True when the outline of b crosses the outline of a. Outlines that only
// touch, or a polygon lying wholly inside the other, do not intersect.
bool polygonsIntersect(const NfpPolygon& a, const NfpPolygon& b);

// How far the line through s1-s2 lies ahead of p along direction n: positive
// when the line is ahead. The bounded form gives kNfpNone unless p's
// coordinate across n lies strictly between the edge ends' (and near
// neither); the unbounded form must only be used where those two differ.
double pointEdgeDistance(QPointF p, QPointF s1, QPointF s2, QPointF n, bool unbounded);

// The largest, over b's vertices, of each vertex's smallest bounded distance
// to a's edges along direction (edges parallel to it skipped); kNfpNone when
// no vertex of b projects onto any edge of a.
double vertexProjectionDistance(const NfpPolygon& a, const NfpPolygon& b, QPointF direction);
