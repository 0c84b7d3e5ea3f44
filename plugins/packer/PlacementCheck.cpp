// Clipper check of chosen positions.
#include "PlacementCheck.h"

#include "geometry/ClipperUnits.h"

namespace {

constexpr double kMiterLimit = 2.0;

ClipperLib::Path toPath(const QPolygonF& polygon)
{
    ClipperLib::Path path;
    path.reserve(static_cast<size_t>(polygon.size()));
    polygonToIntPath(polygon.cbegin(), polygon.cend(), path);
    return path;
}

// A positive distance grows the outline and a negative one shrinks it. An outline narrower than
// twice the margin shrinks to nothing and gives an empty list.
ClipperLib::Paths offsetPaths(const ClipperLib::Path& path, double distanceMm)
{
    ClipperLib::ClipperOffset offset(kMiterLimit);
    offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths result;
    offset.Execute(result, distanceMm * clipperScale);
    return result;
}

// Each path is tested alone, because areas are signed and an outline and a hole could cancel in a
// sum. Leftovers without area, as from touching edges, do not count.
bool anyArea(const ClipperLib::Paths& paths)
{
    for (const ClipperLib::Path& path : paths) {
        if (ClipperLib::Area(path) != 0)
            return true;
    }
    return false;
}

} // namespace

PlacementCheck::PlacementCheck(const QPolygonF& binOutline, bool binIsRectangle)
{
    QPolygonF bin = binOutline;
    if (binIsRectangle) {
        const QRectF r = binOutline.boundingRect();
        bin = QPolygonF({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()});
    }
    // The bin is grown once here and reused for every candidate position.
    m_grownBin = offsetPaths(toPath(bin), kPlacementMarginMm);
}

void PlacementCheck::addPlaced(const QPolygonF& placedOutline)
{
    m_placed.push_back({toPath(placedOutline), placedOutline.boundingRect()});
}

// shrunk is computed from whole, so whole must stay declared before it in the class: members are
// initialised in the order of their declaration.
PlacementCheck::Part::Part(const QPolygonF& turnedOutline)
    : whole(toPath(turnedOutline))
    , shrunk(offsetPaths(whole, -kPlacementMarginMm))
    , bounds(turnedOutline.boundingRect())
{
}

bool PlacementCheck::accepts(const Part& part, QPointF shift) const
{
    // The same integer shift moves both the whole and the shrunk paths, so the two stay aligned
    // and the prepared Part can be reused for the next candidate.
    const ClipperLib::IntPoint by(mmToClipperUnits(shift.x()), mmToClipperUnits(shift.y()));
    const ClipperLib::Paths moved = translatedPaths({part.whole}, by);

    ClipperLib::Clipper outside;
    outside.AddPaths(moved, ClipperLib::ptSubject, true);
    outside.AddPaths(m_grownBin, ClipperLib::ptClip, true);
    ClipperLib::Paths beyond;
    // Whatever remains of the unshrunk part after the grown bin is taken away sticks out. A failed
    // Clipper run refuses the position.
    if (!outside.Execute(ClipperLib::ctDifference, beyond, ClipperLib::pftNonZero, ClipperLib::pftNonZero)
        || anyArea(beyond))
        return false;

    const QRectF bounds = part.bounds.translated(shift);
    ClipperLib::Clipper overlap;
    bool anyNear = false;
    for (const Placed& placed : m_placed) {
        // Boxes that only touch do not intersect, so a neighbour lying edge to edge is dropped
        // before the costlier clipping.
        if (!placed.bounds.intersects(bounds))
            continue;
        overlap.AddPath(placed.path, ClipperLib::ptClip, true);
        anyNear = true;
    }
    if (!anyNear)
        return true;
    // Only the moving part is shrunk; placed outlines enter at full size, so the margin is allowed
    // once between two neighbours, not twice.
    overlap.AddPaths(translatedPaths(part.shrunk, by), ClipperLib::ptSubject, true);
    ClipperLib::Paths common;
    if (!overlap.Execute(ClipperLib::ctIntersection, common, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
        return false;
    return !anyArea(common);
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
