// The fill of a packing summary's bins: the area the leaves' outlines
// enclose as drawn, whichever way they run, over their common bounding
// rectangle.
#include "PackingSummary.h"

#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QPolygonF rectangle(double x, double y, double w, double h)
{
    // The polygon is closed: five points, the last equal to the first.
    return QPolygonF(QRectF(x, y, w, h));
}

QPolygonF reversed(QPolygonF polygon)
{
    // The parameter is a copy, so the caller's polygon is untouched. A closed polygon stays closed
    // when reversed, as its two ends are equal.
    std::reverse(polygon.begin(), polygon.end());
    return polygon;
}

QList<QPolygonF> mirrored(const QList<QPolygonF>& subpaths)
{
    // Negating x also flips the direction in which each outline runs.
    QList<QPolygonF> result;
    for (const QPolygonF& subpath : subpaths)
        result.append(QTransform::fromScale(-1, 1).map(subpath));
    return result;
}

struct FillCase {
    const char* name;
    // One entry per leaf, each holding that leaf's subpaths.
    QList<QList<QPolygonF>> leaves;
    double percent;
};

TEST(PackingSummary, FillCountsWhatTheOutlinesEncloseAsDrawn)
{
    const QPolygonF square = rectangle(0, 0, 10, 10);
    const QList<QPolygonF> ring{square, reversed(rectangle(0, 0, 5, 5))};
    const FillCase cases[] = {
        {"counter-clockwise square", {{square}}, 100.0},
        {"clockwise square", {{reversed(square)}}, 100.0},
        {"mirrored square", {mirrored({square})}, 100.0},
        {"square with a hole", {ring}, 75.0},
        {"hole running the same way as the outline", {{square, rectangle(0, 0, 5, 5)}}, 75.0},
        {"mirrored square with a hole", {mirrored(ring)}, 75.0},
        {"two leaves apart", {{square}, {reversed(rectangle(30, 0, 10, 10))}}, 50.0},
        {"a leaf covering another's hole", {ring, {rectangle(0, 0, 5, 5)}}, 100.0},
        {"overlapping leaves count once", {{rectangle(0, 0, 10, 10)}, {rectangle(5, 0, 10, 10)}}, 100.0},
        {"a line", {{QPolygonF(QVector<QPointF>{QPointF(0, 0), QPointF(10, 0)})}}, 0.0},
        {"nothing", {}, 0.0},
    };
    // Two leaves apart enclose 200 of a 40 x 10 rectangle, hence 50%. The overlapping pair covers
    // 150 of 15 x 10, hence 100%. A line and an empty list have no area to divide by and must give
    // 0.
    for (const FillCase& c : cases)
        EXPECT_NEAR(host::fillPercent(c.leaves), c.percent, 1e-6) << c.name;
}

} // namespace
