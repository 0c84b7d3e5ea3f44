// Job and item registries, id counters, grid snap step and selection of the
// bed-view scene.
#include "scene/PrintViewScene.h"

#include "QtPrinters.h"
#include "TestScene.h"
#include "items/LayoutItem.h"
#include "scene/PrintJob.h"

#include <QGraphicsRectItem>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using testsupport::TestScene;

TEST(PrintViewScene, FixtureShowsJobZero)
{
    TestScene f;
    ASSERT_NE(f.scene.currentJob(), nullptr);
    EXPECT_EQ(f.scene.currentJobId, 0);
    EXPECT_EQ(f.scene.jobIds(), QList<int>{0});
    EXPECT_EQ(f.scene.bedSize(), QSize(610, 520));
    EXPECT_EQ(f.scene.sceneRect(), QRectF(0, 0, 610, 520));
}

TEST(PrintViewScene, JobIdCounter)
{
    TestScene f;
    // This counter holds the id that the next automatic job gets: 5 is handed out and it moves to
    // 6. The requested 9 lifts it to 10, so a later automatic id cannot collide with it.
    f.scene.nextJobId = 5;
    EXPECT_EQ(f.scene.createJob(1, 0, -1)->id, 5);
    EXPECT_EQ(f.scene.nextJobId.load(), 6);
    EXPECT_EQ(f.scene.createJob(2, 0, 9)->id, 9);
    EXPECT_EQ(f.scene.nextJobId.load(), 10);
    EXPECT_EQ(f.scene.createJob(3, 0, -1)->id, 10);
    EXPECT_EQ(f.scene.currentJobId, 0) << "creating a job does not make it current";
}

TEST(PrintViewScene, CreatingAnExistingIdReturnsThatJob)
{
    TestScene f;
    PrintJob* first = f.scene.createJob(1, 0, 4);
    EXPECT_EQ(f.scene.createJob(2, 0, 4), first);
    EXPECT_EQ(first->gridColumn, 1);
    // The second call ignored its cell: the job keeps column 1 and (2, 0) stays free.
    EXPECT_EQ(f.scene.jobIdAt(2, 0), -1);
    EXPECT_EQ(f.scene.jobs.size(), 2u);
}

TEST(PrintViewScene, ItemIdRule)
{
    TestScene f;
    f.scene.nextItemId = 7;
    struct Step {
        int requested;
        int id;
        int counter;
    };
    // The counter becomes the larger of itself and the request, plus one, and an automatic id is
    // that new value. From 7, -1 gives 8; 20 gives max(8, 20) + 1 = 21; 3 gives max(21, 3) + 1 =
    // 22. Unlike nextJobId, it does not hold the next id to hand out.
    for (const Step& step : {Step{-1, 8, 8}, Step{20, 20, 21}, Step{3, 3, 22}}) {
        SCOPED_TRACE(step.requested);
        EXPECT_EQ(f.scene.assignItemId(step.requested), step.id);
        EXPECT_EQ(f.scene.nextItemId, step.counter);
    }
}

TEST(PrintViewScene, IdCountersStopAtIntMax)
{
    constexpr int top = std::numeric_limits<int>::max();
    TestScene f;
    f.scene.nextItemId = top - 1;
    struct Step {
        int requested;
        int id;
        int counter;
    };
    // At INT_MAX the counter stays put, since one more would overflow a signed int. Automatic ids
    // then repeat: the first two steps both return INT_MAX.
    for (const Step& step : {Step{-1, top, top}, Step{-1, top, top}, Step{top, top, top}, Step{5, 5, top}}) {
        SCOPED_TRACE(step.requested);
        EXPECT_EQ(f.scene.assignItemId(step.requested), step.id);
        EXPECT_EQ(f.scene.nextItemId, step.counter);
    }

    f.scene.nextJobId = top - 1;
    EXPECT_EQ(f.scene.createJob(1, 0, -1)->id, top - 1);
    EXPECT_EQ(f.scene.nextJobId.load(), top);
    PrintJob* last = f.scene.createJob(2, 0, -1);
    EXPECT_EQ(last->id, top);
    EXPECT_EQ(f.scene.nextJobId.load(), top);
    // The counter still holds INT_MAX and a job of that id exists, so the rule for existing ids
    // applies and the requested cell is ignored.
    EXPECT_EQ(f.scene.createJob(3, 0, -1), last) << "no id is left: the job of INT_MAX again";
    EXPECT_EQ(f.scene.createJob(4, 0, top), last);
    EXPECT_EQ(f.scene.nextJobId.load(), top);
    EXPECT_EQ(f.scene.jobs.size(), 3u);
}

TEST(PrintViewScene, SnapStep)
{
    TestScene f;
    struct Case {
        double zoom;
        double step;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The step shrinks by factors of five as the zoom grows: 50, 10, 2, 0.4, with the first change
    // between zoom 2 and 2.5. Zero, negative, NaN and infinite zooms give 50, so the step stays
    // finite and above zero.
    for (const Case& c : {Case{1, 50}, Case{2, 50}, Case{2.5, 10}, Case{12, 2}, Case{100, 0.4}, Case{0, 50},
                          Case{-3, 50}, Case{nan, 50}, Case{inf, 50}}) {
        SCOPED_TRACE(c.zoom);
        f.scene.viewScale = {c.zoom, 1.0};
        EXPECT_DOUBLE_EQ(f.scene.snapStep(), c.step);
    }
}

TEST(PrintViewScene, JobIdAtHandsOutStableReferences)
{
    TestScene f;
    // A miss returns a reference to the shared noJobId. Callers should compare its value and not
    // write through it, or later misses would report the written number.
    EXPECT_EQ(&f.scene.jobIdAt(5, 5), &f.scene.noJobId);
    EXPECT_EQ(f.scene.jobIdAt(5, 5), -1);
    f.scene.createJob(1, 0, -1);
    int& cell = f.scene.jobIdAt(1, 0);
    EXPECT_EQ(cell, 1);
    // Adds 198 cells. The container has to keep its elements in place while it grows, as a
    // node-based map does; one that moves them would leave the reference dangling.
    for (int column = 2; column < 200; ++column)
        f.scene.createJob(column, 3, -1);
    EXPECT_EQ(&f.scene.jobIdAt(1, 0), &cell);
    EXPECT_EQ(cell, 1);
    EXPECT_EQ(f.scene.cellJobs.count({5, 5}), 0u) << "a lookup adds no entry";
}

TEST(PrintViewScene, IsCellOccupiedAroundTheCurrentJob)
{
    TestScene f;
    EXPECT_TRUE(f.scene.isCellOccupied(0, 0));
    EXPECT_FALSE(f.scene.isCellOccupied(1, 0));
    f.scene.createJob(1, 0, -1);
    EXPECT_TRUE(f.scene.isCellOccupied(1, 0));
    // Without a current job even the cell that job 0 holds counts as free.
    f.scene.currentJobId = -1;
    EXPECT_FALSE(f.scene.isCellOccupied(0, 0));
}

TEST(PrintViewScene, RemoveJobZeroDoesNothing)
{
    TestScene f;
    f.scene.createJob(1, 0, -1);
    f.scene.showJob(1);
    // Job 0 is the one shown when the current job is removed, so it has to stay. The ignored call
    // must not switch the scene to it either.
    f.scene.removeJob(0);
    EXPECT_EQ(f.scene.jobs.size(), 2u);
    EXPECT_EQ(f.scene.currentJobId, 1) << "job 0 was not shown";
}

TEST(PrintViewScene, RemoveJobShowsJobZeroAndFreesItsCell)
{
    TestScene f;
    f.scene.createJob(1, 0, -1);
    f.scene.showJob(1);
    f.scene.removeJob(1);
    EXPECT_EQ(f.scene.currentJobId, 0);
    EXPECT_EQ(f.scene.jobIdAt(1, 0), -1);
    EXPECT_EQ(f.scene.jobIds(), QList<int>{0});
    f.scene.removeJob(42); // no such job
    EXPECT_EQ(f.scene.jobIds(), QList<int>{0});
}

TEST(PrintViewScene, RemoveJobKeepsACellThatAnotherJobTookOver)
{
    TestScene f;
    f.scene.createJob(1, 0, 1);
    // Job 2 overwrites the record of the cell while job 1 still exists. removeJob(1) may therefore
    // clear the cell only if the record still names job 1.
    f.scene.createJob(1, 0, 2);
    ASSERT_EQ(f.scene.jobIdAt(1, 0), 2);
    f.scene.removeJob(1);
    EXPECT_EQ(f.scene.jobIdAt(1, 0), 2);
}

TEST(PrintViewScene, RemovedItemReturnsToItsFormerJob)
{
    TestScene f;
    f.scene.createJob(1, 0, -1);
    LayoutItem* item = f.makeItem(QRectF(10, 10, 20, 20));
    f.scene.moveItemToJob(item, 1);
    // Removal takes the item out of the job, so itemById() finds nothing, but the itemJobs record
    // stays. addItem() follows that record to job 1 although job 0 is current.
    f.scene.removeItem(item);
    EXPECT_EQ(item->scene(), nullptr);
    EXPECT_EQ(f.scene.itemById(item->id), nullptr);
    EXPECT_EQ(f.scene.jobIdOfItem(item), 1) << "the record stays";
    f.scene.addItem(item);
    EXPECT_EQ(f.scene.jobIdOfItem(item), 1);
    EXPECT_EQ(item->jobArea, f.scene.jobs.at(1)->bedRect);
    EXPECT_EQ(f.scene.itemById(item->id), item);
}

TEST(PrintViewScene, NewItemGoesIntoTheCurrentJob)
{
    TestScene f;
    f.scene.createJob(1, 0, -1);
    f.scene.showJob(1);
    LayoutItem* item = f.makeItem(QRectF(10, 10, 20, 20));
    f.scene.addItem(item);
    EXPECT_EQ(f.scene.jobIdOfItem(item), 1);
    EXPECT_EQ(item->parentItem(), f.scene.jobs.at(1)->bedRect);
    // The position is relative to the bed, which puts the item at (690, 10) in the scene.
    EXPECT_EQ(item->pos(), QPointF(10, 10));
}

TEST(PrintViewScene, MoveItemToJobKeepsTheOffsetAndRecordsTheWholeGroup)
{
    TestScene f;
    f.scene.createJob(1, 0, -1);
    LayoutItem* a = f.makeItem(QRectF(0, 0, 5, 5));
    LayoutItem* b = f.makeItem(QRectF(10, 0, 5, 5));
    LayoutItem* c = f.makeItem(QRectF(20, 0, 5, 5));
    LayoutItem* nested = f.makeGroup({b, c});
    LayoutItem* group = f.makeGroup({a, nested});
    group->setPos(30, 40);
    f.scene.addItem(group);
    const QList<PrintProperty> usesBefore = f.propertyModel.properties();
    f.scene.moveItemToJob(group, 1);
    const QList<PrintProperty> usesAfter = f.propertyModel.properties();
    ASSERT_EQ(usesAfter.size(), usesBefore.size()) << "the uses moved with the items";
    for (const PrintProperty& use : usesBefore) {
        // Matched by property and not by row number, because releasing and registering uses may
        // change the order of the rows.
        const int row = f.propertyModel.findProperty(use);
        ASSERT_NE(row, -1);
        EXPECT_EQ(usesAfter[row].useCount.load(), use.useCount.load());
    }
    // Here nested has a record as well, although a job's own registry leaves nested groups out.
    for (const LayoutItem* part : {group, a, nested, b, c}) {
        SCOPED_TRACE(part->id);
        EXPECT_EQ(f.scene.itemJobs.at(part->id), 1);
    }
    EXPECT_EQ(group->scenePos(), QPointF(680 + 30, 40));
    EXPECT_EQ(f.scene.jobs.at(0)->items.size(), 0);
}

TEST(PrintViewScene, MoveToAMissingJobChangesNothing)
{
    TestScene f;
    LayoutItem* item = f.makeItem(QRectF(0, 0, 5, 5));
    f.scene.addItem(item);
    f.scene.moveItemToJob(item, 7);
    EXPECT_EQ(f.scene.jobIdOfItem(item), 0);
    EXPECT_EQ(item->jobArea, f.scene.currentJob()->bedRect);
}

TEST(PrintViewScene, LookupsOfAnUnplacedIdAddNoEntry)
{
    TestScene f;
    LayoutItem* item = f.makeItem(QRectF(0, 0, 5, 5));
    // The answer 0 also stands for an item without a record, so it does not prove that the item is
    // in job 0. itemById() tells the two cases apart.
    EXPECT_EQ(f.scene.jobIdOfItem(item), 0);
    EXPECT_EQ(f.scene.itemById(item->id), nullptr);
    EXPECT_TRUE(f.scene.itemJobs.empty());
    delete item;
}

TEST(PrintViewScene, ItemsOfARemovedJobAreInNoJob)
{
    TestScene f;
    f.scene.createJob(1, 0, -1);
    LayoutItem* kept = f.makeItem(QRectF(0, 0, 5, 5));
    f.scene.moveItemToJob(kept, 1);
    // Has to come before removeJob(), which destroys the items a job still holds. The item
    // survives with a record that names job 1, which is then gone.
    f.scene.removeItem(kept);
    f.scene.removeJob(1);
    const std::size_t jobs = f.scene.jobs.size();
    const std::size_t records = f.scene.itemJobs.size();

    EXPECT_EQ(f.scene.itemById(kept->id), nullptr);
    EXPECT_EQ(f.scene.jobIdOfItem(kept), 1);
    // Following the stale record must not create an entry for job 1 in either map.
    f.scene.removeItem(kept);
    EXPECT_EQ(f.scene.jobs.size(), jobs);
    EXPECT_EQ(f.scene.itemJobs.size(), records);

    // The item goes into the current job, 0, and its record is rewritten.
    f.scene.addItem(kept);
    EXPECT_EQ(f.scene.jobIdOfItem(kept), 0) << "a missing job counts as none";
    EXPECT_EQ(kept->jobArea, f.scene.jobs.at(0)->bedRect);
    EXPECT_EQ(f.scene.itemById(kept->id), kept);
}

TEST(PrintViewScene, SelectedLayoutItemsInIdOrderWithoutOtherItems)
{
    TestScene f;
    QList<LayoutItem*> items;
    for (const int id : {30, 10, 20}) {
        items.append(f.makeItem(QRectF(id, 0, 5, 5), Qt::black, 1.0f, id));
        f.scene.addItem(items.last());
    }
    // This child and the bed are selected in the scene but are no LayoutItems, so the result has
    // to leave them out. The flag comes first because Qt does not select an item that is not
    // selectable.
    auto* pixmapChild = new QGraphicsRectItem(0, 0, 1, 1, items[0]);
    pixmapChild->setFlag(QGraphicsItem::ItemIsSelectable, true);
    pixmapChild->setSelected(true);
    QGraphicsRectItem* bed = f.scene.currentJob()->bedRect;
    bed->setFlag(QGraphicsItem::ItemIsSelectable, true);
    bed->setSelected(true);

    f.scene.selectItems({});
    EXPECT_TRUE(f.scene.selectedLayoutItems().isEmpty());
    // Selects ids 20 and 30, then 10. The second call adds to the selection, and the result is
    // sorted by id, not by order of selection or insertion.
    f.scene.selectItems({items[2], items[0]});
    f.scene.selectItems({items[1]});
    const QList<LayoutItem*> selected = f.scene.selectedLayoutItems();
    ASSERT_EQ(selected.size(), 3);
    EXPECT_EQ(selected[0]->id, 10);
    EXPECT_EQ(selected[1]->id, 20);
    EXPECT_EQ(selected[2]->id, 30);
}

TEST(PrintViewScene, IsAQObjectBehindTheItemsScenePointer)
{
    TestScene f;
    LayoutItem* item = f.makeItem(QRectF(0, 0, 5, 5));
    f.scene.addItem(item);
    // The cast goes by Qt's meta objects, so it depends on Q_OBJECT in PrintViewScene.
    EXPECT_EQ(qobject_cast<PrintViewScene*>(item->scene()), &f.scene);
}

} // namespace
