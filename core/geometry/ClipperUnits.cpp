// The checked conversion to Clipper units and the conversions back.
#include "geometry/ClipperUnits.h"

#include <cmath>
#include <string>

namespace {

// Clipper accepts coordinates up to 2^62 - 1 in magnitude. Every integral
// double below 2^62 converts exactly and stays within that.
constexpr double kClipperLimitUnits = 4611686018427387904.0; // 2^62

std::string describe(double mm)
{
    return "Coordinate cannot be converted to Clipper units: " + std::to_string(mm) + " mm";
}

} // namespace

ClipperCoordinateError::ClipperCoordinateError(double mm)
    : ClipperLib::clipperException(describe(mm).c_str())
{
}

ClipperLib::cInt mmToClipperUnits(double mm)
{
    const double units = std::trunc(mm * clipperScale);
    // Written so that NaN fails the test too.
    if (!(std::abs(units) < kClipperLimitUnits))
        throw ClipperCoordinateError(mm);
    return static_cast<ClipperLib::cInt>(units);
}

double clipperUnitsToMm(ClipperLib::cInt units)
{
    return static_cast<double>(units) / clipperScale;
}

QPolygonF intPathToPolygon(ClipperLib::Path path)
{
    QPolygonF polygon;
    polygon.reserve(static_cast<int>(path.size()));
    for (const ClipperLib::IntPoint& point : path)
        polygon.append(QPointF(clipperUnitsToMm(point.X), clipperUnitsToMm(point.Y)));
    return polygon;
}

QList<QPolygonF> pathsToPolygons(const ClipperLib::Paths& paths)
{
    QList<QPolygonF> polygons;
    polygons.reserve(static_cast<int>(paths.size()));
    for (const ClipperLib::Path& path : paths)
        polygons.append(intPathToPolygon(path));
    return polygons;
}
