// Clipper check of chosen positions.
#include "PlacementCheck.h"

#include "geometry/ClipperPaths.h"

PlacementCheck::PlacementCheck(const QPolygonF& binOutline, bool binIsRectangle)
{
    QPolygonF bin = binOutline;
    // Three corners alone would make a triangle: (0,0), (100,0), (100,50) gain the missing (0,50)
    // through the bounding box.
    if (binIsRectangle) {
        const QRectF r = binOutline.boundingRect();
        bin = QPolygonF({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()});
    }
    m_grownBin = offsetClosedPaths({toClipperPath(bin)}, kPlacementMarginMm);
}

void PlacementCheck::addPlaced(const QPolygonF& placedOutline)
{
    m_placed.push_back({toClipperPath(placedOutline), placedOutline.boundingRect()});
}

// The shrunk paths are built from `whole`, so `whole` must stay declared before them in the class.
PlacementCheck::Part::Part(const QPolygonF& turnedOutline)
    : whole(toClipperPath(turnedOutline))
    , shrunk(offsetClosedPaths({whole}, -kPlacementMarginMm))
    , bounds(turnedOutline.boundingRect())
{
}

bool PlacementCheck::accepts(const Part& part, QPointF shift) const
{
    // One shift in whole Clipper units moves both the whole and the shrunk outline, so the two
    // tests judge the same position.
    const ClipperLib::IntPoint by(mmToClipperUnits(shift.x()), mmToClipperUnits(shift.y()));
    const ClipperLib::Paths moved = translatedPaths({part.whole}, by);

    ClipperLib::Clipper outside;
    outside.AddPaths(moved, ClipperLib::ptSubject, true);
    outside.AddPaths(m_grownBin, ClipperLib::ptClip, true);
    ClipperLib::Paths beyond;
    // A failed clip rejects the position, as a part reaching past the grown bin does.
    if (!outside.Execute(ClipperLib::ctDifference, beyond, ClipperLib::pftNonZero, ClipperLib::pftNonZero)
        || anyPathHasArea(beyond))
        return false;

    const QRectF bounds = part.bounds.translated(shift);
    ClipperLib::Clipper overlap;
    bool anyNear = false;
    for (const Placed& placed : m_placed) {
        // These boxes are unshrunk, so skipping a record here cannot hide an overlap with the
        // smaller shrunk part.
        if (!placed.bounds.intersects(bounds))
            continue;
        overlap.AddPath(placed.path, ClipperLib::ptClip, true);
        anyNear = true;
    }
    if (!anyNear)
        return true;
    overlap.AddPaths(translatedPaths(part.shrunk, by), ClipperLib::ptSubject, true);
    ClipperLib::Paths common;
    if (!overlap.Execute(ClipperLib::ctIntersection, common, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
        return false;
    // A part reaching 0.003 mm into a straight-edged neighbour passes, since its shrunk edge lies
    // 0.005 mm further back.
    return !anyPathHasArea(common);
}
