// Normalising the child positions of an item description.
#include "records/ShapePositions.h"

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
    // Each child's outlines are normalised before its position is read, because that step changes
    // the position.
    for (PrintShape& child : shape.children) {
        normalizeOutlines(child);
        lowest.setX(std::min(lowest.x(), child.position.x()));
        lowest.setY(std::min(lowest.y(), child.position.y()));
    }
    if (std::abs(lowest.x() - kMax) <= kUnsetTolerance && std::abs(lowest.y() - kMax) <= kUnsetTolerance)
        return;
    // The two minima may come from different children: positions (5,8) and (9,2) give (5,2), and
    // the children end at (0,6) and (4,0).
    for (PrintShape& child : shape.children)
        child.position -= lowest;
    shape.position = lowest;
}
