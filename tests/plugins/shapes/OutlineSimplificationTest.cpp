// The simplified outline of one item at each level, placed in its job.
#include "OutlineSimplification.h"

#include "TestScene.h"
#include "ShapeTestItems.h"
#include "geometry/PolygonBasics.h"
#include "items/LayoutItem.h"
#include "scene/PrintJob.h"

#include <QGraphicsRectItem>

#include <gtest/gtest.h>

namespace {

class OutlineSimplificationTest : public ::testing::Test {
protected:
    testsupport::TestScene fixture;
};

} // namespace

TEST_F(OutlineSimplificationTest, LevelsOnAnEll)
{
    LayoutItem* ell = shapetests::makeEll(fixture, {100, 50});
    fixture.scene.addItem(ell);
    // The shape is a 30 by 30 box with a 20 by 20 corner missing, 900 - 400 = 500. The hull cuts
    // that corner diagonally and adds 200, giving 700 with one point less.
    const struct {
        int level;
        int points;
        double area;
    } rows[] = {
        {0, 6, 500.0},  // cleaned only: the concave corner stays
        {1, 5, 700.0},  // convex hull
        {2, 6, 500.0},  // one refinement pass puts the inner corner back
        {-1, 5, 700.0}, // acts like 1
    };
    for (const auto& row : rows) {
        const QPolygonF polygon = simplifyItemOutline{row.level}(ell);
        EXPECT_EQ(polygon.size(), row.points) << "level " << row.level;
        EXPECT_NEAR(signedArea(polygon), row.area, 1e-9) << "level " << row.level;
        EXPECT_EQ(polygon.boundingRect(), QRectF(100, 50, 30, 30)) << "level " << row.level;
    }
}

TEST_F(OutlineSimplificationTest, PlacedInTheCoordinatesOfTheItemsJob)
{
    PrintJob* job = fixture.scene.createJob(1, 0, -1);
    // If the job lay at the scene's origin, scene and job coordinates would agree and the test
    // could not tell them apart.
    ASSERT_GT(job->bedRect->pos().x(), 0.0);
    LayoutItem* ell = shapetests::makeEll(fixture, {100, 50});
    fixture.scene.addItem(ell);
    fixture.scene.moveItemToJob(ell, job->id);
    EXPECT_EQ(simplifyItemOutline{1}(ell).boundingRect(), QRectF(100, 50, 30, 30));
}

TEST_F(OutlineSimplificationTest, RotationIsNotApplied)
{
    LayoutItem* ell = shapetests::makeEll(fixture, {100, 50});
    fixture.scene.addItem(ell);
    shapetests::turn(ell, 90.0f);
    const QRectF bounds = simplifyItemOutline{0}(ell).boundingRect();
    // A quarter turn about the item's origin would put the left edge at 70. The width stays 30
    // either way, so it is the left edge that shows the rotation was left out.
    EXPECT_NEAR(bounds.left(), 100.0, 1e-9);
    EXPECT_NEAR(bounds.top(), 50.0, 1e-9);
    EXPECT_NEAR(bounds.width(), 30.0, 1e-9);
}
