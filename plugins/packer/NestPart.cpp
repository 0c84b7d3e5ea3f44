// Growing a part outline to the ring the packer works with.
#include "NestPart.h"

#include "OffsetPolygon.h"
#include "SafeOutline.h"

#include "geometry/ClipperPaths.h"
#include "geometry/PolygonBasics.h"
#include "geometry/PolygonSimplification.h"

namespace {

// The pieces a closed outline covers under the non-zero rule, outer rings
// only. An outline that crosses itself has lobes of both orientations, and
// offsetting reads the clockwise ones as holes; split, every lobe counts.
QVector<QPolygonF> coveredPieces(const QPolygonF& outlineMm)
{
    ClipperLib::Paths pieces;
    ClipperLib::SimplifyPolygon(toClipperPath(outlineMm), pieces, ClipperLib::pftNonZero);
    QVector<QPolygonF> outer;
    for (const ClipperLib::Path& piece : pieces) {
        if (ClipperLib::Orientation(piece))
            outer.append(intPathToPolygon(piece));
    }
    return outer;
}

// The convex hull of every point of `rings`, counter-clockwise.
QPolygonF hullOfRings(const QVector<QPolygonF>& rings)
{
    QPolygonF points;
    for (const QPolygonF& ring : rings)
        points += ring;
    return positivelyOriented(pointsAtIndices(points, convexHull(points)));
}

} // namespace

QPolygonF grownPartOutline(const QPolygonF& outlineMm, double minDistMm)
{
    QVector<QPolygonF> pieces = coveredPieces(outlineMm);
    if (pieces.size() <= 1)
        pieces = {outlineMm};
    QVector<QPolygonF> outerRings;
    for (const QPolygonF& piece : pieces) {
        for (const QPolygonF& ring : offsetPolygon(piece, minDistMm)) {
            if (ring.size() >= 3 && signedArea(ring) > 0)
                outerRings.append(ring);
        }
    }
    if (outerRings.size() <= 1)
        return outerRings.isEmpty() ? QPolygonF() : outerRings.front();
    // Several pieces (a self-crossing outline, separate members of a group):
    // one ring must cover them all, or the pieces left out would be packed
    // on top of other parts.
    return hullOfRings(outerRings);
}

QPolygonF safePartOutline(const QPolygonF& simplifiedMm, const QVector<QPolygonF>& drawnMm, double minDistMm)
{
    return coveringOutline(grownPartOutline(simplifiedMm, minDistMm), drawnRegion(drawnMm, minDistMm));
}
