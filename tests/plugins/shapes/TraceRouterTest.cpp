// The tool-path preview plug-in loaded from the algorithms folder.
#include "ShapePluginFixture.h"
#include "ToolPathPreview.h"
#include "scene/PrintJob.h"

namespace {

class TraceRouterTest : public shapetests::ShapePluginTest {
protected:
    // Opens the plug-in anew for each test. A fatal failure in load() also keeps the test body
    // from running, so create() is not reached without a plug-in record.
    void SetUp() override { load(TRACE_ROUTER_PLUGIN_PATH); }

    // The created leaves' outlines in their job area and their pen colours.
    static QList<QColor> coloursOf(const LayoutItem* created)
    {
        QList<QColor> colours;
        for (const LayoutItem* leaf : created->leafItems())
            colours.append(leaf->pen().color());
        return colours;
    }
};

// Reads the raw path elements instead of a polygon, so a lone starting point is returned as well.
// They are mapped to the job area, which makes the expected values independent of where the bed
// lies in the scene.
QList<QPointF> pointsOf(const LayoutItem* leaf)
{
    QList<QPointF> points;
    const QPainterPath path = leaf->path();
    for (int i = 0; i < path.elementCount(); ++i)
        points.append(leaf->jobArea->mapFromItem(leaf, QPointF(path.elementAt(i).x, path.elementAt(i).y)));
    return points;
}

void expectPointsNear(const QList<QPointF>& actual, const QList<QPointF>& expected)
{
    // Protects the indexing below when the sizes differ. It leaves only this helper; the calling
    // test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x(), expected[i].x(), 0.05) << i;
        EXPECT_NEAR(actual[i].y(), expected[i].y(), 0.05) << i;
    }
}

} // namespace

// With an empty selection, run() returns false and records no child, so there is nothing to
// execute.
TEST_F(TraceRouterTest, NothingSelectedGivesNothing)
{
    const auto algorithm = create();
    EXPECT_FALSE(algorithm->run());
    EXPECT_TRUE(algorithm->children.isEmpty());
}

// The preview holds one leaf per stroke, in the order of movement: the travel from the bed's
// origin to the square's first corner, then the cut around it, which ends where it began.
TEST_F(TraceRouterTest, OneSquareIsATravelThenACut)
{
    selectedItem(QRectF(10, 20, 10, 10));
    const auto algorithm = create();
    ASSERT_TRUE(algorithm->run());
    LayoutItem* created = executeAndTakeCreated(*algorithm);
    ASSERT_NE(created, nullptr);
    const QList<LayoutItem*> leaves = created->leafItems();
    ASSERT_EQ(leaves.size(), 2);
    EXPECT_EQ(coloursOf(created), (QList<QColor>{travelColour(), cutColour()}));
    expectPointsNear(pointsOf(leaves[0]), {{0, 0}, {10, 20}});
    expectPointsNear(pointsOf(leaves[1]), {{10, 20}, {20, 20}, {20, 30}, {10, 30}, {10, 20}});
}

// Only the group is selected, yet both members are planned. Each gives a travel and a cut, hence
// four leaves with alternating colours.
TEST_F(TraceRouterTest, GroupIsPlannedThroughItsLeaves)
{
    LayoutItem* a = fixture.makeItem(QRectF(10, 10, 5, 5));
    LayoutItem* b = fixture.makeItem(QRectF(100, 100, 5, 5));
    LayoutItem* group = fixture.makeGroup({a, b});
    fixture.scene.addItem(group);
    group->setSelected(true);
    const auto algorithm = create();
    ASSERT_TRUE(algorithm->run());
    LayoutItem* created = executeAndTakeCreated(*algorithm);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(coloursOf(created), (QList<QColor>{travelColour(), cutColour(), travelColour(), cutColour()}));
}

// The result must belong to the job of the selected item, not to the one the item was first added
// to. Its points equal those of the same square in the first job, because they are relative to the
// bed.
TEST_F(TraceRouterTest, PreviewLandsInTheJobOfTheItems)
{
    PrintJob* job = fixture.scene.createJob(1, 1, -1);
    LayoutItem* item = selectedItem(QRectF(10, 20, 10, 10));
    fixture.scene.moveItemToJob(item, job->id);
    const auto algorithm = create();
    ASSERT_TRUE(algorithm->run());
    LayoutItem* created = executeAndTakeCreated(*algorithm);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->jobArea, job->bedRect);
    expectPointsNear(pointsOf(created->leafItems().front()), {{0, 0}, {10, 20}});
}

// run() still succeeds when nothing on the bed is left to cut. The result is then a single leaf in
// the travel colour instead of a group of strokes.
TEST_F(TraceRouterTest, ItemsOffTheBedLeaveTheOriginPoint)
{
    selectedItem(QRectF(700, 10, 10, 10));
    const auto algorithm = create();
    ASSERT_TRUE(algorithm->run());
    LayoutItem* created = executeAndTakeCreated(*algorithm);
    ASSERT_NE(created, nullptr);
    EXPECT_FALSE(created->isGroup);
    EXPECT_EQ(created->pen().color(), travelColour());
}
