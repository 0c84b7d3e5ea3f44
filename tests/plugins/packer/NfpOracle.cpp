// Clipper and double-precision judges of no-fit polygons.
#include "NfpOracle.h"

#include "geometry/ClipperUnits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nfporacle {

namespace {

// The polygon moved by `shift`, in Clipper units.
ClipperLib::Path toClipperUnits(const QPolygonF& polygon, QPointF shift = QPointF())
{
    // The shift is applied in millimetres before the conversion, so the moved coordinates are
    // converted to integers just once.
    const QPolygonF moved = polygon.translated(shift);
    ClipperLib::Path path;
    path.reserve(moved.size());
    polygonToIntPath(moved.begin(), moved.end(), path);
    return path;
}

// The result is a list because shrinking can split an outline into several pieces or leave none.
ClipperLib::Paths shrunk(const ClipperLib::Path& path, double shrinkMm)
{
    // Without shrinking, the path passes through untouched by the offsetter.
    if (shrinkMm == 0)
        return {path};
    // Mitred corners stay sharp up to a mitre length of 2 times the distance. The second value is
    // the arc tolerance, which matters only for round joins.
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths result;
    // A negative distance shrinks. At 100000 units per millimetre, 0.001 mm becomes 100 units.
    offset.Execute(result, -shrinkMm * clipperScale);
    return result;
}

// Holes run opposite to outer outlines in a Clipper solution, so the signed sum subtracts them: an
// outline of 100 with a hole of 25 gives 75. The absolute value must therefore be taken after the
// sum, not per path.
double areaMm2(const ClipperLib::Paths& paths)
{
    double sum = 0;
    for (const ClipperLib::Path& path : paths)
        sum += ClipperLib::Area(path);
    return std::fabs(sum) / (clipperScale * clipperScale);
}

double clipArea(ClipperLib::ClipType type, const ClipperLib::Paths& subjects, const ClipperLib::Path& clip)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
    clipper.AddPath(clip, ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    // The non-zero rule makes the result independent of the direction of the input outlines. A
    // failed run returns -1, a value that areaMm2 cannot give.
    if (!clipper.Execute(type, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
        return -1;
    return areaMm2(solution);
}

// Projects p onto the line through a and b and clamps the foot to the segment. For p (13, 4) and
// the segment (0, 0) to (10, 0), t = 1.3 becomes 1, the closest point is (10, 0) and the distance
// is 5.
double pointSegmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    // A segment of length zero would divide by zero; t = 0 then measures the distance to a.
    double t = length2 > 0 ? QPointF::dotProduct(p - a, ab) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF closest = a + ab * t;
    return std::hypot(p.x() - closest.x(), p.y() - closest.y());
}

// Twice the signed area of the triangle o, a, b: positive for a left turn, zero when the points
// are in line.
double cross(QPointF o, QPointF a, QPointF b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// True only for a proper crossing, where each segment has its ends strictly on both sides of the
// other. Touching or collinear segments give false; outlineDistance finds their zero through the
// end points.
bool segmentsCross(QPointF a, QPointF b, QPointF c, QPointF d)
{
    const double d1 = cross(c, d, a);
    const double d2 = cross(c, d, b);
    const double d3 = cross(a, b, c);
    const double d4 = cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

} // namespace

double overlapArea(const QPolygonF& fixed, const QPolygonF& moving, QPointF shift, double shrinkMm)
{
    return clipArea(ClipperLib::ctIntersection, shrunk(toClipperUnits(moving, shift), shrinkMm),
                    toClipperUnits(fixed));
}

double outsideArea(const QPolygonF& bin, const QPolygonF& moving, QPointF shift, double shrinkMm)
{
    // The order matters for a difference: the moving part is the subject, and what the bin does
    // not cover remains.
    return clipArea(ClipperLib::ctDifference, shrunk(toClipperUnits(moving, shift), shrinkMm),
                    toClipperUnits(bin));
}

double outlineDistance(const QPolygonF& a, const QPolygonF& b, QPointF shift)
{
    const QPolygonF moved = b.translated(shift);
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < a.size(); ++i) {
        const QPointF a1 = a[i];
        const QPointF a2 = a[(i + 1) % a.size()];
        for (int j = 0; j < moved.size(); ++j) {
            const QPointF b1 = moved[j];
            const QPointF b2 = moved[(j + 1) % moved.size()];
            if (segmentsCross(a1, a2, b1, b2))
                return 0;
            // Two segments that do not cross are closest at an end point of one of them, so these
            // four distances are enough.
            best = std::min({best, pointSegmentDistance(a1, b1, b2), pointSegmentDistance(a2, b1, b2),
                             pointSegmentDistance(b1, a1, a2), pointSegmentDistance(b2, a1, a2)});
        }
    }
    return best;
}

double distanceToRing(QPointF p, const QPolygonF& ring)
{
    double best = std::numeric_limits<double>::infinity();
    for (int k = 0; k < ring.size(); ++k)
        best = std::min(best, pointSegmentDistance(p, ring[k], ring[(k + 1) % ring.size()]));
    return best;
}

int locate(QPointF p, const QPolygonF& ring)
{
    // The point goes through the same conversion as the ring, so both are compared on the same
    // integer grid.
    const ClipperLib::Path point = toClipperUnits(QPolygonF() << p);
    return ClipperLib::PointInPolygon(point.front(), toClipperUnits(ring));
}

double ringArea(const QPolygonF& ring)
{
    double sum = 0;
    for (int k = 0; k < ring.size(); ++k) {
        const QPointF& p = ring[k];
        const QPointF& q = ring[(k + 1) % ring.size()];
        sum += p.x() * q.y() - q.x() * p.y();
    }
    return std::fabs(sum) / 2;
}

QPolygonF convexHull(QPolygonF points)
{
    std::sort(points.begin(), points.end(), [](QPointF a, QPointF b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    if (points.size() < 3)
        return points;
    // Room for the lower and the upper chain together, before the surplus is cut off.
    QPolygonF hull(2 * points.size());
    int k = 0;
    for (int i = 0; i < points.size(); ++i) {
        // Dropping zero turns as well as right turns is what removes collinear points.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The last sorted point already ends the lower chain, so the way back starts one before it.
    // The bound `lower` keeps the upper chain from popping points of the lower one.
    for (int i = points.size() - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The upper chain ends on the starting point again, so that duplicate is cut: a square fills 5
    // entries and keeps 4.
    hull.resize(k - 1);
    return hull;
}

double minkowskiOuterArea(const QPolygonF& a, const QPolygonF& b)
{
    ClipperLib::Paths region;
    // The operand order gives a minus b. Moving b only moves the region, so the area is right even
    // when the first vertex of b is not at the origin.
    ClipperLib::MinkowskiDiff(toClipperUnits(b), toClipperUnits(a), region);
    double outer = 0;
    for (const ClipperLib::Path& path : region)
        outer = std::max(outer, std::fabs(ClipperLib::Area(path)));
    return outer / (clipperScale * clipperScale);
}

bool sameBits(const QVector<QPolygonF>& x, const QVector<QPolygonF>& y)
{
    if (x.size() != y.size())
        return false;
    for (int k = 0; k < x.size(); ++k) {
        // The sizes are compared first so that memcmp stays within both rings. Comparing bytes is
        // stricter than ==, which is tolerant for QPointF: even 0.0 and -0.0 differ here. Ring
        // order and first vertex count too.
        if (x[k].size() != y[k].size()
            || std::memcmp(x[k].constData(), y[k].constData(), sizeof(QPointF) * x[k].size()) != 0)
            return false;
    }
    return true;
}

} // namespace nfporacle
