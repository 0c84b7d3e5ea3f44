// Inner-fit rectangle of a part in a rectangular bin.
#include "RectInnerFitPolygon.h"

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
    // boundingBox reads points[0] without a test, so empty polygons must be turned away first.
    if (a.points.isEmpty() || b.points.isEmpty())
        return {};

    const Box bin = boundingBox(a.points);
    const Box part = boundingBox(b.points);
    const double partWidth = part.maxX - part.minX;
    const double partHeight = part.maxY - part.minY;
    // The comparison is strict and has no tolerance: an equal width passes and makes the left and
    // right edges of the result coincide.
    if (partWidth > bin.maxX - bin.minX)
        return {};
    if (partHeight > bin.maxY - bin.minY)
        return {};

    // The offset from the part's lowest corner to its first vertex turns box positions into vertex
    // positions. For a bin from (0, 0) to (100, 50), a 20 by 10 part and an offset of (5, 0), x
    // runs from 5 to 85 and y from 0 to 40.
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
