// Outline offsetting through Clipper.
#include "OffsetPolygon.h"

#include "geometry/ClipperUnits.h"
#include "geometry/PolygonSimplification.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCleanDistanceUnits = 1.415;
constexpr double kMiterLimit = 2.0;
constexpr double kArcTolerance = 0.25;

// Clipper rounds every offset point to an integer without a range check. A
// mitred corner lies at most kMiterLimit × |distance| from its vertex, so
// checking the farthest coordinate grown by that much keeps the rounding
// defined; a NaN or infinite distance fails the same check.
void checkOffsetReach(const QPolygonF& outline, double distanceMm)
{
    double farthestMm = 0.0;
    for (const QPointF& point : outline)
        farthestMm = std::max({farthestMm, std::abs(point.x()), std::abs(point.y())});
    mmToClipperUnits(farthestMm + kMiterLimit * std::abs(distanceMm));
}

} // namespace

QVector<QPolygonF> offsetPolygon(const QPolygonF& outline, double distanceMm)
{
    ClipperLib::Path path;
    path.reserve(static_cast<size_t>(outline.size()));
    polygonToIntPath(outline.cbegin(), outline.cend(), path);
    checkOffsetReach(outline, distanceMm);
    ClipperLib::CleanPolygon(path, kCleanDistanceUnits);

    ClipperLib::ClipperOffset offset(kMiterLimit, kArcTolerance);
    offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    offset.Execute(solution, distanceMm * clipperScale);

    QVector<QPolygonF> result;
    result.reserve(static_cast<int>(solution.size()));
    for (const ClipperLib::Path& grown : solution)
        result.append(cleanPolygon(intPathToPolygon(grown)));
    return result;
}
