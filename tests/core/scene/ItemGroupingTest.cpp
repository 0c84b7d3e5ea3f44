// Grouping and ungrouping of layout items: the group's appearance and id,
// where members end up, which job the group joins, and the way back.
#include "scene/PrintViewScene.h"

#include "QtPrinters.h"
#include "TestScene.h"
#include "items/LayoutItem.h"
#include "scene/PrintJob.h"

#include <QGraphicsRectItem>
#include <QPen>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::TestScene;

// Absolute limit for values computed in double. Rotations are stored as float and need a wider
// one.
constexpr double kTolerance = 1e-9;

void expectNear(QPointF actual, QPointF expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), kTolerance) << "x of " << actual.x() << ", " << actual.y();
    EXPECT_NEAR(actual.y(), expected.y(), kTolerance) << "y of " << actual.x() << ", " << actual.y();
}

bool editable(const QGraphicsItem* item)
{
    const auto flags = item->flags();
    return flags.testFlag(QGraphicsItem::ItemIsMovable) && flags.testFlag(QGraphicsItem::ItemIsSelectable) &&
           flags.testFlag(QGraphicsItem::ItemIsFocusable) && flags.testFlag(QGraphicsItem::ItemSendsGeometryChanges);
}

// Not simply the opposite of editable(): an item with some of the four flags set satisfies
// neither, so a half-switched member fails whichever check is used.
bool lockedIn(const QGraphicsItem* item)
{
    const auto flags = item->flags();
    return !flags.testFlag(QGraphicsItem::ItemIsMovable) && !flags.testFlag(QGraphicsItem::ItemIsSelectable) &&
           !flags.testFlag(QGraphicsItem::ItemIsFocusable) && !flags.testFlag(QGraphicsItem::ItemSendsGeometryChanges);
}

class Grouping : public ::testing::Test {
protected:
    // A leaf in job `jobId` whose scene bounding rectangle is `rectMm` moved
    // by that job's bed position.
    LayoutItem* leafIn(int jobId, const QRectF& rectMm)
    {
        // The new item is in no job yet. moveItemToJob registers it and puts it under that job's
        // bed, so its position counts from the bed.
        LayoutItem* item = f.makeItem(rectMm);
        f.scene.moveItemToJob(item, jobId);
        return item;
    }

    // The scene keeps ownership of the job; the pointer is for looking only.
    PrintJob* job(int id) { return f.scene.jobs.at(id).get(); }

    TestScene f;
};

TEST_F(Grouping, EmptyListMakesNothing)
{
    const int itemsBefore = f.scene.items().size();
    // A set counter shows whether a call that makes nothing still uses up an id. A list holding
    // just a null pointer counts as empty too.
    f.scene.nextItemId = 7;
    EXPECT_EQ(f.scene.groupItems({}, nullptr, -1), nullptr);
    EXPECT_EQ(f.scene.groupItems({nullptr}, nullptr, -1), nullptr);
    EXPECT_EQ(f.scene.items().size(), itemsBefore);
    EXPECT_EQ(f.scene.nextItemId, 7);
}

TEST_F(Grouping, NewGroupAroundTwoLeaves)
{
    LayoutItem* first = leafIn(0, QRectF(10, 10, 20, 5));
    LayoutItem* second = leafIn(0, QRectF(40, 12, 5, 30));
    // The counter is raised before use, so a start of 7 gives the group id 8.
    f.scene.nextItemId = 7;

    LayoutItem* group = f.scene.groupItems({first, second}, nullptr, -1);

    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isGroup);
    EXPECT_EQ(group->id, 8);
    EXPECT_EQ(f.scene.nextItemId, 8);
    // The leaves cover (10, 10) to (30, 15) and (40, 12) to (45, 42). Together that is (10, 10) to
    // (45, 42), so the group sits at (10, 10) with a frame of 35 by 32 that starts at its own
    // origin.
    EXPECT_EQ(group->pos(), QPointF(10, 10));
    EXPECT_EQ(group->shape.position, QPointF(10, 10));
    EXPECT_EQ(group->path().boundingRect(), QRectF(0, 0, 35, 32));
    EXPECT_EQ(group->path().elementCount(), 5) << "one rectangle";
    const QPen pen = group->pen();
    EXPECT_EQ(pen.style(), Qt::DotLine);
    EXPECT_TRUE(pen.isCosmetic());
    EXPECT_DOUBLE_EQ(pen.widthF(), 0.75);
    EXPECT_EQ(pen.color(), QColor(120, 161, 123, 200));
    EXPECT_TRUE(editable(group));
    // Unlike a leaf, a group has no bitmap child.
    EXPECT_EQ(group->pixmapItem, nullptr);
    EXPECT_EQ(group->commandProcessor, &f.commandProcessor);
    // The base size leaves out the whole-number pen width from width(), not the 0.75 from
    // widthF().
    EXPECT_FLOAT_EQ(group->baseWidth, float(group->boundingRect().width() - pen.width()));
    EXPECT_FLOAT_EQ(group->baseHeight, float(group->boundingRect().height() - pen.width()));
    EXPECT_TRUE(group->recordUndo);

    EXPECT_EQ(first->parentItem(), group);
    EXPECT_EQ(second->parentItem(), group);
    EXPECT_EQ(first->pos(), QPointF(0, 0));
    // Positions are now relative to the group: (40, 12) less (10, 10) is (30, 2). The copy in the
    // shape has to change along with it.
    EXPECT_EQ(second->pos(), QPointF(30, 2));
    EXPECT_EQ(second->shape.position, QPointF(30, 2));
    EXPECT_EQ(second->shape.rotation, 0.0f);
    EXPECT_EQ(second->shape.scale, QPointF(1, 1));
    // Members lose all four editing flags, so that dragging or selecting acts on the group and not
    // on a single leaf.
    EXPECT_TRUE(lockedIn(first));
    EXPECT_TRUE(lockedIn(second));
    EXPECT_TRUE(first->recordUndo);
    EXPECT_EQ(second->scenePos(), QPointF(40, 12)) << "members keep their place on the bed";

    EXPECT_EQ(f.scene.jobIdOfItem(group), 0);
    EXPECT_EQ(job(0)->item(group->id), group);
    EXPECT_EQ(group->parentItem(), job(0)->bedRect);
}

TEST_F(Grouping, GroupJoinsTheJobOfItsFirstMember)
{
    f.scene.createJob(1, 0, 1);
    // The current job must be another one than the members' job, or the test could not tell which
    // of the two the group follows.
    ASSERT_EQ(f.scene.currentJobId, 0);
    LayoutItem* first = leafIn(1, QRectF(10, 10, 20, 5));
    LayoutItem* second = leafIn(1, QRectF(40, 12, 5, 30));
    // Taken before grouping, because the group changes the member's parent and its local position.
    const QRectF firstOnScene = first->sceneBoundingRect();

    LayoutItem* group = f.scene.groupItems({first, second}, nullptr, -1);

    EXPECT_EQ(f.scene.jobIdOfItem(group), 1);
    EXPECT_EQ(group->jobArea, job(1)->bedRect);
    EXPECT_EQ(group->parentItem(), job(1)->bedRect);
    EXPECT_EQ(job(1)->item(group->id), group);
    EXPECT_EQ(job(0)->item(group->id), nullptr);
    EXPECT_EQ(group->pos(), QPointF(10, 10)) << "bed coordinates of job 1";
    EXPECT_EQ(first->sceneBoundingRect(), firstOnScene) << "drawn where it is registered";
    EXPECT_EQ(job(1)->item(first->id), first);
}

TEST_F(Grouping, MembersFromAnotherJobMoveIntoTheGroupsJob)
{
    f.scene.createJob(1, 0, 1);
    // Job 1 leads because its leaf comes first in the list; the order of the list decides where
    // the group goes.
    LayoutItem* first = leafIn(1, QRectF(10, 10, 20, 5));
    LayoutItem* stranger = leafIn(0, QRectF(40, 12, 5, 30));

    LayoutItem* group = f.scene.groupItems({first, stranger}, nullptr, -1);

    EXPECT_EQ(f.scene.jobIdOfItem(stranger), 1);
    EXPECT_EQ(job(1)->item(stranger->id), stranger);
    EXPECT_EQ(job(0)->item(stranger->id), nullptr);
    EXPECT_EQ(stranger->jobArea, job(1)->bedRect);
    // The leaf moves on the scene from one bed to the other, but keeps its (40, 12) measured from
    // the bed's corner. That is why the frame below is 35 by 32, as if both leaves had been in one
    // job from the start.
    EXPECT_EQ(stranger->scenePos() - job(1)->bedPos(), QPointF(40, 12))
        << "same offset from the bed origin";
    EXPECT_EQ(group->path().boundingRect(), QRectF(0, 0, 35, 32));
}

TEST_F(Grouping, FirstMemberInNoJobGroupsIntoTheCurrentJob)
{
    f.scene.createJob(1, 0, 1);
    // Made without moveItemToJob, so it has no job that the group could take over. The second
    // member's job is not used as a substitute: job 0 is current, and the placed leaf moves there
    // from job 1.
    LayoutItem* loose = f.makeItem(QRectF(10, 10, 20, 5));
    LayoutItem* placed = leafIn(1, QRectF(40, 12, 5, 30));

    LayoutItem* group = f.scene.groupItems({loose, placed}, nullptr, -1);

    EXPECT_EQ(f.scene.jobIdOfItem(group), 0);
    for (LayoutItem* member : {loose, placed}) {
        EXPECT_EQ(member->jobArea, job(0)->bedRect);
        EXPECT_EQ(job(0)->item(member->id), member);
        EXPECT_EQ(member->parentItem(), group);
    }
    EXPECT_EQ(job(1)->item(placed->id), nullptr);
    EXPECT_EQ(group->pos(), QPointF(10, 10));
}

TEST_F(Grouping, UngroupOfALeafChangesNothing)
{
    LayoutItem* leaf = leafIn(0, QRectF(5, 5, 10, 10));
    // A leaf and a null pointer both give an empty list, and the leaf stays registered and in
    // place.
    EXPECT_TRUE(f.scene.ungroup(leaf).isEmpty());
    EXPECT_TRUE(f.scene.ungroup(nullptr).isEmpty());
    EXPECT_EQ(leaf->pos(), QPointF(5, 5));
    EXPECT_EQ(leaf->parentItem(), job(0)->bedRect);
    EXPECT_EQ(job(0)->item(leaf->id), leaf);
}

TEST_F(Grouping, UngroupOfATurnedAndScaledGroup)
{
    LayoutItem* member = leafIn(0, QRectF(0, 0, 4, 2));
    LayoutItem* group = f.scene.groupItems({member}, nullptr, -1);
    // Undo recording is off while the test places the items by hand, so these moves are not taken
    // for user edits. It is switched on again before ungrouping.
    group->recordUndo = false;
    group->setPos(100, 50);
    // The shape holds its own copy of the position, turn and scale. The test updates it together
    // with setPos, and applyShapeTransform then brings the turn and scale onto the item.
    group->shape.position = QPointF(100, 50);
    group->shape.rotation = 90.0f;
    group->shape.scale = QPointF(2, 2);
    group->applyShapeTransform();
    member->recordUndo = false;
    // Inside the group the member is at (10, 0). The group's scale makes that (20, 0), the turn by
    // 90 degrees (0, 20), and the group's position (100, 70), which is the place expected after
    // ungrouping.
    member->setPos(10, 0);
    member->shape.position = QPointF(10, 0);
    group->recordUndo = true;
    member->recordUndo = true;
    // A second point besides the origin shows that turn and scale are carried over as well; the
    // position alone would not reveal their loss.
    const QPointF cornerBefore = member->mapToScene(QPointF(1, 0));

    const QList<LayoutItem*> members = f.scene.ungroup(group);
    // Ungrouping takes the group out of the scene but does not delete it, so the caller owns it
    // from here on.
    std::unique_ptr<LayoutItem> owned(group);

    ASSERT_EQ(members, QList<LayoutItem*>{member});
    expectNear(member->pos(), QPointF(100, 70));
    expectNear(member->shape.position, QPointF(100, 70));
    EXPECT_FLOAT_EQ(member->shape.rotation, 90.0f);
    EXPECT_EQ(member->shape.scale, QPointF(2, 2));
    expectNear(member->mapToScene(QPointF(1, 0)), cornerBefore);
    EXPECT_EQ(member->parentItem(), job(0)->bedRect);
    EXPECT_TRUE(editable(member));
    EXPECT_TRUE(member->recordUndo);
    EXPECT_EQ(job(0)->item(member->id), member) << "former members stay registered";

    EXPECT_EQ(job(0)->item(group->id), nullptr);
    EXPECT_EQ(group->jobArea, nullptr);
    EXPECT_EQ(group->scene(), nullptr);
    // Destroying a graphics item deletes its children too, so a member still attached would be
    // lost together with the group.
    EXPECT_TRUE(group->childItems().isEmpty());
}

// The turn and scale given to the group between grouping and ungrouping.
struct RoundTrip {
    const char* name;
    float rotation;
    QPointF scale;
};

class GroupRoundTrip : public Grouping, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(GroupRoundTrip, UngroupThenGroupAgainRestoresTheMembers)
{
    LayoutItem* first = leafIn(0, QRectF(10, 10, 20, 5));
    LayoutItem* second = leafIn(0, QRectF(40, 12, 5, 30));
    // One member has a turn of its own before grouping, so the way back has to separate it from
    // the group's turn.
    second->shape.rotation = 15.0f;
    second->applyShapeTransform();
    LayoutItem* group = f.scene.groupItems({first, second}, nullptr, -1);
    group->recordUndo = false;
    group->setPos(60, 30);
    group->shape.position = QPointF(60, 30);
    group->shape.rotation = GetParam().rotation;
    group->shape.scale = GetParam().scale;
    group->applyShapeTransform();
    group->recordUndo = true;
    struct Place {
        QPointF pos;
        float rotation;
        QPointF scale;
    };
    // Copied by value, since ungrouping and regrouping change the items. These are places inside
    // the group, while ungrouped members are placed on the bed. They agree again only if
    // regrouping takes the group's own position, turn and scale back out.
    const Place before[] = {{first->pos(), first->shape.rotation, first->shape.scale},
                            {second->pos(), second->shape.rotation, second->shape.scale}};

    const QList<LayoutItem*> members = f.scene.ungroup(group);
    // Passing the old group makes it the group again instead of creating a new one, so the same
    // pointer must come back. It is then in the scene once more, which owns it, and the test must
    // not delete it.
    ASSERT_EQ(f.scene.groupItems(members, group, -1), group);

    const LayoutItem* items[] = {first, second};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(items[k]->parentItem(), group);
        expectNear(items[k]->pos(), before[k].pos);
        // The rotation is a float that has been changed and changed back, so it gets a wider limit
        // than the positions.
        EXPECT_NEAR(items[k]->shape.rotation, before[k].rotation, 1e-4);
        expectNear(items[k]->shape.scale, before[k].scale);
    }
    EXPECT_EQ(f.scene.jobIdOfItem(group), 0);
    EXPECT_EQ(job(0)->item(group->id), group);
}

// A turn alone, a turn with an even scale, and an uneven scale without a turn. The names end up in
// the test names and must be unique.
INSTANTIATE_TEST_SUITE_P(Grouping, GroupRoundTrip,
                         ::testing::Values(RoundTrip{"turnedOnly", 30.0f, QPointF(1, 1)},
                                           RoundTrip{"uniformScale", 30.0f, QPointF(2, 2)},
                                           RoundTrip{"unevenScaleUnturned", 0.0f, QPointF(2, 0.5)}),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

} // namespace
