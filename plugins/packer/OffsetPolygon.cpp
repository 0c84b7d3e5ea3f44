// Outline offsetting through Clipper.
#include "OffsetPolygon.h"

#include "geometry/ClipperPaths.h"
#include "geometry/PolygonSimplification.h"

#include <algorithm>
#include <cmath>

namespace {

// Clipper rounds every offset point to an integer without a range check. A
// mitred corner lies at most kClipperMiterLimit × |distance| from its vertex, so
// checking the farthest coordinate grown by that much keeps the rounding
// defined; a NaN or infinite distance fails the same check.
void checkOffsetReach(const QPolygonF& outline, double distanceMm)
{
    double farthestMm = 0.0;
    for (const QPointF& point : outline)
        farthestMm = std::max({farthestMm, std::abs(point.x()), std::abs(point.y())});
    mmToClipperUnits(farthestMm + kClipperMiterLimit * std::abs(distanceMm));
}

} // namespace

QVector<QPolygonF> offsetPolygon(const QPolygonF& outline, double distanceMm)
{
    const ClipperLib::Path path = toCleanClipperPath(outline);
    checkOffsetReach(outline, distanceMm);
    const ClipperLib::Paths solution = offsetClosedPaths({path}, distanceMm);

    QVector<QPolygonF> result;
    result.reserve(static_cast<int>(solution.size()));
    for (const ClipperLib::Path& grown : solution)
        result.append(cleanPolygon(intPathToPolygon(grown)));
    return result;
}
