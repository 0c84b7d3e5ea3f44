// Orientation of orbit inputs and plausibility checks of orbit results.
#include "OrbitSafeguards.h"

#include "EdgeGrid.h"
#include "GeometricPredicates.h"
#include "RectInnerFitPolygon.h"

#include "geometry/PolygonBasics.h"

#include <algorithm>

namespace {

// Area comparisons allow this much rounding relative to the bound.
constexpr double kRelativeAreaTolerance = 1e-9;

// The absolute term keeps the slack from shrinking to nothing when the bound is zero or tiny.
double areaSlack(double bound)
{
    return kRelativeAreaTolerance * std::fabs(bound) + kNfpTolerance;
}

// Works on the bounding box, so the rectangle's start vertex and direction do not matter. Each
// side is widened by the tolerance, which lets a loop vertex on the border pass despite rounding.
bool insideBounds(QPointF p, const QPolygonF& rectangle)
{
    const QRectF bounds = rectangle.boundingRect();
    return p.x() >= bounds.left() - kNfpTolerance && p.x() <= bounds.right() + kNfpTolerance
        && p.y() >= bounds.top() - kNfpTolerance && p.y() <= bounds.bottom() + kNfpTolerance;
}

// A polygon with the grid of its edges, for locating many points against it.
struct GriddedPolygon {
    NfpPolygon polygon;
    EdgeGrid edges;
};

bool anyVertexAt(const NfpPolygon& polygon, const GriddedPolygon& against, int location)
{
    for (int k = 0; k < polygon.size(); ++k) {
        if (pointInsidePolygon(polygon.vertex(k), against.polygon, against.edges) == location)
            return true;
    }
    return false;
}

// b with its first vertex at `position`, against a.
bool poseIsClear(const GriddedPolygon& a, GriddedPolygon& b, QPointF position, bool inside)
{
    // Replaces the offset of the previous pose instead of adding to it, so poses can be tested in
    // any order.
    b.polygon.setOffset(position - b.polygon.points[0]);
    // The second test is needed for an inner loop too: a spike of a can reach into b while every
    // vertex of b is still within a.
    return !anyVertexAt(b.polygon, a, inside ? PointOutside : PointInside) && !anyVertexAt(a.polygon, b, PointInside);
}

} // namespace

void orientCounterClockwise(QPolygonF& points)
{
    // Starting the reversal at the second point turns 0, 1, 2, 3 into 0, 3, 2, 1. A ring of zero
    // area is left as it is.
    if (signedArea(points) < 0)
        std::reverse(points.begin() + 1, points.end());
}

bool outerNfpIsPlausible(const QPolygonF& loop, const QPolygonF& a, const QPolygonF& b)
{
    // Areas 4 and 9 give (2 + 3)^2 = 25, well above their plain sum of 13.
    const double rootSum = std::sqrt(std::fabs(signedArea(a))) + std::sqrt(std::fabs(signedArea(b)));
    const double bound = rootSum * rootSum;
    return std::fabs(signedArea(loop)) >= bound - areaSlack(bound);
}

bool innerNfpIsPlausible(const QPolygonF& loop, const NfpPolygon& a, const NfpPolygon& b)
{
    const double binArea = std::fabs(signedArea(a.points));
    if (std::fabs(signedArea(loop)) > binArea + areaSlack(binArea))
        return false;
    const QVector<QPolygonF> fit = rectInnerFitPolygon(a, b);
    if (fit.isEmpty())
        return false;
    return std::all_of(loop.begin(), loop.end(),
                       [&](const QPointF& p) { return insideBounds(p, fit.first()); });
}

bool loopKeepsPartClear(const QPolygonF& loop, const NfpPolygon& a, const NfpPolygon& b, bool inside)
{
    // Both grids are built once and serve every pose, since moving b changes only its offset and
    // not its points.
    const double margin = nfpGridMarginMm(a, b);
    const GriddedPolygon fixed{a, EdgeGrid(a.points, margin)};
    GriddedPolygon moving{b, EdgeGrid(b.points, margin)};
    for (int k = 0; k < loop.size(); ++k) {
        const QPointF& here = loop[k];
        // The modulo pairs the last vertex with the first, so the closing edge has its middle
        // tested as well.
        const QPointF& next = loop[(k + 1) % loop.size()];
        if (!poseIsClear(fixed, moving, here, inside) || !poseIsClear(fixed, moving, (here + next) / 2, inside))
            return false;
    }
    return true;
}
