// Cleaning, convex hull and level-wise simplification of outlines.
#include "geometry/PolygonSimplification.h"

#include "geometry/PolygonBasics.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr double kZeroLength = 1e-8;
constexpr double kTurnWorthKeeping = 0.001;
constexpr double kTooCloseMm = 0.2;

QPointF unit(QPointF d)
{
    const double length = std::sqrt(d.x() * d.x() + d.y() * d.y());
    if (length < kZeroLength)
        return QPointF(0.0, 0.0);
    return QPointF(d.x() / length, d.y() / length);
}

bool farFrom(const QPointF& point, const QPointF& last)
{
    return std::abs(point.x() - last.x()) >= kTooCloseMm || std::abs(point.y() - last.y()) >= kTooCloseMm;
}

bool samePoint(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) < kZeroLength && std::abs(a.y() - b.y()) < kZeroLength;
}

double cross(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

double dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// The chords from one anchor that pass close to every point added so far:
// the directions within asin(tolerance / r) of each point's own direction
// (r its distance from the anchor), intersected point by point, so each
// test costs the same however many points lie between the anchor and the
// chord's end. A point within the tolerance of the anchor asks nothing.
class ChordSleeve {
public:
    explicit ChordSleeve(QPointF anchor) : m_anchor(anchor) {}

    void add(QPointF point)
    {
        const QPointF d = point - m_anchor;
        const double r = std::sqrt(dot(d, d));
        if (r <= kCleanToleranceMm)
            return;
        m_farthest = std::max(m_farthest, r);
        const double halfWidth = std::asin(kCleanToleranceMm / r);
        if (!m_hasReference) {
            m_hasReference = true;
            m_reference = QPointF(d.x() / r, d.y() / r);
            m_low = -halfWidth;
            m_high = halfWidth;
            return;
        }
        const double angle = angleFromReference(d);
        m_low = std::max(m_low, angle - halfWidth);
        m_high = std::min(m_high, angle + halfWidth);
    }

    // Whether the segment from the anchor to `end` passes within the
    // tolerance of every point added. A point farther from the anchor than
    // `end` counts as missed, so an outline that turns back keeps its turn.
    bool holds(QPointF end) const
    {
        if (!m_hasReference)
            return true;
        const QPointF e = end - m_anchor;
        if (std::sqrt(dot(e, e)) < m_farthest || m_low > m_high)
            return false;
        const double angle = angleFromReference(e);
        return m_low <= angle && angle <= m_high;
    }

private:
    double angleFromReference(QPointF d) const { return std::atan2(cross(m_reference, d), dot(m_reference, d)); }

    QPointF m_anchor;
    bool m_hasReference = false;
    QPointF m_reference; // direction of the first point that asks something
    double m_low = 0.0;                 // allowed directions, as angles from the reference
    double m_high = 0.0;
    double m_farthest = 0.0;
};

// Signed distance of `point` from the line through `origin` along `direction`
// (a unit vector or zero). The y component is negated first, which fixes the
// sign of a zero result when the direction is (0, 0).
double sideDistance(const QPointF& direction, const QPointF& origin, const QPointF& point)
{
    return (-direction.y()) * (point.x() - origin.x()) + direction.x() * (point.y() - origin.y());
}

// The next hull vertex after `current`: the point every other lies to the left
// of, the first in index order among points in one direction. Repeats of the
// current point give no direction and are passed over; `current` itself when
// every point repeats it.
int nextHullVertex(const QPolygonF& points, int current)
{
    int candidate = -1;
    for (int j = 0; j < points.size(); ++j) {
        if (samePoint(points[j], points[current]))
            continue;
        if (candidate == -1) {
            candidate = j;
            continue;
        }
        const QPointF a = points[candidate] - points[current];
        const QPointF b = points[j] - points[current];
        if (cross(a, b) < 0.0)
            candidate = j;
    }
    return candidate == -1 ? current : candidate;
}

// Whether every outline point strictly between `from` and `to` (indices that
// may pass the end of the ring) lies on `side` of the line from `origin` along
// `direction`.
bool runOnSide(const QPolygonF& points, int from, int to, const QPointF& origin,
               const QPointF& direction, bool side)
{
    const int n = points.size();
    for (int k = from + 1; k < to; ++k) {
        if (std::signbit(sideDistance(direction, origin, points[k % n])) != side)
            return false;
    }
    return true;
}

// The outline point between hull vertices a and b to insert after a, or a
// itself when none qualifies.
int refinementPoint(const QPolygonF& points, int a, int b)
{
    const int n = points.size();
    const QPointF& start = points[a];
    const QPointF& end = points[b];
    const QPointF u = unit(end - start);
    const int stop = b < a ? b + n : b;
    int best = a;
    double bestDist = 0.0;
    for (int i = a; i < stop; ++i) {
        const QPointF& candidate = points[i % n];
        const double s = sideDistance(u, start, candidate);
        const double dist = std::abs(s);
        if (!(dist > bestDist))
            continue;
        const bool side = std::signbit(s);
        if (!runOnSide(points, a, i, start, unit(candidate - start), side))
            continue;
        if (!runOnSide(points, i, stop, candidate, unit(end - candidate), side))
            continue;
        best = i % n;
        bestDist = dist;
    }
    return best;
}

QList<int> refinementPass(const QPolygonF& points, const QList<int>& hull)
{
    QList<int> refined;
    refined.reserve(hull.size() * 2);
    for (int c = 0; c < hull.size(); ++c) {
        const int a = hull[c];
        const int b = hull[(c + 1) % hull.size()];
        refined.append(a);
        const int best = refinementPoint(points, a, b);
        if (best != a)
            refined.append(best);
    }
    return refined;
}

} // namespace

QPolygonF cleanPolygon(const QPolygonF& polygon)
{
    const int n = polygon.size();
    if (n < 3)
        return polygon;
    QPolygonF result;
    result.append(polygon[0]);
    QPointF u = unit(polygon[1] - polygon[0]);
    QPointF last = polygon[0];
    ChordSleeve sleeve(last);
    double sum = 0.0;
    for (int i = 1; i <= n - 2; ++i) {
        const QPointF v = unit(polygon[i + 1] - polygon[i]);
        sum += std::abs(v.x() * u.x() + v.y() * u.y() - 1.0);
        // A gentle bend turns too little to count, but a chord over it
        // would cut into the outline: the point stays when the chord from
        // the last kept point to the next one would miss a point between.
        sleeve.add(polygon[i]);
        const bool worthKeeping = sum >= kTurnWorthKeeping || !sleeve.holds(polygon[i + 1]);
        if (worthKeeping && farFrom(polygon[i], last)) {
            result.append(polygon[i]);
            last = polygon[i];
            sleeve = ChordSleeve(last);
            sum = 0.0;
        }
        u = v;
    }
    if (!samePoint(polygon[n - 1], polygon[0]))
        result.append(polygon[n - 1]);
    return positivelyOriented(result);
}

QList<int> convexHull(const QPolygonF& polygon)
{
    const int n = polygon.size();
    if (n == 0)
        return {};
    int start = 0;
    for (int i = 1; i < n; ++i) {
        if (polygon[start].x() > polygon[i].x())
            start = i;
    }
    QList<int> hull;
    std::vector<bool> visited(static_cast<size_t>(n), false);
    int current = start;
    do {
        hull.append(current);
        visited[static_cast<size_t>(current)] = true;
        current = nextHullVertex(polygon, current);
    } while (!visited[static_cast<size_t>(current)]);
    return hull;
}

QPolygonF simplifyPolygon(const QPolygonF& polygon, int level)
{
    if (polygon.size() < 3)
        return polygon;
    const QPolygonF cleaned = cleanPolygon(polygon);
    if (level == 0)
        return cleaned;
    QList<int> hull = convexHull(cleaned);
    const int passes = level >= 2 ? level - 1 : 0;
    for (int pass = 0; pass < passes; ++pass) {
        QList<int> refined = refinementPass(cleaned, hull);
        if (refined.size() == hull.size())
            break;
        hull = std::move(refined);
    }
    return pointsAtIndices(cleaned, hull);
}
