// Orientation of orbit inputs and plausibility checks of orbit results.
#include "OrbitSafeguards.h"

#include "RectInnerFitPolygon.h"

#include "geometry/PolygonBasics.h"

#include <algorithm>

namespace {

// Area comparisons allow this much rounding relative to the bound.
constexpr double kRelativeAreaTolerance = 1e-9;

double areaSlack(double bound)
{
    return kRelativeAreaTolerance * std::fabs(bound) + kNfpTolerance;
}

bool insideBounds(QPointF p, const QPolygonF& rectangle)
{
    const QRectF bounds = rectangle.boundingRect();
    return p.x() >= bounds.left() - kNfpTolerance && p.x() <= bounds.right() + kNfpTolerance
        && p.y() >= bounds.top() - kNfpTolerance && p.y() <= bounds.bottom() + kNfpTolerance;
}

} // namespace

void orientCounterClockwise(QPolygonF& points)
{
    if (signedArea(points) < 0)
        std::reverse(points.begin() + 1, points.end());
}

bool outerNfpIsPlausible(const QPolygonF& loop, const QPolygonF& a, const QPolygonF& b)
{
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
