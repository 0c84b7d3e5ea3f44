// Corner walks and the fallback rectangle of image fitting.
#include "items/ImageFitting.h"

#include "geometry/PolygonBasics.h"

#include <QPolygonF>
#include <QRectF>
#include <QtMath>

#include <cmath>
#include <optional>

namespace {

// Turns outline polylines and a pixel size into a placement. The corner fit comes first: two walks
// from the first point of the first polyline, one forwards and one backwards, find the edges that
// set rotation and scale. When a walk or the edge check comes back empty, the bounds fit takes
// over and looks at the points of all polylines. The tolerance serves as a length in both fits and
// as the allowed deviation of a dot product from 1.
constexpr double kTolerance = 1e-8;

using Polyline = std::vector<QPointF>;

// (q - p) normalised, or (0, 0) for a step shorter than the tolerance.
QPointF direction(const QPointF& p, const QPointF& q)
{
    const QPointF d = q - p;
    const double length = std::hypot(d.x(), d.y());
    if (length < kTolerance)
        return {0.0, 0.0};
    return d / length;
}

bool sameDirection(const QPointF& a, const QPointF& b)
{
    // Expects unit vectors; the tolerance then allows a turn of about 0.008 degrees. A zero
    // direction gives a dot product of 0 and matches nothing, so a repeated point ends a run just
    // as a corner does.
    return std::abs(QPointF::dotProduct(a, b) - 1.0) < kTolerance;
}

// The index where the straight run starting with A -> pts[1] ends; empty
// when it runs to the last point without a corner.
std::optional<std::size_t> firstEdgeEnd(const Polyline& pts)
{
    std::size_t k = 1;
    QPointF incoming = direction(pts[0], pts[1]);
    while (k + 1 < pts.size()) {
        const QPointF outgoing = direction(pts[k], pts[k + 1]);
        if (!sameDirection(outgoing, incoming))
            return k;
        // Each step is compared with the one before it, not with the first step of the run.
        incoming = outgoing;
        ++k;
    }
    return std::nullopt;
}

// The index where the straight run starting with A -> pts[n - 2], walked
// backwards, ends; empty when it runs back to A without a corner.
std::optional<std::size_t> lastEdgeEnd(const Polyline& pts)
{
    // The caller has ruled out fewer than three points, so k starts at 1 or more. The loop ends at
    // k = 0, before the unsigned k - 1 could wrap around.
    std::size_t k = pts.size() - 2;
    QPointF incoming = direction(pts[0], pts[k]);
    while (k >= 1) {
        const QPointF outgoing = direction(pts[k], pts[k - 1]);
        if (!sameDirection(outgoing, incoming))
            return k;
        incoming = outgoing;
        --k;
    }
    return std::nullopt;
}

double sign(double value)
{
    if (value < 0.0)
        return -1.0;
    if (value > 0.0)
        return 1.0;
    // NaN counts as positive, so 0 is left to values that compare equal to zero.
    return std::isnan(value) ? 1.0 : 0.0;
}

std::optional<ImagePlacement> fitToCorners(const Polyline& pts, QSizeF imageSizePx)
{
    if (pts.size() < 3)
        return std::nullopt;
    const auto c1 = firstEdgeEnd(pts);
    const auto c2 = lastEdgeEnd(pts);
    if (!c1 || !c2)
        return std::nullopt;
    const QPointF a = pts[0];
    const QPointF e1 = direction(a, pts[*c1]);
    const QPointF e2 = direction(a, pts[*c2]);
    // For A (0, 0), C1 (100, 0) and C2 (0, 50) this is -1, so s is 1 and the image is not
    // mirrored; 200 x 100 pixels then get the scale (0.5, 0.5). With C2 at (0, -50) s is -1 and
    // the y scale turns negative.
    const double cross = e2.x() * e1.y() - e2.y() * e1.x();
    const double s = -sign(cross);
    if (s == 0.0)
        return std::nullopt;
    const QPointF edge1 = pts[*c1] - a;
    const QPointF edge2 = pts[*c2] - a;
    const float width = float(std::hypot(edge1.x(), edge1.y()));
    const float height = float(std::hypot(edge2.x(), edge2.y()));
    ImagePlacement placement;
    placement.position = a;
    placement.rotationDegrees = float(qRadiansToDegrees(std::atan2(e1.y(), e1.x())));
    placement.scale = QPointF(double(width) / imageSizePx.width(), s * double(height) / imageSizePx.height());
    return placement;
}

QRectF pointBounds(const std::vector<Polyline>& outlines)
{
    bool any = false;
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    for (const Polyline& polyline : outlines) {
        for (const QPointF& p : polyline) {
            // The first point seeds all four sides; starting from the zeros would pull the origin
            // into the bounds. Without points the zeros remain and the image lands at (0, 0).
            if (!any) {
                left = right = p.x();
                top = bottom = p.y();
                any = true;
                continue;
            }
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

ImagePlacement fitToBounds(const std::vector<Polyline>& outlines, QSizeF imageSizePx)
{
    const QRectF bounds = pointBounds(outlines);
    const bool widthKnown = bounds.width() >= kTolerance;
    const bool heightKnown = bounds.height() >= kTolerance;
    double sx = widthKnown ? bounds.width() / imageSizePx.width() : 0.0;
    double sy = heightKnown ? bounds.height() / imageSizePx.height() : 0.0;
    // A flat side borrows the other scale, as a scale of 0 would make the image vanish. A
    // horizontal line of 100 mm with an image of 200 x 50 pixels gives 0.5 for both.
    if (!widthKnown)
        sx = heightKnown ? sy : 1.0;
    if (!heightKnown)
        sy = widthKnown ? sx : 1.0;
    ImagePlacement placement;
    placement.position = bounds.topLeft();
    placement.scale = QPointF(sx, sy);
    return placement;
}

// The polyline as a closed ring of positive signed area from the same first
// point: itself when its area is not negative.
Polyline positivelyOriented(const Polyline& pts)
{
    if (pts.size() < 3 || !(signedArea(QPolygonF(QVector<QPointF>(pts.begin(), pts.end()))) < 0.0))
        return pts;
    const std::size_t ringSize = pts.front() == pts.back() ? pts.size() - 1 : pts.size();
    Polyline reversed{pts.front()};
    for (std::size_t k = ringSize - 1; k >= 1; --k)
        reversed.push_back(pts[k]);
    reversed.push_back(pts.front());
    return reversed;
}

} // namespace

QTransform ImagePlacement::transform() const
{
    return QTransform::fromScale(scale.x(), scale.y()) * QTransform().rotate(double(rotationDegrees))
        * QTransform::fromTranslate(position.x(), position.y());
}

ImagePlacement fitImageToOutline(const std::vector<std::vector<QPointF>>& outlines, QSizeF imageSizePx)
{
    if (imageSizePx.isEmpty())
        return {};
    if (!outlines.empty()) {
        if (const auto placement = fitToCorners(positivelyOriented(outlines.front()), imageSizePx))
            return *placement;
    }
    return fitToBounds(outlines, imageSizePx);
}
