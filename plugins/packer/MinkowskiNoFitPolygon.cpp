// Minkowski-sum no-fit polygons through Clipper.
#include "MinkowskiNoFitPolygon.h"

#include "geometry/ClipperUnits.h"

#include <polyclipping/clipper.hpp>

namespace {

constexpr double kCleanDistanceUnits = 1.415;

ClipperLib::Path toCleanPath(const QPolygonF& polygon)
{
    ClipperLib::Path path;
    path.reserve(static_cast<size_t>(polygon.size()));
    polygonToIntPath(polygon.cbegin(), polygon.cend(), path);
    ClipperLib::CleanPolygon(path, kCleanDistanceUnits);
    return path;
}

// b[0] − b, the moving part seen from its first vertex, point by point.
ClipperLib::Path reflectedAboutFirst(const ClipperLib::Path& b)
{
    ClipperLib::Path pattern;
    pattern.reserve(b.size());
    for (const ClipperLib::IntPoint& p : b)
        pattern.emplace_back(b[0].X - p.X, b[0].Y - p.Y);
    return pattern;
}

ClipperLib::Path translated(const ClipperLib::Path& path, ClipperLib::IntPoint by)
{
    ClipperLib::Path moved;
    moved.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path)
        moved.emplace_back(p.X + by.X, p.Y + by.Y);
    return moved;
}

// The inputs as clean Clipper paths, or false when either has no area left.
bool preparePaths(const QPolygonF& a, const QPolygonF& b, ClipperLib::Path& pathA, ClipperLib::Path& pattern)
{
    if (a.size() < 3 || b.size() < 3)
        return false;
    pathA = toCleanPath(a);
    const ClipperLib::Path pathB = toCleanPath(b);
    if (pathA.size() < 3 || pathB.size() < 3)
        return false;
    pattern = reflectedAboutFirst(pathB);
    return true;
}

// The path shrunk by `byMm` with mitred corners; every piece left, holes
// never arise from one outline.
ClipperLib::Paths shrunk(const ClipperLib::Path& path, double byMm)
{
    ClipperLib::ClipperOffset offset(2.0);
    offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths pieces;
    offset.Execute(pieces, -byMm * clipperScale);
    return pieces;
}

} // namespace

QVector<QPolygonF> minkowskiOuterNfp(const QPolygonF& a, const QPolygonF& b, double slackMm)
{
    ClipperLib::Path pathA;
    ClipperLib::Path pattern;
    if (!preparePaths(a, b, pathA, pattern))
        return {};
    const ClipperLib::Paths shrunkA = slackMm > 0 ? shrunk(pathA, slackMm) : ClipperLib::Paths{pathA};
    if (shrunkA.empty())
        return {};

    // The sweep of a's outline leaves a's inside (and, when b is larger, the
    // positions at which b covers a) as holes; only pockets of a remain.
    ClipperLib::Clipper clipper;
    for (const ClipperLib::Path& piece : shrunkA) {
        ClipperLib::Paths sweep;
        ClipperLib::MinkowskiSum(pattern, piece, sweep, true);
        clipper.AddPaths(sweep, ClipperLib::ptSubject, true);
        clipper.AddPath(piece, ClipperLib::ptClip, true);
    }
    clipper.AddPath(translated(pattern, pathA[0]), ClipperLib::ptClip, true);
    ClipperLib::Paths region;
    if (!clipper.Execute(ClipperLib::ctUnion, region, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
        return {};
    return pathsToPolygons(region).toVector();
}

QVector<QPolygonF> minkowskiInnerNfp(const QPolygonF& a, const QPolygonF& b)
{
    ClipperLib::Path pathA;
    ClipperLib::Path pattern;
    if (!preparePaths(a, b, pathA, pattern))
        return {};
    ClipperLib::Paths sweep;
    ClipperLib::MinkowskiSum(pattern, pathA, sweep, true);

    ClipperLib::Clipper clipper;
    clipper.AddPath(pathA, ClipperLib::ptSubject, true);
    clipper.AddPaths(sweep, ClipperLib::ptClip, true);
    ClipperLib::Paths region;
    if (!clipper.Execute(ClipperLib::ctDifference, region, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
        return {};
    return pathsToPolygons(region).toVector();
}
