// The packer's polygon with a translation, and the tolerance conventions the
// no-fit-polygon code shares: values closer than 1e-8 are the same, and a
// distance that does not exist is the largest finite double.
#pragma once

#include <QPointF>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>

// A polygon moved by (offsetX, offsetY). The closing edge from the last vertex
// back to the first is implied; the first vertex is not repeated. Every
// geometric test reads vertex k as points[k] plus the offset.
struct NfpPolygon {
    QPolygonF points;
    double offsetX = 0.0;
    double offsetY = 0.0;

    int size() const { return points.size(); }
    // Wraps k into 0..size()-1, so edges and neighbours can be addressed with
    // k + 1 and k - 1 at either end. Needs at least one vertex, as does
    // vertex().
    int wrap(int k) const { return ((k % size()) + size()) % size(); }
    QPointF vertex(int k) const
    {
        const QPointF& p = points[wrap(k)];
        return QPointF(p.x() + offsetX, p.y() + offsetY);
    }
    QPointF offset() const { return QPointF(offsetX, offsetY); }
    void setOffset(QPointF offset)
    {
        offsetX = offset.x();
        offsetY = offset.y();
    }
};

// The value of a distance that does not exist; compared exactly.
constexpr double kNfpNone = std::numeric_limits<double>::max();
// Two values are near when they differ by less than this.
constexpr double kNfpTolerance = 1e-8;
// The tighter tolerance of a few equality tests against kNfpNone.
constexpr double kNfpExactTolerance = 1e-12;

inline bool nfpNear(double a, double b)
{
    return std::fabs(a - b) < kNfpTolerance;
}

inline bool nfpCoincide(QPointF p, QPointF q)
{
    return nfpNear(p.x(), q.x()) && nfpNear(p.y(), q.y());
}

inline double nfpLength(QPointF v)
{
    return std::sqrt(v.x() * v.x() + v.y() * v.y());
}

// v scaled to length 1; the zero vector when v is shorter than the tolerance.
inline QPointF nfpUnit(QPointF v)
{
    const double length = nfpLength(v);
    if (length < kNfpTolerance)
        return QPointF(0.0, 0.0);
    return QPointF(v.x() / length, v.y() / length);
}

inline double nfpDot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// How far from the origin the coordinates of a and b can stand while b goes
// around or inside a: their own, offsets included, b's counted thrice (its
// vertices can stand that far from a's when the two touch). In millimetres.
inline double nfpReachMm(const NfpPolygon& a, const NfpPolygon& b)
{
    const auto reach = [](const NfpPolygon& polygon) {
        double largest = 0.0;
        for (const QPointF& p : polygon.points)
            largest = std::max(largest, std::fabs(p.x()) + std::fabs(p.y()));
        return largest + std::fabs(polygon.offsetX) + std::fabs(polygon.offsetY);
    };
    return reach(a) + 3 * reach(b);
}

// How far the edge grids of the no-fit-polygon code grow each edge's box
// for the pair a, b: far beyond the 1e-8 tolerances and the rounding of the
// tests wherever b goes around or inside a. 1e-4 mm while the reach stays
// within 1000 mm; growing with its square beyond, as the rounding does.
inline double nfpGridMarginMm(const NfpPolygon& a, const NfpPolygon& b)
{
    const double scale = std::max(1.0, nfpReachMm(a, b) / 1000.0);
    return 1e-4 * scale * scale;
}
