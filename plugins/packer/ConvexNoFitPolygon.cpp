// Convex edge merge.
#include "ConvexNoFitPolygon.h"

#include "OrbitSafeguards.h"

#include <QVector>

#include <cmath>
#include <vector>

namespace {

// Edges closer than this in direction (radians, or the sine of the angle
// between unit vectors) count as parallel.
constexpr double kParallelSine = 1e-9;
// Relative difference below which two side lengths count as a tie.
constexpr double kTieTolerance = 1e-9;
constexpr double kTwoPi = 6.283185307179586476925286766559;

double cross(QPointF u, QPointF v)
{
    return u.x() * v.y() - u.y() * v.x();
}

QPointF edge(const QPolygonF& ring, int k)
{
    return ring[(k + 1) % ring.size()] - ring[k];
}

double angleOf(QPointF v)
{
    const double angle = std::atan2(v.y(), v.x());
    return angle < 0 ? angle + kTwoPi : angle;
}

int firstLowest(const QPolygonF& ring)
{
    int lowest = 0;
    for (int k = 1; k < ring.size(); ++k) {
        if (ring[k].y() < ring[lowest].y())
            lowest = k;
    }
    return lowest;
}

int firstHighest(const QPolygonF& ring)
{
    int highest = 0;
    for (int k = 1; k < ring.size(); ++k) {
        if (ring[k].y() > ring[highest].y())
            highest = k;
    }
    return highest;
}

// The vertex at which a counter-clockwise convex ring's edge angles, measured
// in [0, 2π), start: the lowest vertex, the leftmost of a flat bottom.
int angleStart(const QPolygonF& ring)
{
    int start = 0;
    for (int k = 1; k < ring.size(); ++k) {
        if (ring[k].y() < ring[start].y() || (ring[k].y() == ring[start].y() && ring[k].x() < ring[start].x()))
            start = k;
    }
    return start;
}

} // namespace

bool isStrictlyConvex(const QPolygonF& ring)
{
    const int n = ring.size();
    if (n < 3)
        return false;
    int sign = 0;
    for (int k = 0; k < n; ++k) {
        const QPointF e1 = edge(ring, k);
        const QPointF e2 = edge(ring, (k + 1) % n);
        const double length1 = std::hypot(e1.x(), e1.y());
        const double length2 = std::hypot(e2.x(), e2.y());
        if (length1 == 0 || length2 == 0)
            return false;
        const double turn = cross(e1, e2) / (length1 * length2);
        if (std::fabs(turn) < kParallelSine)
            return false;
        const int s = turn > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
    }
    // Turning one way at every vertex still allows a ring that winds twice.
    double total = 0;
    for (int k = 0; k < n; ++k)
        total += std::atan2(cross(edge(ring, k), edge(ring, (k + 1) % n)),
                            edge(ring, k).x() * edge(ring, (k + 1) % n).x()
                                + edge(ring, k).y() * edge(ring, (k + 1) % n).y());
    return std::fabs(std::fabs(total) - kTwoPi) < 1e-6;
}

std::optional<QPolygonF> convexOuterNfp(const QPolygonF& a, const QPolygonF& b)
{
    if (!isStrictlyConvex(a) || !isStrictlyConvex(b))
        return std::nullopt;
    QPolygonF ringA = a;
    QPolygonF ringB = b;
    orientCounterClockwise(ringA);
    orientCounterClockwise(ringB);

    // c = b[0] − b: the sum a ⊕ c holds the positions of b's first vertex.
    QPolygonF c;
    c.reserve(ringB.size());
    for (const QPointF& p : ringB)
        c << ringB[0] - p;

    const int na = ringA.size();
    const int nc = c.size();
    const int startA = angleStart(ringA);
    const int startC = angleStart(c);
    // Counter-clockwise vertices of the sum, each the sum of one vertex of a
    // and one of c, so no rounding accumulates along the way.
    std::vector<double> anglesA(na);
    std::vector<double> anglesC(nc);
    for (int k = 0; k < na; ++k)
        anglesA[k] = angleOf(edge(ringA, (startA + k) % na));
    for (int k = 0; k < nc; ++k)
        anglesC[k] = angleOf(edge(c, (startC + k) % nc));
    std::vector<std::pair<int, int>> vertices;
    vertices.reserve(na + nc);
    // The edge angles in merged order, each with the polygon it came from.
    std::vector<std::pair<double, bool>> merged;
    merged.reserve(na + nc);
    int i = 0;
    int j = 0;
    while (i < na || j < nc) {
        vertices.emplace_back((startA + i) % na, (startC + j) % nc);
        const bool takeA = j >= nc || (i < na && anglesA[i] < anglesC[j]);
        merged.emplace_back(takeA ? anglesA[i] : anglesC[j], takeA);
        if (takeA)
            ++i;
        else
            ++j;
    }
    // Edges of a and of b reversed pointing the same way lie next to each
    // other in angle order (round the end, too).
    for (size_t k = 0; k < merged.size(); ++k) {
        const auto& [angle, fromA] = merged[k];
        const auto& [nextAngle, nextFromA] = merged[(k + 1) % merged.size()];
        double gap = std::fabs(nextAngle - angle);
        gap = std::min(gap, kTwoPi - gap);
        if (fromA != nextFromA && gap < kParallelSine)
            return std::nullopt;
    }

    const int fromA = firstLowest(ringA);
    const int fromC = firstHighest(ringB); // b's highest vertex is c's lowest
    int first = -1;
    for (int k = 0; k < static_cast<int>(vertices.size()); ++k) {
        if (vertices[k].first == fromA && vertices[k].second == fromC)
            first = k;
    }
    if (first < 0)
        return std::nullopt;

    // The orbit's first move is the longer of the two sides at the start
    // (nothing holds it back yet); from then on it keeps that direction.
    const int n = static_cast<int>(vertices.size());
    const auto at = [&](int k) {
        const auto& [ia, ic] = vertices[((k % n) + n) % n];
        return ringA[ia] + c[ic];
    };
    const QPointF start = at(first);
    const double forward = std::hypot(at(first + 1).x() - start.x(), at(first + 1).y() - start.y());
    const double backward = std::hypot(at(first - 1).x() - start.x(), at(first - 1).y() - start.y());
    // Sides of (nearly) equal length: the orbit's choice then rests on the
    // order in which it offers the moves.
    if (std::fabs(forward - backward) <= kTieTolerance * std::max(forward, backward))
        return std::nullopt;
    const int step = forward > backward ? 1 : -1;
    QPolygonF loop;
    loop.reserve(n);
    for (int k = 0; k < n; ++k)
        loop << at(first + step * k);
    return loop;
}
