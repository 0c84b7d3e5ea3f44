// CreateCommand without a packing algorithm (this program's algorithms
// folder does not exist): creating, taking out and putting back the same
// items, freeing them when an undone command goes, and the failure of an
// automatic packing that finds no packer.
#include "commands/CreateCommand.h"

#include "DebugMessageCapture.h"
#include "QtPrinters.h"
#include "TestScene.h"
#include "TestShapes.h"
#include "items/LayoutItem.h"
#include "scene/PrintJob.h"
#include "tasks/ProgressDialog.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::TestScene;

// The tests replay CreateCommand directly or through the command processor and follow who owns the
// created items. While the command is done they belong to the job; while it is undone the command
// keeps them and frees them when it is destroyed. The three squares become one group with three
// members, so a single command covers four items. Item pointers taken after the first redo are
// compared later to show that the same objects return.
PrintShape threeSquares()
{
    PrintShape design;
    design.children = {squareShape({10, 10}, 5), squareShape({30, 10}, 5), squareShape({50, 10}, 5)};
    return design;
}

// Counts the layout items of `top`'s subtree as they are destroyed.
void countDestruction(LayoutItem* top, int& freed)
{
    // The signal of a QObject inside each item marks the end of that item. The lambda keeps a
    // reference to the counter, which therefore has to outlive the items being watched.
    for (LayoutItem* item : top->subtreeItems())
        QObject::connect(&item->previewWatcher, &QObject::destroyed, [&freed] { ++freed; });
}

TEST(CreateCommand, RedoAfterUndoPutsTheSameItemsBack)
{
    TestScene f;
    CreateCommand command(&f.scene, threeSquares(), true);
    // Constructing the command makes no items; the first redo does.
    EXPECT_TRUE(command.createdItems.isEmpty());
    command.redo();
    ASSERT_EQ(command.createdItems.size(), 1);
    LayoutItem* group = command.createdItems.front();
    EXPECT_TRUE(group->isGroup);
    const QList<LayoutItem*> members = group->leafItems();
    EXPECT_EQ(f.scene.itemById(group->id), group);
    EXPECT_EQ(command.algorithm, nullptr);

    command.undo();
    // The group is out of the scene but still alive, which is why its id can be read on the next
    // line. Its members disappear from the id lookup along with it.
    EXPECT_EQ(group->scene(), nullptr);
    EXPECT_EQ(f.scene.itemById(group->id), nullptr);
    EXPECT_EQ(f.scene.itemById(members[0]->id), nullptr);

    // A redo that built new items would draw new ids, so an unchanged counter backs up the pointer
    // comparisons below.
    const int nextId = f.scene.nextItemId;
    command.redo();
    EXPECT_EQ(command.createdItems, QList<LayoutItem*>{group});
    EXPECT_EQ(group->leafItems(), members);
    EXPECT_EQ(f.scene.itemById(group->id), group);
    EXPECT_EQ(f.scene.itemById(members[2]->id), members[2]);
    EXPECT_EQ(group->pos(), QPointF(10, 10));
    EXPECT_EQ(f.scene.nextItemId, nextId) << "no new item was made";
}

TEST(CreateCommand, ThroughTheCommandProcessor)
{
    TestScene f;
    auto command = std::make_shared<CreateCommand>(&f.scene, squareShape({5, 5}, 10), true);
    // With true the processor runs the command as well as recording it, so the items exist right
    // after this call.
    f.commandProcessor.execute(command, true);
    // value(0) gives null for an empty list, where front() would be undefined, so the assertion
    // below can catch a command that created nothing.
    LayoutItem* item = command->createdItems.value(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(f.scene.currentJob()->item(item->id), item);
    f.commandProcessor.undo();
    EXPECT_EQ(f.scene.currentJob()->item(item->id), nullptr);
    f.commandProcessor.redo();
    EXPECT_EQ(f.scene.currentJob()->item(item->id), item);
    EXPECT_EQ(f.commandProcessor.history.size(), 1) << "creating records nothing of its own";
}

TEST(CreateCommand, AnUndoneCommandFreesItsItemsWhenItIsDiscarded)
{
    TestScene f;
    int freed = 0;
    auto command = std::make_shared<CreateCommand>(&f.scene, threeSquares(), true);
    f.commandProcessor.execute(command, true);
    countDestruction(command->createdItems.front(), freed);
    f.commandProcessor.undo();
    // This drops only the test's own reference. The undone command stays in the history, ready to
    // be redone.
    command.reset();
    EXPECT_EQ(freed, 0) << "the history still holds the command";
    // A new command after an undo ends the possibility of redoing the old one. The history lets go
    // of it, and with that last reference its items are destroyed.
    f.commandProcessor.execute(std::make_shared<CreateCommand>(&f.scene, squareShape({0, 0}, 5), true), true);
    EXPECT_EQ(freed, 4) << "the group and its three members";
}

TEST(CreateCommand, ADoneCommandLeavesItsItemsToTheirJob)
{
    TestScene f;
    int freed = 0;
    LayoutItem* group = nullptr;
    {
        // The inner scope destroys the command while it is done. Freeing the items at that point
        // would leave the job with dangling pointers.
        CreateCommand command(&f.scene, threeSquares(), true);
        command.redo();
        group = command.createdItems.front();
        countDestruction(group, freed);
    }
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(f.scene.itemById(group->id), group);
    f.scene.currentJob()->clear();
    // Exactly four, the group and three members, after none were freed at the end of the scope:
    // ownership lay with the job alone.
    EXPECT_EQ(freed, 4) << "the job frees them once";
}

TEST(CreateCommand, AutoPackWithoutAPackerLeavesTheItemsCreatedAndUnpacked)
{
    TestScene f;
    DebugMessageCapture debug;
    // The last argument asks for automatic packing after the items have been created.
    CreateCommand command(&f.scene, threeSquares(), true, true);
    command.redo();
    // The missing packer is reported as a debug message and redo() still returns normally, with
    // the items in place.
    EXPECT_EQ(debug.count("Could not load algorithm: PackSheets"), 1);
    EXPECT_EQ(command.algorithm, nullptr);
    ASSERT_EQ(command.createdItems.size(), 1);
    LayoutItem* group = command.createdItems.front();
    EXPECT_TRUE(group->isGroup) << "nothing was dissolved";
    EXPECT_TRUE(f.scene.selectedLayoutItems().isEmpty());
    EXPECT_FALSE(f.scene.progressDialog->isVisible());

    command.undo();
    EXPECT_EQ(group->scene(), nullptr);
    // The failed packing must not spoil the command's own undo and redo, so the same group has to
    // come back.
    command.redo();
    EXPECT_EQ(command.createdItems, QList<LayoutItem*>{group});
    EXPECT_EQ(f.scene.itemById(group->id), group);
}

} // namespace
