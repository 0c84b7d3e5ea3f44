// Normalising the child positions of an item description, and lifting a
// child's placement through its parent's.
#include "records/ShapePositions.h"

#include "geometry/PolygonBasics.h"
#include "records/PrintShape.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kUnsetTolerance = 1e-12;

} // namespace

void normalizePositions(PrintShape& shape)
{
    constexpr double kMax = std::numeric_limits<double>::max();
    QPointF lowest(kMax, kMax);
    for (PrintShape& child : shape.children) {
        // Must come before the position is read, because it moves the child's position along with
        // its outlines.
        normalizeOutlines(child);
        lowest.setX(std::min(lowest.x(), child.position.x()));
        lowest.setY(std::min(lowest.y(), child.position.y()));
    }
    // Still at the starting maximum means there were no children, so the shape keeps its position.
    if (std::abs(lowest.x() - kMax) <= kUnsetTolerance && std::abs(lowest.y() - kMax) <= kUnsetTolerance)
        return;
    for (PrintShape& child : shape.children)
        child.position -= lowest;
    // x and y may come from different children: (5, 2) and (3, 7) give (3, 2), leaving them at (2,
    // 0) and (0, 5).
    shape.position = lowest;
}

void liftPlacement(const PrintShape& outer, PrintShape& inner)
{
    const double scaleX = outer.scale.x();
    const double scaleY = outer.scale.y();
    // Scaling precedes turning, as in shapeTransform. Unrotated, outer position (10, 0) and scale
    // (2, 1) take (3, 4) to (16, 4).
    const QPointF scaled(inner.position.x() * scaleX, inner.position.y() * scaleY);
    inner.position = outer.position + rotatePoint(scaled, -double(outer.rotation));
    // The sum is not wrapped, so 270 and 180 give 450.
    inner.rotation = float(double(inner.rotation) + double(outer.rotation));
    inner.scale = QPointF(inner.scale.x() * scaleX, inner.scale.y() * scaleY);
}
