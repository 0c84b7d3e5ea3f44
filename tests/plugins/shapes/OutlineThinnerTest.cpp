// The outline simplification plug-in loaded from the algorithms folder.
#include "ShapePluginFixture.h"
#include "ShapeTestItems.h"
#include "algorithm/AlgorithmSignalBus.h"
#include "geometry/PolygonBasics.h"
#include "scene/PrintJob.h"

#include <QSignalSpy>

#include <cmath>

namespace {

// Runs the simplification through the loaded plug-in and looks at the item it creates. Each test
// selects items, creates an algorithm, lets run record the commands and then executes them to get
// the created item, whose leaf outlines are compared in job coordinates. The selection at the time
// of run is the input.
class OutlineThinnerTest : public shapetests::ShapePluginTest {
protected:
    void SetUp() override { load(OUTLINE_THINNER_PLUGIN_PATH); }

    LayoutItem* selectedEll(QPointF position)
    {
        LayoutItem* ell = shapetests::makeEll(fixture, position);
        fixture.scene.addItem(ell);
        ell->setSelected(true);
        return ell;
    }
};

} // namespace

// An empty selection makes run return false, so the caller can tell it from a run that recorded
// something.
TEST_F(OutlineThinnerTest, NothingSelectedGivesNothing)
{
    const auto algorithm = create();
    EXPECT_FALSE(algorithm->run());
    EXPECT_TRUE(algorithm->children.isEmpty());
}

TEST_F(OutlineThinnerTest, LevelsOnAnEll)
{
    selectedEll({100, 50});
    const struct {
        int level;
        double area;
    } rows[] = {{0, 500.0}, {1, 700.0}, {2, 500.0}, {-1, 700.0}};
    for (const auto& row : rows) {
        const auto algorithm = create("Level", QVariant(row.level));
        // The spy has to listen before run starts, or progress signals sent during it would be
        // missed.
        QSignalSpy progress(algorithm->bus.get(), &AlgorithmSignalBus::progressChanged);
        ASSERT_TRUE(algorithm->run()) << row.level;
        LayoutItem* created = executeAndTakeCreated(*algorithm);
        ASSERT_NE(created, nullptr) << row.level;
        EXPECT_FALSE(created->isGroup);
        EXPECT_EQ(created->pen().color(), QColor(255, 0, 0, 255));
        const QPolygonF outline = leafOutlinesInJob(created).front();
        // Only the size of the area is compared here, so the direction of the created outline does
        // not matter.
        EXPECT_NEAR(std::abs(signedArea(outline)), row.area, 1e-6) << "level " << row.level;
        shapetests::expectRectNear(outline.boundingRect(), QRectF(100, 50, 30, 30));
        EXPECT_TRUE(progress.isEmpty());
        // Undoing keeps one level's result out of the scene in which the next level runs.
        algorithm->undo();
    }
}

// Several results are put into one group, while the single result in LevelsOnAnEll is a plain
// item. The three boxes differ in place, so a changed order would show.
TEST_F(OutlineThinnerTest, EverySelectedItemGivesOneChildInSelectionOrder)
{
    selectedItem(QRectF(10, 10, 10, 10));
    selectedEll({100, 50});
    selectedItem(QRectF(200, 10, 20, 5));
    const auto algorithm = create();
    ASSERT_TRUE(algorithm->run());
    LayoutItem* created = executeAndTakeCreated(*algorithm);
    ASSERT_NE(created, nullptr);
    ASSERT_TRUE(created->isGroup);
    const QList<QPolygonF> outlines = leafOutlinesInJob(created);
    ASSERT_EQ(outlines.size(), 3);
    shapetests::expectRectNear(outlines[0].boundingRect(), QRectF(10, 10, 10, 10));
    shapetests::expectRectNear(outlines[1].boundingRect(), QRectF(100, 50, 30, 30));
    shapetests::expectRectNear(outlines[2].boundingRect(), QRectF(200, 10, 20, 5));
}

TEST_F(OutlineThinnerTest, ResultLandsInTheItemsJobAwayFromTheSceneOrigin)
{
    PrintJob* job = fixture.scene.createJob(1, 0, -1);
    LayoutItem* ell = selectedEll({100, 50});
    fixture.scene.moveItemToJob(ell, job->id);
    // The current job is a different one from the item's, so the result can reach the right bed
    // only by following the item.
    ASSERT_EQ(fixture.scene.currentJobId, 0);
    const auto algorithm = create();
    ASSERT_TRUE(algorithm->run());
    LayoutItem* created = executeAndTakeCreated(*algorithm);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->jobArea, job->bedRect);
    shapetests::expectRectNear(leafOutlinesInJob(created).front().boundingRect(), QRectF(100, 50, 30, 30));
}
