// Placing an item's bitmap onto its outline: the corners of the image must
// land on the outline's corners, with the signed angle of the first edge;
// degenerate outlines fall back to their bounding rectangle.
#include "items/ImageFitting.h"

#include "QtPrinters.h"

#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Outlines = std::vector<std::vector<QPointF>>;

// On the 8 x 6 outline this size gives a scale of 8 / 16 = 6 / 12 = 0.5 on both axes, which a
// double holds exactly, so the upright tests can compare without a tolerance.
const QSizeF kImagePx(16, 12);

// The 8 x 6 outline with a collinear point on its first edge.
std::vector<QPointF> rectangleWithMidpoint()
{
    // The ring is closed by repeating its first point. A fit that took the second point for the
    // corner would see an edge of 4 and scale by 4 / 16 = 0.25, so the fit has to follow the
    // straight run on to (8, 0).
    return {{0, 0}, {4, 0}, {8, 0}, {8, 6}, {0, 6}, {0, 0}};
}

// Takes the points by value, so the caller's outline stays as it was. The turn is about the
// origin, which keeps a first point at (0, 0) in place.
std::vector<QPointF> turned(std::vector<QPointF> points, double degrees)
{
    const QTransform turn = QTransform().rotate(degrees);
    for (QPointF& p : points)
        p = turn.map(p);
    return points;
}

QTransform placementTransform(const ImagePlacement& placement)
{
    // QTransform applies the left factor first: scale, then turn, then move. With the uneven 3 x
    // 10 case, image corner (16, 0) scales by 3 / 16 to (3, 0), turns by 90 degrees to (0, 3) and
    // moves by (10, 0) to (10, 3). Turning before an uneven scale would shear the image.
    return QTransform::fromScale(placement.scale.x(), placement.scale.y()) *
           QTransform().rotate(double(placement.rotationDegrees)) *
           QTransform::fromTranslate(placement.position.x(), placement.position.y());
}

void expectNear(const QPointF& actual, const QPointF& expected, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-5) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-5) << what;
}

// Three corners fix an affine map, so the fourth needs no field of its own. A mirrored image would
// show up as the top-right and bottom-left corners changing places.
struct CornerCase {
    std::string name;
    std::vector<QPointF> outline;
    float rotationDegrees;
    // Where the image's top-left, top-right and bottom-left corners belong.
    QPointF topLeft, topRight, bottomLeft;
};

class ImageFittingCorners : public ::testing::TestWithParam<CornerCase> {};

TEST_P(ImageFittingCorners, PutsTheImageCornersOnTheOutlineCorners)
{
    const CornerCase& row = GetParam();
    // The inner braces wrap the one outline into the list of outlines that the fit takes.
    const ImagePlacement placement = fitImageToOutline({row.outline}, kImagePx);
    EXPECT_NEAR(placement.rotationDegrees, row.rotationDegrees, 1e-4);
    const QTransform t = placementTransform(placement);
    expectNear(t.map(QPointF(0, 0)), row.topLeft, "top-left");
    expectNear(t.map(QPointF(kImagePx.width(), 0)), row.topRight, "top-right");
    expectNear(t.map(QPointF(0, kImagePx.height())), row.bottomLeft, "bottom-left");
}

// These give the expected corners of the turned cases. They turn the same way as turned() does, so
// a case's outline and its expected corners share one sign convention.
const QTransform kPlus30 = QTransform().rotate(30);
const QTransform kMinus30 = QTransform().rotate(-30);
const QTransform kPlus90 = QTransform().rotate(90);

// The name of each row becomes part of the test name, so names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Outlines, ImageFittingCorners,
    ::testing::Values(
        CornerCase{"Upright", rectangleWithMidpoint(), 0.0f, {0, 0}, {8, 0}, {0, 6}},
        CornerCase{"TurnedPlus30", turned(rectangleWithMidpoint(), 30), 30.0f, {0, 0}, kPlus30.map(QPointF(8, 0)),
                   kPlus30.map(QPointF(0, 6))},
        CornerCase{"TurnedMinus30", turned(rectangleWithMidpoint(), -30), -30.0f, {0, 0},
                   kMinus30.map(QPointF(8, 0)), kMinus30.map(QPointF(0, 6))},
        CornerCase{"Turned90", turned(rectangleWithMidpoint(), 90), 90.0f, {0, 0}, kPlus90.map(QPointF(8, 0)),
                   kPlus90.map(QPointF(0, 6))},
        // Given the other way round, the outline is read from the same first
        // point in its positive orientation: the image is neither mirrored
        // nor turned.
        CornerCase{"GivenTheOtherWayRound", {{0, 0}, {0, 6}, {8, 6}, {8, 0}, {0, 0}}, 0.0f, {0, 0}, {8, 0}, {0, 6}},
        CornerCase{"OpenAndGivenTheOtherWayRound", {{0, 0}, {0, 6}, {8, 6}, {8, 0}}, 0.0f, {0, 0}, {8, 0}, {0, 6}},
        // A 3 x 10 image area for a 16 x 12 image: scaled unevenly, then
        // turned with the first edge.
        CornerCase{"UnevenFromTheTopRightCorner", {{10, 0}, {10, 3}, {0, 3}, {0, 0}, {10, 0}}, 90.0f, {10, 0},
                   {10, 3}, {0, 0}},
        CornerCase{"UnevenFromTheTopRightCornerTheOtherWayRound", {{10, 0}, {0, 0}, {0, 3}, {10, 3}, {10, 0}}, 90.0f,
                   {10, 0}, {10, 3}, {0, 0}},
        CornerCase{"CollinearPointOnTheLastEdge", {{0, 0}, {8, 0}, {8, 6}, {0, 6}, {0, 3}, {0, 0}}, 0.0f, {0, 0},
                   {8, 0}, {0, 6}},
        CornerCase{"OffsetStart", {{2, 1}, {10, 1}, {10, 7}, {2, 7}, {2, 1}}, 0.0f, {2, 1}, {10, 1}, {2, 7}}),
    [](const ::testing::TestParamInfo<CornerCase>& info) { return info.param.name; });

TEST(ImageFitting, UprightOutlineScalesTheImageToItsEdges)
{
    // The midpoint must not shorten the edge here either: the scale comes from the full 8 and 6,
    // not from 4.
    const ImagePlacement placement = fitImageToOutline({rectangleWithMidpoint()}, kImagePx);
    EXPECT_EQ(placement.position, QPointF(0, 0));
    EXPECT_EQ(placement.rotationDegrees, 0.0f);
    EXPECT_DOUBLE_EQ(placement.scale.x(), 0.5);
    EXPECT_DOUBLE_EQ(placement.scale.y(), 0.5);
}

// The order in which an outline's points are given does not move the
// image: reversing a polyline from its first point gives the same placement.
TEST(ImageFitting, ReversedPointOrderGivesTheSamePlacement)
{
    // Each row must be a closed outline, because the reversal below relies on the last point
    // repeating the first. The third row starts at the inner corner (4, 4) of an L, where the
    // interior angle is 270 degrees.
    const struct {
        const char* name;
        std::vector<QPointF> outline;
    } rows[] = {
        {"rectangle", rectangleWithMidpoint()},
        {"turned_rectangle", turned({{0, 0}, {10, 0}, {10, 3}, {0, 3}, {0, 0}}, 37)},
        {"reflex_first_corner", {{4, 4}, {4, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 4}, {4, 4}}},
        {"offset_triangle", {{2, 1}, {12, 3}, {5, 9}, {2, 1}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The first point stays in front and the rest follows backwards. The + 1 skips the closing
        // point, already placed as the first: A B C A becomes A C B A.
        std::vector<QPointF> reversed{row.outline.front()};
        reversed.insert(reversed.end(), row.outline.rbegin() + 1, row.outline.rend());
        const ImagePlacement forward = fitImageToOutline({row.outline}, kImagePx);
        const ImagePlacement backward = fitImageToOutline({reversed}, kImagePx);
        // The corners are compared instead of the fields, so two angles that differ by a full turn
        // would still count as the same placement.
        const QTransform f = placementTransform(forward);
        const QTransform b = placementTransform(backward);
        for (const QPointF corner : {QPointF(0, 0), QPointF(16, 0), QPointF(0, 12), QPointF(16, 12)})
            expectNear(b.map(corner), f.map(corner), "image corner");
    }
}

// The position is the top-left corner of the bounds over all points of all the polylines, and the
// scale is those bounds divided by the image size.
struct FallbackCase {
    std::string name;
    Outlines outlines;
    QPointF position;
    QPointF scale;
};

class ImageFittingFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(ImageFittingFallback, UsesTheBoundingRectangleAndNeverAZeroScale)
{
    const FallbackCase& row = GetParam();
    const ImagePlacement placement = fitImageToOutline(row.outlines, kImagePx);
    // Exact comparison works because the fallback does not turn the image and the position is a
    // corner of the bounds, taken without trigonometry.
    EXPECT_EQ(placement.rotationDegrees, 0.0f);
    EXPECT_EQ(placement.position, row.position);
    EXPECT_DOUBLE_EQ(placement.scale.x(), row.scale.x());
    EXPECT_DOUBLE_EQ(placement.scale.y(), row.scale.y());
    // These two checks also guard the table itself: a row that expected a zero y scale or an
    // infinite one would match above but fail here.
    EXPECT_NE(placement.scale.y(), 0.0);
    EXPECT_TRUE(std::isfinite(placement.scale.x()) && std::isfinite(placement.scale.y()));
}

// A flat outline must not flatten the image: the horizontal line gives 8 / 16 = 0.5 for x, and y
// gets 0.5 too instead of 0 / 12. A repeated first point makes the first edge zero long, so even a
// proper rectangle falls back. In the last row the bounds run from (-4, 0) to (12, 10), hence 16 /
// 16 and 10 / 12.
INSTANTIATE_TEST_SUITE_P(
    Outlines, ImageFittingFallback,
    ::testing::Values(
        FallbackCase{"NoPolyline", {}, {0, 0}, {1, 1}},
        FallbackCase{"EmptyPolyline", {{}}, {0, 0}, {1, 1}},
        FallbackCase{"SinglePoint", {{{3, 4}}}, {3, 4}, {1, 1}},
        FallbackCase{"TwoPoints", {{{1, 1}, {9, 7}}}, {1, 1}, {0.5, 0.5}},
        FallbackCase{"AllOnOneHorizontalLine", {{{0, 0}, {4, 0}, {8, 0}}}, {0, 0}, {0.5, 0.5}},
        FallbackCase{"AllOnOneVerticalLine", {{{2, 0}, {2, 6}, {2, 12}}}, {2, 0}, {1, 1}},
        FallbackCase{"ThereAndBack", {{{0, 0}, {8, 0}, {0, 0}}}, {0, 0}, {0.5, 0.5}},
        // Open, with one corner: the two walks end at the same point.
        FallbackCase{"OpenCorner", {{{0, 0}, {8, 0}, {8, 6}}}, {0, 0}, {0.5, 0.5}},
        FallbackCase{"RepeatedFirstPoint", {{{0, 0}, {0, 0}, {8, 0}, {8, 6}, {0, 6}, {0, 0}}}, {0, 0}, {0.5, 0.5}},
        FallbackCase{"BoundsOfEveryPolyline", {{{0, 0}, {4, 0}}, {{-4, 2}, {12, 10}}}, {-4, 0}, {1, 10.0 / 12.0}}),
    [](const ::testing::TestParamInfo<FallbackCase>& info) { return info.param.name; });

} // namespace
