// Area, rotation, scaling and point selection on polygons.
#include "geometry/PolygonBasics.h"

#include <algorithm>
#include <cmath>

namespace {

// Measures rings, picks points by index and maps polygons into new ones; nothing is kept between
// calls. Both rotation functions convert the angle themselves and hand the cosine and sine to one
// shared helper, so they turn a point alike.
constexpr double kPi = 3.14159265358979323846;

QPointF rotated(QPointF point, double cosA, double sinA)
{
    return QPointF(point.x() * cosA - point.y() * sinA, point.x() * sinA + point.y() * cosA);
}

} // namespace

QPolygonF pointsAtIndices(const QPolygonF& polygon, const QList<int>& indices)
{
    QPolygonF result;
    result.reserve(indices.size());
    for (int index : indices)
        result.append(polygon[index]);
    return result;
}

double signedArea(const QPolygonF& polygon)
{
    const int n = polygon.size();
    if (n < 3)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const QPointF& a = polygon[i];
        // The modulo brings the last i back to index 0, which adds the closing edge. For (0, 0),
        // (2, 0), (2, 3) the terms are 0, 6 and 0, so the area is 3.
        const QPointF& b = polygon[(i + 1) % n];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum / 2.0;
}

QPolygonF positivelyOriented(QPolygonF polygon)
{
    if (signedArea(polygon) < 0)
        std::reverse(polygon.begin(), polygon.end());
    return polygon;
}

QPointF rotatePoint(QPointF point, double degrees)
{
    // The minus sign belongs to the conversion: 90 degrees becomes -π/2 and takes (1, 0) to about
    // (0, -1).
    const double a = degrees * (-kPi / 180.0);
    return rotated(point, std::cos(a), std::sin(a));
}

QPolygonF rotatePolygon(const QPolygonF& polygon, double degrees)
{
    const double a = degrees * (-kPi / 180.0);
    // Cosine and sine are the same for the whole polygon, so they are computed once before the
    // loop.
    const double cosA = std::cos(a);
    const double sinA = std::sin(a);
    QPolygonF result;
    result.reserve(polygon.size());
    for (const QPointF& point : polygon)
        result.append(rotated(point, cosA, sinA));
    return result;
}

QPolygonF scalePolygon(const QPolygonF& polygon, double sx, double sy)
{
    QPolygonF result;
    result.reserve(polygon.size());
    for (const QPointF& point : polygon)
        result.append(QPointF(point.x() * sx, point.y() * sy));
    return result;
}

QPolygonF rectToPolygon(const QRectF& rect)
{
    return QPolygonF({QPointF(0.0, 0.0), QPointF(rect.width(), 0.0),
                      QPointF(rect.width(), rect.height())});
}
