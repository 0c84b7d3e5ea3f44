// Minkowski-sum no-fit polygons through Clipper.
#include "MinkowskiNoFitPolygon.h"

#include "geometry/ClipperPaths.h"

#include <polyclipping/clipper.hpp>

namespace {

// b[0] − b, the moving part seen from its first vertex, point by point.
ClipperLib::Path reflectedAboutFirst(const ClipperLib::Path& b)
{
    ClipperLib::Path pattern;
    pattern.reserve(b.size());
    for (const ClipperLib::IntPoint& p : b)
        pattern.emplace_back(b[0].X - p.X, b[0].Y - p.Y);
    return pattern;
}

// The inputs as clean Clipper paths, or false when either has no area left.
bool preparePaths(const QPolygonF& a, const QPolygonF& b, ClipperLib::Path& pathA, ClipperLib::Path& pattern)
{
    if (a.size() < 3 || b.size() < 3)
        return false;
    pathA = toCleanClipperPath(a);
    const ClipperLib::Path pathB = toCleanClipperPath(b);
    if (pathA.size() < 3 || pathB.size() < 3)
        return false;
    pattern = reflectedAboutFirst(pathB);
    return true;
}

} // namespace

QVector<QPolygonF> minkowskiOuterNfp(const QPolygonF& a, const QPolygonF& b, double slackMm)
{
    ClipperLib::Path pathA;
    ClipperLib::Path pattern;
    if (!preparePaths(a, b, pathA, pattern))
        return {};
    // Shrinking one outline leaves pieces but never holes.
    const ClipperLib::Paths shrunkA = slackMm > 0 ? offsetClosedPaths({pathA}, -slackMm) : ClipperLib::Paths{pathA};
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
    clipper.AddPaths(translatedPaths({pattern}, pathA[0]), ClipperLib::ptClip, true);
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
