// The region combination plug-in loaded from the algorithms folder: its
// descriptor and parameter holder, and runs on selected items.
#include "DebugMessageCapture.h"
#include "ShapePluginFixture.h"
#include "ShapeTestItems.h"
#include "algorithm/AlgorithmSignalBus.h"
#include "geometry/PolygonBasics.h"
#include "scene/PrintJob.h"

#include <QMetaEnum>
#include <QSignalSpy>

#include <cmath>

namespace {

// The numbers the tests pass as OpType. They have to agree with the plug-in's own UNION, SUBTRACT
// and INTERSECT, which the descriptor test below pins to 0, 1 and 2.
enum Operation { Union = 0, Subtract = 1, Intersect = 2 };

class RegionCombinerTest : public shapetests::ShapePluginTest {
protected:
    // load() uses fatal assertions, and googletest does not enter a test body after a fatal
    // failure in SetUp, so no test goes on with a library that failed to open.
    void SetUp() override { load(REGION_COMBINER_PLUGIN_PATH); }

    // The operation travels as a plain int instead of the holder object the descriptor carries,
    // which also lets a test pass numbers outside the enumeration. create() replaces only a
    // parameter whose name matches, so a misspelt name would silently leave the default union in
    // place.
    std::shared_ptr<Algorithm> combiner(int operation) { return create("OpType", QVariant(operation)); }
};

double leafArea(const LayoutItem* leaf)
{
    // The path is in the item's own coordinates, so position and rotation play no part. The sign
    // of signedArea depends on the winding; the absolute value makes outlines and holes
    // comparable.
    return std::abs(signedArea(leaf->path().toFillPolygon()));
}

} // namespace

// The default "OpType" follows the enum parameter holder pattern: a
// parentless CSGOperation whose Values enumeration has the three keys, and
// whose metatypes are registered by the first description.
TEST_F(RegionCombinerTest, OperationHolderFollowsTheEnumHolderPattern)
{
    const AlgorithmParameter& opType = plugin.descriptor.parameters.front();
    auto* holder = opType.value.value<QObject*>();
    ASSERT_NE(holder, nullptr);
    EXPECT_STREQ(holder->metaObject()->className(), "CSGOperation");
    EXPECT_EQ(holder->parent(), nullptr);
    const QMetaEnum values = holder->metaObject()->enumerator(holder->metaObject()->indexOfEnumerator("Values"));
    ASSERT_TRUE(values.isValid());
    EXPECT_EQ(values.keyToValue("UNION"), 0);
    EXPECT_EQ(values.keyToValue("SUBTRACT"), 1);
    EXPECT_EQ(values.keyToValue("INTERSECT"), 2);
    EXPECT_EQ(holder->property("value").toInt(), 0);
    EXPECT_NE(QMetaType::type("CSGOperation::Values"), QMetaType::UnknownType);
}

TEST_F(RegionCombinerTest, UnionOfDisjointItemsIsAGroupOfTwoRedItems)
{
    LayoutItem* a = selectedItem(QRectF(10, 10, 10, 10));
    LayoutItem* b = selectedItem(QRectF(50, 10, 10, 10));
    const auto algorithm = combiner(Union);
    // A spy records only what is emitted after it is constructed, so it has to exist before run().
    // Two operands then give exactly one report.
    QSignalSpy progress(algorithm->bus.get(), &AlgorithmSignalBus::progressChanged);
    ASSERT_TRUE(algorithm->run());
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(progress.front().front().toInt(), 50);

    // run() only records the result as a child command. The helper calls redo(), which makes the
    // item, and returns null unless there is exactly one child and it is a CreateCommand.
    LayoutItem* created = executeAndTakeCreated(*algorithm);
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->isGroup);
    const QList<LayoutItem*> leaves = created->leafItems();
    ASSERT_EQ(leaves.size(), 2);
    for (const LayoutItem* leaf : leaves) {
        EXPECT_EQ(leaf->pen().color(), QColor(255, 0, 0, 255));
        EXPECT_NEAR(leafArea(leaf), 100.0, 1e-3);
    }
    // The operands stay where they were; the union is a new item beside them.
    EXPECT_EQ(a->pos(), QPointF(10, 10));
    EXPECT_EQ(b->pos(), QPointF(50, 10));

    algorithm->undo();
    // The item is still read after undo(), so it has to outlive its removal from the scene.
    EXPECT_EQ(created->scene(), nullptr) << "undo takes the new item out again";
}

TEST_F(RegionCombinerTest, UnionOfOverlappingItemsIsOneRedLeaf)
{
    selectedItem(QRectF(10, 10, 10, 10));
    selectedItem(QRectF(15, 15, 10, 10));
    const auto algorithm = combiner(Union);
    ASSERT_TRUE(algorithm->run());
    LayoutItem* created = executeAndTakeCreated(*algorithm);
    ASSERT_NE(created, nullptr);
    EXPECT_FALSE(created->isGroup);
    // Two squares of 100 less their shared 5 x 5 corner: 200 - 25 = 175.
    EXPECT_NEAR(leafArea(created), 175.0, 1e-3);
    shapetests::expectRectNear(leafOutlinesInJob(created).front().boundingRect(), QRectF(10, 10, 15, 15));
}

TEST_F(RegionCombinerTest, SubtractionOfAnInnerItemGivesOutlineAndHole)
{
    selectedItem(QRectF(0, 0, 40, 40));
    selectedItem(QRectF(10, 10, 10, 10));
    const auto algorithm = combiner(Subtract);
    ASSERT_TRUE(algorithm->run());
    LayoutItem* created = executeAndTakeCreated(*algorithm);
    ASSERT_NE(created, nullptr);
    // The hole becomes a leaf of its own beside the outline. The areas checked below are therefore
    // those enclosed by each boundary, 1600 and 100, and not the 1500 that remain of the region.
    ASSERT_EQ(created->leafItems().size(), 2);
    QList<double> areas;
    for (const LayoutItem* leaf : created->leafItems())
        areas.append(leafArea(leaf));
    // Sorting frees the test from the order in which outline and hole are listed.
    std::sort(areas.begin(), areas.end());
    EXPECT_NEAR(areas[0], 100.0, 1e-3);
    EXPECT_NEAR(areas[1], 1600.0, 1e-3);
}

TEST_F(RegionCombinerTest, NothingIsAppendedWhenTheOperationLeavesNothing)
{
    selectedItem(QRectF(0, 0, 10, 10));
    selectedItem(QRectF(50, 50, 10, 10));
    const auto algorithm = combiner(Intersect);
    // The squares cover 0..10 and 50..60 on both axes and share nothing. An empty outcome counts
    // as a run that did nothing: false, and no command that undo would have to handle.
    EXPECT_FALSE(algorithm->run());
    EXPECT_TRUE(algorithm->children.isEmpty());
}

TEST_F(RegionCombinerTest, OperationOutsideTheEnumerationIsRefused)
{
    selectedItem(QRectF(0, 0, 10, 10));
    selectedItem(QRectF(5, 5, 10, 10));
    // 3 is the first number past Intersect, -1 the last before Union. The operands overlap, so
    // each valid operation would leave a region and only the number can be the cause of the
    // refusal.
    for (const int operation : {3, -1, 100}) {
        const auto algorithm = combiner(operation);
        EXPECT_FALSE(algorithm->run()) << operation;
        EXPECT_TRUE(algorithm->children.isEmpty()) << operation;
    }
}

TEST_F(RegionCombinerTest, FewerThanTwoItemsGiveNothingAndNoProgress)
{
    // The first pass runs with nothing selected, the second with a single item.
    for (int count = 0; count < 2; ++count) {
        if (count == 1)
            selectedItem(QRectF(0, 0, 10, 10));
        const auto algorithm = combiner(Union);
        QSignalSpy progress(algorithm->bus.get(), &AlgorithmSignalBus::progressChanged);
        EXPECT_FALSE(algorithm->run()) << count;
        EXPECT_TRUE(algorithm->children.isEmpty()) << count;
        EXPECT_TRUE(progress.isEmpty()) << count;
    }
}

TEST_F(RegionCombinerTest, RotatedOperandTakesPartAsItLies)
{
    // 20 x 10 at (50, 50) turned by 90 degrees covers x 40..50, y 50..70.
    LayoutItem* turned = selectedItem(QRectF(50, 50, 20, 10));
    shapetests::turn(turned, 90.0f);
    // Unturned, the first item would cover x 50..70 and miss this square at x 40..45. Getting a
    // result at all shows that the rotation was applied before intersecting.
    selectedItem(QRectF(40, 60, 5, 5));
    const auto algorithm = combiner(Intersect);
    ASSERT_TRUE(algorithm->run());
    LayoutItem* created = executeAndTakeCreated(*algorithm);
    ASSERT_NE(created, nullptr);
    shapetests::expectRectNear(leafOutlinesInJob(created).front().boundingRect(), QRectF(40, 60, 5, 5));
}

TEST_F(RegionCombinerTest, ResultLandsInTheOperandsJobAwayFromTheSceneOrigin)
{
    PrintJob* job = fixture.scene.createJob(1, 1, -1);
    LayoutItem* a = selectedItem(QRectF(10, 10, 10, 10));
    LayoutItem* b = selectedItem(QRectF(15, 10, 10, 10));
    fixture.scene.moveItemToJob(a, job->id);
    fixture.scene.moveItemToJob(b, job->id);
    // Job 0 has to stay current while the operands lie in another job. Otherwise a result placed
    // by the current job would pass the checks below as well.
    ASSERT_EQ(fixture.scene.currentJobId, 0);
    const auto algorithm = combiner(Union);
    ASSERT_TRUE(algorithm->run());
    LayoutItem* created = executeAndTakeCreated(*algorithm);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->jobArea, job->bedRect);
    EXPECT_EQ(fixture.scene.jobIdOfItem(created), job->id);
    shapetests::expectRectNear(leafOutlinesInJob(created).front().boundingRect(), QRectF(10, 10, 15, 10));

    algorithm->undo();
    EXPECT_EQ(created->scene(), nullptr);
    algorithm->redo();
    EXPECT_EQ(created->jobArea, job->bedRect) << "a redo puts it back into the same job";
}

TEST_F(RegionCombinerTest, CoordinatesClipperCannotHoldGiveOneDebugLine)
{
    LayoutItem* far = selectedItem(QRectF(0, 0, 10, 10));
    // 1e20 is above the largest 64-bit integer, about 9.2e18, so the position has no counterpart
    // among Clipper's integer coordinates.
    far->setPos(1e20, 0);
    selectedItem(QRectF(0, 0, 10, 10));
    const auto algorithm = combiner(Union);
    // The capture starts after the algorithm is created, so the single message counted below comes
    // from run().
    DebugMessageCapture capture;
    EXPECT_FALSE(algorithm->run());
    EXPECT_TRUE(algorithm->children.isEmpty());
    ASSERT_EQ(capture.messages().size(), 1) << capture.messages().join('\n').toStdString();
    EXPECT_TRUE(capture.messages().front().startsWith("Region combination failed"));
}
