// The job area: caption and grid placement, the item registry with its
// property uses, clearing, and hover and press on the bed.
#include "scene/PrintJob.h"

#include "QtPrinters.h"
#include "TestScene.h"
#include "items/LayoutItem.h"
#include "scene/PrintViewScene.h"

#include <QGraphicsRectItem>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace {

using testsupport::TestScene;

// Use counts of the property model's rows, by display text.
std::map<QString, int> useCounts(const PrintPropertyModel& model)
{
    std::map<QString, int> counts;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString text = model.data(model.index(row, 0), Qt::DisplayRole).toString();
        // Rows of equal text are summed, so a duplicate row shows up as a count that is too high.
        // A row left behind with zero uses still gets a key.
        counts[text] += model.propertyAt(row).useCount.load();
    }
    return counts;
}

QString idText(const LayoutItem* item)
{
    return QStringLiteral("ID ") + QString::number(item->id);
}

TEST(PrintJob, CaptionCellAndBed)
{
    TestScene f;
    PrintJob job(7, &f.scene, &f.commandProcessor, &f.settingsHub, nullptr, f.scene.device);
    EXPECT_EQ(job.name(), QString("Job 7"));
    EXPECT_EQ(job.gridColumn, 0);
    EXPECT_EQ(job.gridRow, 0);
    ASSERT_NE(job.bedRect, nullptr);
    EXPECT_EQ(job.bedRect->scene(), &f.scene);
    EXPECT_EQ(job.bedRect->rect(), QRectF(0, 0, 610, 520));
    EXPECT_EQ(job.bedPos(), QPointF(0, 0));
    EXPECT_EQ(job.bedRect->brush().color(), QColor(240, 240, 240));
    EXPECT_TRUE(job.bedRect->pen().isCosmetic());
    EXPECT_TRUE(job.bedRect->flags().testFlag(QGraphicsItem::ItemClipsChildrenToShape));
    job.setGridPosition(2, 1);
    // Column 2 gives x = 2 * 680 = 1360 and row 1 gives y = 590: setGridPosition() moves the bed
    // as well as storing the cell.
    EXPECT_EQ(job.bedPos(), QPointF(1360, 590));
    EXPECT_EQ(job.gridColumn, 2);
    EXPECT_EQ(job.gridRow, 1);
}

// Builds a group of the leaf a and a nested group of b and c, without adding it to a job. A test
// that never places the group, or takes it out again, has to delete it; a job destroys what it
// still holds.
class JobRegistry : public ::testing::Test {
protected:
    JobRegistry()
    {
        a = f.makeItem(QRectF(0, 0, 5, 5), QColor(255, 0, 0));
        b = f.makeItem(QRectF(10, 0, 5, 5), QColor(0, 255, 0));
        c = f.makeItem(QRectF(20, 0, 5, 5), QColor(0, 0, 255));
        nested = f.makeGroup({b, c});
        group = f.makeGroup({a, nested});
        job = f.scene.currentJob();
    }

    TestScene f;
    LayoutItem* a;
    LayoutItem* b;
    LayoutItem* c;
    LayoutItem* nested;
    LayoutItem* group;
    PrintJob* job;
};

TEST_F(JobRegistry, NestedGroupRegistersItselfItsLeavesAndEveryUse)
{
    job->addItem(group);
    EXPECT_EQ(job->items.keys(), (QList<int>{a->id, b->id, c->id, group->id}));
    EXPECT_EQ(job->item(nested->id), nullptr) << "nested groups are not entered";
    EXPECT_EQ(group->parentItem(), job->bedRect);
    for (const LayoutItem* part : {group, a, nested, b, c})
        EXPECT_EQ(part->jobArea, job->bedRect);
    // The nested group has no registry key but still counts a use of its id. The three leaves
    // share one width row, and a group contributes nothing but its id.
    const std::map<QString, int> expected = {
        {"Color #ff0000", 1}, {"Color #00ff00", 1}, {"Color #0000ff", 1}, {"Width 1", 3},
        {idText(group), 1},   {idText(a), 1},       {idText(nested), 1},  {idText(b), 1}, {idText(c), 1},
    };
    EXPECT_EQ(useCounts(f.propertyModel), expected);

    job->addItem(group);
    EXPECT_EQ(useCounts(f.propertyModel), expected) << "a second addition registers nothing";
}

TEST_F(JobRegistry, RemovingReleasesEverythingAndKeepsTheItems)
{
    job->addItem(group);
    // Removal hands the group back to the caller: it leaves the scene and its parts lose their
    // jobArea, but the members stay its children. A property row disappears with its last use.
    job->removeItem(group);
    EXPECT_TRUE(job->items.isEmpty());
    EXPECT_EQ(f.propertyModel.rowCount(), 0);
    EXPECT_EQ(group->scene(), nullptr);
    EXPECT_EQ(group->parentItem(), nullptr);
    for (const LayoutItem* part : {group, a, nested, b, c})
        EXPECT_EQ(part->jobArea, nullptr);
    EXPECT_EQ(a->parentItem(), group) << "the group keeps its members";

    // A second removal finds nothing to release and must not fail.
    job->removeItem(group);
    EXPECT_EQ(f.propertyModel.rowCount(), 0);
    delete group;
}

TEST_F(JobRegistry, RemovingAnItemReleasesNoUsesOfAnotherItem)
{
    // The twin has the colour and width of a. If removeItem() released the uses of an item the job
    // does not hold, the red count would fall from 1 to 0.
    LayoutItem* twin = f.makeItem(QRectF(0, 0, 5, 5), QColor(255, 0, 0));
    job->addItem(twin);
    job->removeItem(group); // never added
    EXPECT_EQ(useCounts(f.propertyModel).at("Color #ff0000"), 1);
    delete group;
}

TEST_F(JobRegistry, LookupOfAnUnknownIdAddsNoKey)
{
    job->addItem(group);
    // A lookup that inserted a default entry for 999 would turn the four keys (a, b, c and group)
    // into five.
    EXPECT_EQ(job->item(999), nullptr);
    EXPECT_EQ(job->items.size(), 4);
}

TEST_F(JobRegistry, ClearDestroysEveryItemOnce)
{
    LayoutItem* first = f.makeItem(QRectF(0, 0, 5, 5), Qt::black, 1.0f, 50);
    LayoutItem* second = f.makeItem(QRectF(10, 0, 5, 5), Qt::black, 1.0f, 51);
    // A group that asked for an id below its members' ids.
    LayoutItem* smallIdGroup = f.makeGroup({first, second}, 40);
    job->addItem(group);
    job->addItem(smallIdGroup);
    int destroyed = 0;
    // The watcher is a QObject member of the item, so its destroyed signal marks the destruction
    // of the item itself.
    for (LayoutItem* item : {a, b, c, nested, group, first, second, smallIdGroup})
        QObject::connect(&item->previewWatcher, &QObject::destroyed, [&destroyed] { ++destroyed; });

    // In id order group comes after its leaves, but smallIdGroup (40) before its members 50 and
    // 51. Deleting entry by entry would therefore meet members that went with their parent. The
    // expected 8 includes nested, which has no key and goes as a child of group.
    job->clear();
    EXPECT_EQ(destroyed, 8);
    EXPECT_TRUE(job->items.isEmpty());
    EXPECT_EQ(job->bedRect, nullptr);
    EXPECT_EQ(job->eventFilter, nullptr);
    EXPECT_EQ(f.propertyModel.rowCount(), 0);
}

TEST_F(JobRegistry, RemoveJobDestroysItsItems)
{
    f.scene.createJob(1, 0, -1);
    f.scene.moveItemToJob(group, 1);
    int destroyed = 0;
    QObject::connect(&group->previewWatcher, &QObject::destroyed, [&destroyed] { ++destroyed; });
    // Job 0 is empty here, so a property row that remains could only come from uses the removed
    // job failed to release.
    f.scene.removeJob(1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(f.propertyModel.rowCount(), 0);
}

TEST_F(JobRegistry, AnItemOfNanPenWidthLeavesNoRowBehind)
{
    // NaN is unequal to itself, so a plain comparison of widths would not find the row on release.
    // Three cycles would then leave three rows.
    LayoutItem* item = f.makeItem(QRectF(40, 0, 5, 5), Qt::black, std::numeric_limits<float>::quiet_NaN());
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        job->addItem(item);
        EXPECT_EQ(useCounts(f.propertyModel)["Width nan"], 1);
        job->removeItem(item);
        EXPECT_EQ(f.propertyModel.rowCount(), 0);
    }
    delete item;
    delete group;
}

// A plain delete, without removeItem() first, has to take the item out of its job's registry and
// release its uses.
TEST_F(JobRegistry, AnItemDeletedInAJobLeavesIt)
{
    f.scene.createJob(1, 0, 1);
    f.scene.moveItemToJob(group, 1);
    PrintJob* target = f.scene.jobs.at(1).get();
    LayoutItem* single = f.makeItem(QRectF(40, 0, 5, 5), QColor(9, 9, 9), 2.0f);
    f.scene.moveItemToJob(single, 1);
    // The ids are read first because the pointers dangle after the deletes.
    const int groupId = group->id;
    const int singleId = single->id;
    const int nestedId = nested->id;

    delete single;
    EXPECT_EQ(target->item(singleId), nullptr);
    EXPECT_EQ(useCounts(f.propertyModel).count("Color #090909"), 0u);
    EXPECT_EQ(useCounts(f.propertyModel).count("Width 2"), 0u);

    delete nested; // a group inside a group: it and its two leaves leave
    EXPECT_EQ(target->item(nestedId), nullptr);
    EXPECT_EQ(target->items.size(), 2) << "the outer group and its remaining leaf";
    // The leaves b and c went with nested, so a is the one user of width 1 left.
    EXPECT_EQ(useCounts(f.propertyModel)["Width 1"], 1);

    delete group;
    EXPECT_EQ(target->item(groupId), nullptr);
    EXPECT_TRUE(target->items.isEmpty());
    EXPECT_EQ(f.propertyModel.rowCount(), 0);
    f.scene.removeJob(1);
    EXPECT_EQ(f.scene.jobs.count(1), 0u);
}

TEST_F(JobRegistry, RemoveJobAfterDeletingAnItemInItDestroysTheRest)
{
    f.scene.createJob(1, 0, 1);
    LayoutItem* kept = f.makeItem(QRectF(40, 0, 5, 5));
    LayoutItem* deleted = f.makeItem(QRectF(50, 0, 5, 5));
    f.scene.moveItemToJob(kept, 1);
    f.scene.moveItemToJob(deleted, 1);
    int destroyed = 0;
    QObject::connect(&kept->previewWatcher, &QObject::destroyed, [&destroyed] { ++destroyed; });
    // An entry left for this item would make removeJob() destroy it a second time.
    delete deleted;
    f.scene.removeJob(1);
    EXPECT_EQ(destroyed, 1);
    delete group;
}

class BedEvents : public ::testing::Test {
protected:
    BedEvents() : other(f.scene.createJob(1, 0, -1)) {}

    // Goes through QGraphicsScene::sendEvent(), which runs the scene event filters of the bed and
    // returns false if one of them consumes the event. A press needs its own event class because
    // receivers cast the event by its type.
    bool send(PrintJob* job, QEvent::Type type)
    {
        if (type == QEvent::GraphicsSceneMousePress) {
            QGraphicsSceneMouseEvent press(type);
            press.setButton(Qt::LeftButton);
            return f.scene.sendEvent(job->bedRect, &press);
        }
        QGraphicsSceneHoverEvent hover(type);
        return f.scene.sendEvent(job->bedRect, &hover);
    }

    QColor brush(PrintJob* job) const { return job->bedRect->brush().color(); }

    // Has to stay declared before other, whose initialiser already calls into the scene.
    TestScene f;
    PrintJob* other;
};

TEST_F(BedEvents, HoverDarkensAJobThatIsNotCurrent)
{
    send(other, QEvent::GraphicsSceneHoverEnter);
    EXPECT_EQ(brush(other), QColor(200, 200, 200));
    send(other, QEvent::GraphicsSceneHoverLeave);
    EXPECT_EQ(brush(other), QColor(240, 240, 240));
}

TEST_F(BedEvents, HoverOnTheCurrentJobChangesNothing)
{
    PrintJob* current = f.scene.currentJob();
    // Differs from the normal grey of 240 and the hover grey of 200, so a repaint with either one
    // would show.
    const QColor marker(1, 2, 3);
    current->bedRect->setBrush(marker);
    send(current, QEvent::GraphicsSceneHoverEnter);
    EXPECT_EQ(brush(current), marker);
    send(current, QEvent::GraphicsSceneMousePress);
    EXPECT_EQ(brush(current), marker);
    EXPECT_EQ(f.scene.currentJobId, 0);
}

TEST_F(BedEvents, PressMakesTheJobCurrentAndReachesTheBed)
{
    // The bed is darkened to 200 first, so the 240 after the press shows that becoming current
    // also resets the brush.
    send(other, QEvent::GraphicsSceneHoverEnter);
    EXPECT_TRUE(send(other, QEvent::GraphicsSceneMousePress)) << "the press is not consumed by the filter";
    EXPECT_EQ(f.scene.currentJobId, other->id);
    EXPECT_EQ(brush(other), QColor(240, 240, 240));
    EXPECT_EQ(f.scene.sceneRect(), QRectF(680, 0, 610, 520));
    send(other, QEvent::GraphicsSceneHoverEnter);
    EXPECT_EQ(brush(other), QColor(240, 240, 240)) << "now it is current";
}

} // namespace
