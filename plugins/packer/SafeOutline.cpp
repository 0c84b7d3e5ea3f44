// Covering and contained outlines against what is drawn.
#include "SafeOutline.h"

#include "geometry/ClipperPaths.h"
#include "geometry/PolygonBasics.h"
#include "geometry/PolygonSimplification.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Growth beyond the farthest drawn vertex: ten Clipper units, so truncating
// the grown ring to whole units leaves no drawn point outside.
constexpr double kCoverMarginMm = 0.0001;
// Cuts up to this deep are grown over: the slivers where a chord of the
// cleaning passes within its tolerance of a curve, and detail finer than its
// 0.2 mm closeness (which bounds its cut by 0.2 mm in x and y). Taking such
// detail back would give the no-fit polygons every tooth of it again.
// Deeper pieces (a member lying apart) are united with.
constexpr double kGrowAtMostMm = 0.3;
// Round joins of a grown drawn region follow their arcs within this.
constexpr double kRoundJoinToleranceUnits = 100.0; // 0.001 mm

ClipperLib::Paths clip(ClipperLib::ClipType type, const ClipperLib::Paths& subjects, const ClipperLib::Paths& clips)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
    clipper.AddPaths(clips, ClipperLib::ptClip, true);
    ClipperLib::Paths result;
    clipper.Execute(type, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return result;
}

double segmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF closest = a + ab * t;
    return std::hypot(p.x() - closest.x(), p.y() - closest.y());
}

double ringDistance(QPointF p, const QPolygonF& ring)
{
    double best = std::numeric_limits<double>::infinity();
    for (int k = 0; k < ring.size(); ++k)
        best = std::min(best, segmentDistance(p, ring[k], ring[(k + 1) % ring.size()]));
    return best;
}

// How far the farthest vertex of `pieces` lies from the ring.
double farthestFrom(const ClipperLib::Paths& pieces, const QPolygonF& ring)
{
    double farthest = 0.0;
    for (const ClipperLib::Path& piece : pieces) {
        for (const ClipperLib::IntPoint& p : piece)
            farthest = std::max(farthest, ringDistance(QPointF(clipperUnitsToMm(p.X), clipperUnitsToMm(p.Y)), ring));
    }
    return farthest;
}

QVector<QPolygonF> outerRings(const ClipperLib::Paths& paths)
{
    QVector<QPolygonF> rings;
    for (const ClipperLib::Path& path : paths) {
        if (path.size() >= 3 && ClipperLib::Orientation(path) && ClipperLib::Area(path) != 0)
            rings.append(intPathToPolygon(path));
    }
    return rings;
}

// One ring over all the outer rings: the ring itself, or their hull.
QPolygonF oneRing(const ClipperLib::Paths& paths)
{
    const QVector<QPolygonF> rings = outerRings(paths);
    if (rings.size() <= 1)
        return rings.isEmpty() ? QPolygonF() : rings.front();
    QPolygonF points;
    for (const QPolygonF& ring : rings)
        points += ring;
    return positivelyOriented(pointsAtIndices(points, convexHull(points)));
}

} // namespace

ClipperLib::Paths drawnRegion(const QVector<QPolygonF>& ringsMm, double growMm)
{
    ClipperLib::Paths filled;
    for (const QPolygonF& ring : ringsMm) {
        ClipperLib::Paths pieces;
        ClipperLib::SimplifyPolygon(toClipperPath(ring), pieces, ClipperLib::pftNonZero);
        for (const ClipperLib::Path& piece : pieces) {
            if (ClipperLib::Orientation(piece))
                filled.push_back(piece);
        }
    }
    ClipperLib::Paths region = clip(ClipperLib::ctUnion, filled, {});
    if (growMm > 0)
        region = offsetClosedPaths(region, growMm, ClipperLib::jtRound, kRoundJoinToleranceUnits);
    return region;
}

QPolygonF coveringOutline(const QPolygonF& approximateMm, const ClipperLib::Paths& region)
{
    const QPolygonF approximate = positivelyOriented(approximateMm);
    if (approximate.size() < 3 || signedArea(approximate) <= 0)
        return oneRing(region);
    const ClipperLib::Path path = toClipperPath(approximate);
    ClipperLib::Paths uncovered = clip(ClipperLib::ctDifference, region, {path});
    if (!anyPathHasArea(uncovered))
        return approximate;
    // Growing over the slivers keeps the vertex count; deeper pieces are
    // taken in as they are.
    double shallowDepth = 0.0;
    ClipperLib::Paths deep;
    for (const ClipperLib::Path& piece : uncovered) {
        const double depth = farthestFrom({piece}, approximate);
        if (depth <= kGrowAtMostMm)
            shallowDepth = std::max(shallowDepth, depth);
        else
            deep.push_back(piece);
    }
    ClipperLib::Paths covering{path};
    if (shallowDepth > 0)
        covering = offsetClosedPaths(covering, shallowDepth + kCoverMarginMm, ClipperLib::jtMiter);
    if (!deep.empty())
        covering = clip(ClipperLib::ctUnion, covering, deep);
    // Where a piece bulges over a reflex corner its vertices understate its
    // depth; then the region itself is taken in.
    if (anyPathHasArea(clip(ClipperLib::ctDifference, region, covering)))
        covering = clip(ClipperLib::ctUnion, covering, region);
    return oneRing(covering);
}

ContainedOutline containedOutline(const QPolygonF& approximateMm, const ClipperLib::Paths& region)
{
    const QPolygonF approximate = positivelyOriented(approximateMm);
    const ClipperLib::Path path = toClipperPath(approximate);
    if (!anyPathHasArea(clip(ClipperLib::ctDifference, {path}, region)))
        return {approximate, {}};
    const ClipperLib::Paths inside = clip(ClipperLib::ctIntersection, {path}, region);
    const ClipperLib::Path* largest = nullptr;
    for (const ClipperLib::Path& piece : inside) {
        if (ClipperLib::Orientation(piece) && (!largest || ClipperLib::Area(piece) > ClipperLib::Area(*largest)))
            largest = &piece;
    }
    ContainedOutline result;
    if (!largest)
        return result;
    result.outline = intPathToPolygon(*largest);
    for (const ClipperLib::Path& piece : inside) {
        if (!ClipperLib::Orientation(piece) && ClipperLib::PointInPolygon(piece.front(), *largest) != 0)
            result.holes.append(positivelyOriented(intPathToPolygon(piece)));
    }
    return result;
}
