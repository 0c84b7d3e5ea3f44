// Rotating items, recording an interactive change, creating jobs and moving
// items between jobs, each undone and redone.
#include "commands/CommandGroup.h"
#include "commands/CreateJobCommand.h"
#include "commands/ItemChangeCommand.h"
#include "commands/MoveCommand.h"
#include "commands/MoveItemToJobCommand.h"
#include "commands/ResizeCommand.h"
#include "commands/RotateCommand.h"

#include "QtPrinters.h"
#include "TestScene.h"
#include "items/LayoutItem.h"
#include "scene/PrintJob.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::TestScene;

// Each test puts items or jobs into its own scene, replays commands directly, through a group or
// through the command processor, and compares the scene after each step. Replaying must not record
// anything new, so several tests also look at the history and at the item's recordUndo flag. The
// job commands depend on one another: a move may take its target id from a job creation that has
// not run yet, so the creation has to be redone first.
double widthOf(const LayoutItem* item)
{
    // A resize changes the scale and leaves the base size alone, so the visible width is their
    // product: 100 * 2 = 200.
    return double(item->baseWidth) * item->shape.scale.x();
}

double heightOf(const LayoutItem* item)
{
    return double(item->baseHeight) * item->shape.scale.y();
}

TEST(RotateCommand, ReplacesTheTransformByScaleThenRotation)
{
    TestScene f;
    LayoutItem* item = f.makeItem(QRectF(0, 0, 10, 10));
    f.scene.addItem(item);
    item->shape.scale = QPointF(2, 1);
    // Writing to the shape does not move the graphics item; this call carries the new scale over
    // to its transform.
    item->applyShapeTransform();
    RotateCommand rotate(&f.scene, {item}, 0.0f, 90.0f);
    rotate.redo();
    EXPECT_EQ(item->shape.rotation, 90.0f);
    // The left factor of a QTransform product is applied first. The point (1, 0) is scaled to (2,
    // 0) and then turned to (0, 2); the other order would give (0, 1).
    EXPECT_EQ(item->transform(), QTransform::fromScale(2, 1) * QTransform().rotate(90));
    rotate.redo();
    EXPECT_EQ(item->transform(), QTransform::fromScale(2, 1) * QTransform().rotate(90))
        << "a second redo sets the rotation, it does not add to it";
    // One undo is enough after two redos, because it sets the starting rotation instead of
    // subtracting the turn.
    rotate.undo();
    EXPECT_EQ(item->shape.rotation, 0.0f);
    EXPECT_EQ(item->transform(), QTransform::fromScale(2, 1));
    // Recording has to be on again after a replay, or later edits of the item could not be undone.
    EXPECT_TRUE(item->recordUndo);
    EXPECT_TRUE(f.commandProcessor.history.isEmpty());
}

TEST(RotateCommand, TurnsEveryItemOfTheList)
{
    TestScene f;
    LayoutItem* first = f.makeItem(QRectF(0, 0, 10, 10));
    LayoutItem* second = f.makeItem(QRectF(50, 0, 10, 10));
    f.scene.addItem(first);
    f.scene.addItem(second);
    RotateCommand rotate(&f.scene, {first, second}, 0.0f, -30.0f);
    rotate.redo();
    EXPECT_EQ(first->shape.rotation, -30.0f);
    EXPECT_EQ(second->shape.rotation, -30.0f);
    EXPECT_EQ(second->transform(), QTransform().rotate(-30));
}

class ItemChangeCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        item = f.makeItem(QRectF(20, 30, 100, 50));
        f.scene.addItem(item);
    }

    // The interactive change of the item edit view: move by (5, 5), resize
    // from 100 x 50 to 200 x 100, turn from 0 to 45 degrees.
    std::shared_ptr<ItemChangeCommand> changeItem()
    {
        // The command must be created before the item is touched, since it takes the starting
        // state from the item. It also switches recordUndo off until finish() is called.
        auto change = std::make_shared<ItemChangeCommand>(&f.scene, item);
        item->setPos(item->pos() + QPointF(5, 5));
        item->setWidth(200.0f, false);
        item->setHeight(100.0f, false);
        item->shape.rotation = 45.0f;
        // The rotation was written straight into the shape, so the transform has to be rebuilt
        // after it.
        item->applyShapeTransform();
        return change;
    }

    TestScene f;
    LayoutItem* item = nullptr;
};

TEST_F(ItemChangeCommandTest, ChangesMadeBeforeFinishRecordNothing)
{
    auto change = changeItem();
    EXPECT_FALSE(item->recordUndo);
    // Until finish() has seen the final state there is nothing to undo or redo, and the command
    // says so.
    EXPECT_FALSE(change->isValid());
    EXPECT_TRUE(f.commandProcessor.history.isEmpty());
    change->finish();
    EXPECT_TRUE(change->isValid());
    EXPECT_TRUE(item->recordUndo);
    // The move is kept as a difference, (25, 35) - (20, 30) = (5, 5), whereas size and rotation
    // are kept as values before and after.
    EXPECT_EQ(change->moveCommand->delta, QPointF(5, 5));
    EXPECT_DOUBLE_EQ(change->resizeCommand->fromWidth, 100.0);
    EXPECT_DOUBLE_EQ(change->resizeCommand->toHeight, 100.0);
    EXPECT_EQ(change->rotateCommand->toRotation, 45.0f);
}

TEST_F(ItemChangeCommandTest, UndoRestoresAndRedoReappliesPositionSizeAndRotation)
{
    auto change = changeItem();
    change->finish();
    // The item already shows the change, so false records the command without running it. Running
    // it here would add the (5, 5) twice, and the undo below would end at (25, 35).
    f.commandProcessor.execute(change, false);

    f.commandProcessor.undo();
    EXPECT_EQ(item->pos(), QPointF(20, 30));
    EXPECT_EQ(item->shape.position, QPointF(20, 30));
    EXPECT_DOUBLE_EQ(widthOf(item), 100.0);
    EXPECT_DOUBLE_EQ(heightOf(item), 50.0);
    EXPECT_EQ(item->shape.rotation, 0.0f);
    // At its base size the item has scale 1, and with rotation 0 the whole transform is the
    // identity.
    EXPECT_EQ(item->transform(), QTransform());

    f.commandProcessor.redo();
    EXPECT_EQ(item->pos(), QPointF(25, 35));
    EXPECT_DOUBLE_EQ(widthOf(item), 200.0);
    EXPECT_DOUBLE_EQ(heightOf(item), 100.0);
    EXPECT_EQ(item->shape.rotation, 45.0f);
    // 200 / 100 and 100 / 50 both give a scale of 2, applied before the turn.
    EXPECT_EQ(item->transform(), QTransform::fromScale(2, 2) * QTransform().rotate(45));
    EXPECT_EQ(f.commandProcessor.history.size(), 1) << "replaying records no further command";
}

TEST_F(ItemChangeCommandTest, AnUnfinishedCommandLeavesTheItemAlone)
{
    auto change = changeItem();
    // Without finish() both calls do nothing: the item stays at (25, 35) with its new size and
    // rotation.
    change->undo();
    change->redo();
    EXPECT_EQ(item->pos(), QPointF(25, 35));
    EXPECT_EQ(item->shape.rotation, 45.0f);
    EXPECT_DOUBLE_EQ(widthOf(item), 200.0);
}

TEST(CreateJobCommand, EveryRedoCreatesTheJobUnderTheIdOfTheFirst)
{
    TestScene f;
    // A job with the explicit id 4, in another cell, pushes the next free id to 5, which the first
    // redo below then receives.
    f.scene.createJob(3, 3, 4);
    CreateJobCommand create(&f.scene, 1, 0);
    EXPECT_EQ(create.jobId, -1);
    // The address of the member is handed out instead of its value, so others can pick up the id
    // once it is known. The command has to stay alive until they have read it.
    EXPECT_EQ(create.jobIdPointer(), &create.jobId);

    create.redo();
    const int firstId = create.jobId;
    EXPECT_EQ(firstId, 5);
    ASSERT_EQ(f.scene.jobs.count(firstId), 1u);
    EXPECT_EQ(f.scene.jobIdAt(1, 0), firstId);

    create.undo();
    EXPECT_EQ(f.scene.jobs.count(firstId), 0u);
    // -1 stands for a cell without a job, just as it does for a command that has not created its
    // job yet.
    EXPECT_EQ(f.scene.jobIdAt(1, 0), -1);
    EXPECT_EQ(f.scene.currentJobId, 0);

    create.redo();
    // Later commands in a history may have stored this id, so a job created anew under another one
    // would leave them pointing nowhere.
    EXPECT_EQ(create.jobId, firstId);
    ASSERT_EQ(f.scene.jobs.count(firstId), 1u);
    EXPECT_EQ(f.scene.jobs.at(firstId)->gridColumn, 1);
    EXPECT_EQ(f.scene.jobIdAt(1, 0), firstId);
}

TEST(MoveItemToJobCommand, MovesIntoAGivenJobAndBack)
{
    TestScene f;
    f.scene.createJob(1, 0, 7);
    LayoutItem* item = f.makeItem(QRectF(10, 10, 5, 5));
    f.scene.addItem(item);
    MoveItemToJobCommand move(&f.scene, item, 7);
    // The job the item comes from is noted at construction, before any redo, and that is where
    // undo returns it.
    EXPECT_EQ(move.previousJobId, 0);
    EXPECT_EQ(move.pendingJobId, nullptr);

    move.redo();
    EXPECT_EQ(f.scene.jobIdOfItem(item), 7);
    EXPECT_EQ(f.scene.jobs.at(7)->item(item->id), item);
    EXPECT_EQ(item->pos(), QPointF(10, 10)) << "the offset from the bed stays";

    move.undo();
    EXPECT_EQ(f.scene.jobIdOfItem(item), 0);
    EXPECT_EQ(f.scene.jobs.at(0)->item(item->id), item);
    EXPECT_EQ(f.scene.jobs.at(7)->item(item->id), nullptr);
}

// The packing result's pattern: a job creation followed by moves that read
// its id through the pending pointer, executed and undone as one group.
TEST(MoveItemToJobCommand, APendingIdFollowsTheJobCreatedBeforeIt)
{
    TestScene f;
    LayoutItem* first = f.makeItem(QRectF(0, 0, 5, 5));
    LayoutItem* second = f.makeItem(QRectF(20, 0, 5, 5));
    f.scene.addItem(first);
    f.scene.addItem(second);
    auto createJob = std::make_shared<CreateJobCommand>(&f.scene, 1, 0);
    // The job does not exist yet, so its id is still -1. Passing the pointer defers the read to
    // the first redo, when the creation has filled it in.
    auto moveFirst = std::make_shared<MoveItemToJobCommand>(&f.scene, first, createJob->jobIdPointer());
    auto moveSecond = std::make_shared<MoveItemToJobCommand>(&f.scene, second, createJob->jobIdPointer());
    EXPECT_EQ(moveFirst->targetJobId, -1);
    // The creation has to stand before the moves, because they read its id as they are redone.
    CommandGroup group(&f.scene, {createJob, moveFirst, moveSecond});

    group.redo();
    const int newJob = createJob->jobId;
    ASSERT_NE(newJob, -1);
    // From here on the move relies on its own copy of the id. That works because a repeated
    // creation brings the job back under the same id.
    EXPECT_EQ(moveFirst->pendingJobId, nullptr) << "the pointer is read once";
    EXPECT_EQ(moveFirst->targetJobId, newJob);
    EXPECT_EQ(f.scene.jobIdOfItem(first), newJob);
    EXPECT_EQ(f.scene.jobs.at(newJob)->item(second->id), second);

    group.undo();
    EXPECT_EQ(f.scene.jobs.count(newJob), 0u);
    EXPECT_EQ(f.scene.jobIdOfItem(first), 0);
    EXPECT_EQ(f.scene.jobs.at(0)->item(first->id), first) << "the items survive the removal of the job";
    EXPECT_EQ(f.scene.jobs.at(0)->item(second->id), second);

    // The second redo no longer has a pointer to follow, so it succeeds only if the job returns as
    // `newJob`.
    group.redo();
    EXPECT_EQ(createJob->jobId, newJob);
    EXPECT_EQ(f.scene.jobIdOfItem(first), newJob);
    EXPECT_EQ(f.scene.jobIdOfItem(second), newJob);
    EXPECT_EQ(f.scene.jobs.at(newJob)->item(first->id), first);
}

} // namespace
