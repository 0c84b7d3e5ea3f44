// Cleaning, offsetting and moving Clipper paths.
#include "geometry/ClipperPaths.h"

#include <algorithm>

ClipperLib::Path toClipperPath(const QPolygonF& polygonMm)
{
    ClipperLib::Path path;
    path.reserve(static_cast<size_t>(polygonMm.size()));
    polygonToIntPath(polygonMm.cbegin(), polygonMm.cend(), path);
    return path;
}

ClipperLib::Path toCleanClipperPath(const QPolygonF& polygonMm)
{
    ClipperLib::Path path = toClipperPath(polygonMm);
    ClipperLib::CleanPolygon(path, kClipperCleanDistanceUnits);
    return path;
}

ClipperLib::Paths translatedPaths(const ClipperLib::Paths& paths, ClipperLib::IntPoint by)
{
    ClipperLib::Paths moved = paths;
    for (ClipperLib::Path& path : moved) {
        for (ClipperLib::IntPoint& p : path) {
            p.X += by.X;
            p.Y += by.Y;
        }
    }
    return moved;
}

ClipperLib::Paths offsetClosedPaths(const ClipperLib::Paths& paths, double distanceMm, ClipperLib::JoinType join,
                                    double arcToleranceUnits)
{
    ClipperLib::ClipperOffset offset(kClipperMiterLimit, arcToleranceUnits);
    offset.AddPaths(paths, join, ClipperLib::etClosedPolygon);
    ClipperLib::Paths result;
    offset.Execute(result, distanceMm * clipperScale);
    return result;
}

ClipperLib::Path positivelyOrientedPath(ClipperLib::Path path)
{
    if (!ClipperLib::Orientation(path))
        ClipperLib::ReversePath(path);
    return path;
}

bool anyPathHasArea(const ClipperLib::Paths& paths)
{
    return std::any_of(paths.begin(), paths.end(),
                       [](const ClipperLib::Path& path) { return ClipperLib::Area(path) != 0; });
}

double pathsAreaMm2(const ClipperLib::Paths& paths)
{
    double sum = 0.0;
    for (const ClipperLib::Path& path : paths)
        sum += ClipperLib::Area(path);
    return sum / (clipperScale * clipperScale);
}
