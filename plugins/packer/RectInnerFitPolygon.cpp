// Inner-fit rectangle of a part in a rectangular bin.
#include "RectInnerFitPolygon.h"

#include <algorithm>

namespace {

struct Box {
    double minX;
    double minY;
    double maxX;
    double maxY;
};

// Widens from vertex 0 with strict comparisons, so the first of equal
// extremes is kept.
Box boundingBox(const QPolygonF& points)
{
    Box box{points[0].x(), points[0].y(), points[0].x(), points[0].y()};
    for (int k = 1; k < points.size(); ++k) {
        const QPointF& p = points[k];
        if (p.x() < box.minX)
            box.minX = p.x();
        if (p.y() < box.minY)
            box.minY = p.y();
        if (p.x() > box.maxX)
            box.maxX = p.x();
        if (p.y() > box.maxY)
            box.maxY = p.y();
    }
    return box;
}

} // namespace

QVector<QPolygonF> rectInnerFitPolygon(const NfpPolygon& a, const NfpPolygon& b)
{
    if (a.points.isEmpty() || b.points.isEmpty())
        return {};

    const Box bin = boundingBox(a.points);
    const Box part = boundingBox(b.points);
    const double binWidth = bin.maxX - bin.minX;
    const double binHeight = bin.maxY - bin.minY;
    // A part turned by a multiple of 90 degrees picks up rounding of the
    // order of 1e-16 of its size (sin 180° is 1.2e-16, not 0): a part as
    // tall as the bin must still fit after it.
    const double rounding = kInnerFitRounding * std::max({binWidth, binHeight, part.maxX - part.minX,
                                                          part.maxY - part.minY});
    if (part.maxX - part.minX > binWidth + rounding)
        return {};
    if (part.maxY - part.minY > binHeight + rounding)
        return {};
    const double partWidth = std::min(part.maxX - part.minX, binWidth);
    const double partHeight = std::min(part.maxY - part.minY, binHeight);

    const double dx = b.points[0].x() - part.minX;
    const double dy = b.points[0].y() - part.minY;
    QPolygonF fit;
    fit.reserve(4);
    fit << QPointF(bin.minX + dx, bin.minY + dy)
        << QPointF(bin.maxX - partWidth + dx, bin.minY + dy)
        << QPointF(bin.maxX - partWidth + dx, bin.maxY - partHeight + dy)
        << QPointF(bin.minX + dx, bin.maxY - partHeight + dy);
    return {fit};
}
