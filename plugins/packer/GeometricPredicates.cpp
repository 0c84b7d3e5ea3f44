// Geometric predicates of the no-fit-polygon code. The operation order and
// the comparisons are deliberate: ties and near-ties decide which contacts
// the orbit sees, so no expression here may be regrouped.
#include "GeometricPredicates.h"

#include "EdgeGrid.h"

#include <algorithm>

namespace {

// Both coordinates must match the marker, so a crossing that shares just one of them still counts
// as a crossing.
bool isNoIntersection(QPointF p)
{
    return std::fabs(p.x() - kNfpNone) < kNfpExactTolerance
        && std::fabs(p.y() - kNfpNone) < kNfpExactTolerance;
}

// A coordinate outside a range whose ends are more than the tolerance apart;
// a shorter range imposes nothing.
bool outsideRange(double value, double end1, double end2)
{
    // The x of a point on a vertical segment may come out of the division a rounding error off,
    // and a range of no width would then reject it. For (5, 0)-(5, 10) only y is held to its
    // range.
    if (std::fabs(end1 - end2) <= kNfpTolerance)
        return false;
    return value < std::min(end1, end2) || value > std::max(end1, end2);
}

// Index of the neighbour of vertex `from` in steps of `step`, moved once more
// when it repeats the vertex `same` (raw points: the offset is common).
int distinctNeighbour(const NfpPolygon& polygon, int from, int same, int step)
{
    int index = polygon.wrap(from);
    if (nfpCoincide(polygon.points[index], polygon.points[polygon.wrap(same)]))
        index = polygon.wrap(index + step);
    return index;
}

// Inside, on an edge and on a vertex all count as "not outside": an edge point paired with an
// outside point gives true, paired with an inside point false.
bool exactlyOneOutside(int s, int t)
{
    return (s == PointOutside) != (t == PointOutside);
}

// Not a location: the even-odd walk goes on to the next edge.
constexpr int kWalkOn = -1;

// One edge of the even-odd walk, from vertex j (pj) to vertex i (pi): the
// location when p lies on vertex i or inside the edge; otherwise kWalkOn,
// after flipping `inside` when the edge crosses the ray from p to the right.
int walkEdge(QPointF pi, QPointF pj, QPointF p, bool& inside)
{
    if (nfpCoincide(pi, p))
        return PointOnVertex;
    if (pointOnSegment(pi, pj, p))
        return PointOnEdge;
    if (nfpCoincide(pi, pj))
        return kWalkOn;
    const bool crosses = (pi.y() > p.y()) != (pj.y() > p.y());
    if (crosses && p.x() < (pj.x() - pi.x()) * (p.y() - pi.y()) / (pj.y() - pi.y()) + pi.x())
        inside = !inside;
    return kWalkOn;
}

} // namespace

bool pointOnSegment(QPointF a, QPointF b, QPointF p)
{
    // Segments along an axis are decided by comparing coordinates, without the products below. A
    // point near either end is refused: on (0, 0)-(0, 10), y = 4 passes and y = 10 does not.
    if (std::fabs(a.x() - b.x()) < kNfpTolerance && std::fabs(p.x() - a.x()) < kNfpTolerance) {
        return !nfpNear(p.y(), b.y()) && !nfpNear(p.y(), a.y())
            && p.y() < std::max(b.y(), a.y()) && p.y() > std::min(b.y(), a.y());
    }
    if (std::fabs(a.y() - b.y()) < kNfpTolerance && std::fabs(p.y() - a.y()) < kNfpTolerance) {
        return !nfpNear(p.x(), b.x()) && !nfpNear(p.x(), a.x())
            && p.x() < std::max(b.x(), a.x()) && p.x() > std::min(b.x(), a.x());
    }
    if ((p.x() < a.x() && p.x() < b.x()) || (p.x() > a.x() && p.x() > b.x()))
        return false;
    if ((p.y() < a.y() && p.y() < b.y()) || (p.y() > a.y() && p.y() > b.y()))
        return false;
    if (nfpCoincide(p, a) || nfpCoincide(p, b))
        return false;

    // The cross product is the distance from the line times the segment's length, so long segments
    // are stricter: 1e-9 off a segment of length 100 gives 1e-7 and fails.
    const double cross = (p.y() - a.y()) * (b.x() - a.x()) - (p.x() - a.x()) * (b.y() - a.y());
    if (std::fabs(cross) > kNfpTolerance)
        return false;
    // The projection of p, scaled by the length, must fall between 0 and the squared length. For
    // (0, 0)-(3, 4) and p = (1.5, 2) it is 12.5 against 25.
    const double dot = (p.x() - a.x()) * (b.x() - a.x()) + (p.y() - a.y()) * (b.y() - a.y());
    if (dot < 0 || nfpNear(dot, 0))
        return false;
    const double len2 = (b.x() - a.x()) * (b.x() - a.x()) + (b.y() - a.y()) * (b.y() - a.y());
    if (dot > len2 || nfpNear(dot, len2))
        return false;
    return true;
}

int pointInsidePolygon(QPointF p, const NfpPolygon& polygon)
{
    const int n = polygon.size();
    if (n < 3)
        return PointOnVertex;

    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const int location = walkEdge(polygon.vertex(i), polygon.vertex(j), p, inside);
        if (location != kWalkOn)
            return location;
    }
    return inside ? PointInside : PointOutside;
}

int pointInsidePolygon(QPointF p, const NfpPolygon& polygon, const EdgeGrid& edges)
{
    const int n = polygon.size();
    if (n < 3)
        return PointOnVertex;

    // The same walk over only the edges a line at p's height can meet, in
    // the plain walk's order: the closing edge (vertex n-1 to vertex 0)
    // first, then edge k from vertex k to vertex k+1.
    const EdgeGrid::Range near = edges.edgesAcrossY(p.y() - polygon.offsetY);
    bool inside = false;
    const auto walk = [&](int k) { return walkEdge(polygon.vertex(k + 1), polygon.vertex(k), p, inside); };
    const bool closingEdgeNear = near.begin() != near.end() && near.end()[-1] == n - 1;
    if (closingEdgeNear) {
        const int location = walk(n - 1);
        if (location != kWalkOn)
            return location;
    }
    for (const int k : near) {
        if (k == n - 1)
            break;
        const int location = walk(k);
        if (location != kWalkOn)
            return location;
    }
    return inside ? PointInside : PointOutside;
}

QPointF segmentIntersection(QPointF a, QPointF b, QPointF e, QPointF f)
{
    // Each line is written as a·x + b·y + c = 0 and the pair solved by determinants. The diagonals
    // (0, 0)-(10, 10) and (0, 10)-(10, 0) give den = -200 and the point (5, 5).
    const double a1 = b.y() - a.y();
    const double b1 = a.x() - b.x();
    const double c1 = b.x() * a.y() - a.x() * b.y();
    const double a2 = f.y() - e.y();
    const double b2 = e.x() - f.x();
    const double c2 = f.x() * e.y() - e.x() * f.y();
    const double den = a1 * b2 - a2 * b1;
    const double x = (b1 * c2 - b2 * c1) / den;
    const double y = (a2 * c1 - a1 * c2) / den;

    const QPointF none(kNfpNone, kNfpNone);
    // Parallel lines make den zero, and the division then yields an infinity or NaN.
    if (!std::isfinite(x) || !std::isfinite(y))
        return none;
    if (outsideRange(x, a.x(), b.x()) || outsideRange(y, a.y(), b.y())
        || outsideRange(x, e.x(), f.x()) || outsideRange(y, e.y(), f.y()))
        return none;
    return QPointF(x, y);
}

bool polygonsIntersect(const NfpPolygon& a, const NfpPolygon& b)
{
    const int na = a.size();
    const int nb = b.size();
    for (int i = 0; i < na; ++i) {
        const QPointF a1 = a.vertex(i);
        const QPointF a2 = a.vertex(i + 1);
        // a0 and a3 are the vertices before and after this edge. When an end of the edge touches
        // b, they show on which side the outline arrives or leaves.
        const QPointF a0 = a.vertex(distinctNeighbour(a, i - 1, i, -1));
        const QPointF a3 = a.vertex(distinctNeighbour(a, i + 2, i + 1, 1));
        for (int j = 0; j < nb; ++j) {
            const QPointF b1 = b.vertex(j);
            const QPointF b2 = b.vertex(j + 1);
            const QPointF b0 = b.vertex(distinctNeighbour(b, j - 1, j, -1));
            const QPointF b3 = b.vertex(distinctNeighbour(b, j + 2, j + 1, 1));

            // Contacts at a vertex are settled first: b1 lies on a's edge, and b crosses there if
            // just one of its neighbours is outside a.
            if (pointOnSegment(a1, a2, b1) || nfpCoincide(a1, b1)) {
                if (exactlyOneOutside(pointInsidePolygon(b0, a), pointInsidePolygon(b2, a)))
                    return true;
                // Without this skip the touch would reach segmentIntersection, which reports
                // shared end points as crossings.
                continue;
            }
            if (pointOnSegment(a1, a2, b2) || nfpCoincide(a2, b2)) {
                if (exactlyOneOutside(pointInsidePolygon(b1, a), pointInsidePolygon(b3, a)))
                    return true;
                continue;
            }
            // The same test with the roles swapped, a's neighbours against b. The four branches
            // between them cover all four pairings of coinciding ends.
            if (pointOnSegment(b1, b2, a1) || nfpCoincide(a1, b2)) {
                if (exactlyOneOutside(pointInsidePolygon(a0, b), pointInsidePolygon(a2, b)))
                    return true;
                continue;
            }
            if (pointOnSegment(b1, b2, a2) || nfpCoincide(a2, b1)) {
                if (exactlyOneOutside(pointInsidePolygon(a1, b), pointInsidePolygon(a3, b)))
                    return true;
                continue;
            }
            // No end of either edge touches the other edge here, so a crossing point means the
            // outlines really cross.
            if (!isNoIntersection(segmentIntersection(b1, b2, a1, a2)))
                return true;
        }
    }
    return false;
}

double pointEdgeDistance(QPointF p, QPointF s1, QPointF s2, QPointF n, bool unbounded)
{
    // The unit vector makes the result a length; across is the perpendicular axis, on which p is
    // matched to the edge.
    const QPointF along = nfpUnit(n);
    const QPointF across(along.y(), -along.x());

    const double ap = nfpDot(p, across);
    const double a1 = nfpDot(s1, across);
    const double a2 = nfpDot(s2, across);
    const double bp = nfpDot(p, along);
    const double b1 = nfpDot(s1, along);
    const double b2 = nfpDot(s2, along);

    if (!unbounded) {
        // Being level with an end counts as beyond it, so an edge merely grazed at its end gives
        // no distance. This also keeps a1 - a2 from being zero in the division below.
        const bool belowBoth = (ap < a1 || nfpNear(ap, a1)) && (ap < a2 || nfpNear(ap, a2));
        const bool aboveBoth = (ap > a1 || nfpNear(ap, a1)) && (ap > a2 || nfpNear(ap, a2));
        if (belowBoth || aboveBoth)
            return kNfpNone;
    }
    // The edge is interpolated at p's across coordinate and p's along coordinate taken off. For p
    // = (0, 0), edge (-1, 3)-(1, 5) and n = (0, 1), the line is met at 4, so the result is 4.
    return -(bp - b1 + (b1 - b2) * (a1 - ap) / (a1 - a2));
}

double vertexProjectionDistance(const NfpPolygon& a, const NfpPolygon& b, QPointF direction)
{
    double result = kNfpNone;
    for (int k = 0; k < b.size(); ++k) {
        const QPointF p = b.vertex(k);
        double nearest = kNfpNone;
        for (int e = 0; e < a.size(); ++e) {
            const QPointF s1 = a.vertex(e);
            const QPointF s2 = a.vertex(e + 1);
            // An edge parallel to the direction has no width across it, so the interpolation would
            // divide by nearly zero.
            if (std::fabs((s2.y() - s1.y()) * direction.x() - (s2.x() - s1.x()) * direction.y()) < kNfpTolerance)
                continue;
            const double d = pointEdgeDistance(p, s1, s2, direction, false);
            // Distances are signed, so an edge behind wins over one ahead: 4 ahead and 6 behind
            // give -6.
            if (d != kNfpNone)
                nearest = std::min(nearest, d);
        }
        // The first vertex that projects sets the result, and later ones replace it only when
        // larger: 3 then 7 gives 7.
        if (nearest != kNfpNone && (result == kNfpNone || nearest > result))
            result = nearest;
    }
    return result;
}
