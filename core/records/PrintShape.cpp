// Building shapes from polygons and moving outlines to their minimum corner.
#include "records/PrintShape.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kEndpointTolerance = 1e-12;

bool endsDiffer(const QPointF& first, const QPointF& last)
{
    return std::abs(first.x() - last.x()) > kEndpointTolerance
        || std::abs(first.y() - last.y()) > kEndpointTolerance;
}

} // namespace

PrintShape shapeFromPolygon(const QPolygonF& points, QColor color)
{
    PrintShape shape;
    shape.penWidth = 1.0f;
    shape.position = QPointF(0.0, 0.0);
    shape.color = color;
    std::vector<QPointF> outline(points.begin(), points.end());
    // An empty polygon skips the test, since front() needs an element. A single point equals
    // itself and stays one point, while (0,0), (4,0), (4,3) gains a fourth point (0,0).
    if (!outline.empty() && endsDiffer(outline.front(), outline.back()))
        outline.push_back(outline.front());
    shape.outlines.push_back(std::move(outline));
    return shape;
}

QTransform shapeTransform(const PrintShape& shape)
{
    // QTransform multiplies row vectors, so the left factor acts first; swapping the two would
    // shear shapes with unequal scales.
    return QTransform::fromScale(shape.scale.x(), shape.scale.y()) * QTransform().rotate(double(shape.rotation));
}

void normalizeOutlines(PrintShape& shape)
{
    double minX = std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    bool anyPoint = false;
    for (const auto& outline : shape.outlines) {
        for (const QPointF& point : outline) {
            minX = std::min(minX, point.x());
            minY = std::min(minY, point.y());
            anyPoint = true;
        }
    }
    // Without a point the minima still hold the largest double, which must not reach the position.
    if (!anyPoint)
        return;
    const QPointF corner(minX, minY);
    for (auto& outline : shape.outlines) {
        for (QPointF& point : outline)
            point -= corner;
    }
    // The corner is in outline coordinates, so it goes through scale and rotation first. With
    // scale (3, 1) and rotation 90, corner (2, 1) becomes (6, 1), then moves the position by (-1,
    // 6).
    shape.position += shapeTransform(shape).map(corner);
}
