// Replaying recorded moves and resizes of layout items.
#include "commands/MoveCommand.h"
#include "commands/ResizeCommand.h"

#include "QtPrinters.h"
#include "TestScene.h"
#include "items/LayoutItem.h"

#include <gtest/gtest.h>

namespace {

using testsupport::TestScene;

// The offset is added to each position rather than set as the new one: (100, 100) plus (10, -5)
// gives (110, 95).
TEST(MoveCommand, MovesEveryItemAndTheirShapesWithoutRecording)
{
    TestScene f;
    LayoutItem* first = f.makeItem(QRectF(0, 0, 5, 5));
    LayoutItem* second = f.makeItem(QRectF(100, 100, 5, 5));
    f.scene.addItem(first);
    f.scene.addItem(second);
    MoveCommand move(&f.scene, {first, second}, QPointF(10, -5));
    move.redo();
    EXPECT_EQ(first->pos(), QPointF(10, -5));
    EXPECT_EQ(second->pos(), QPointF(110, 95));
    // The item and its shape each hold the position, so a replay has to change both.
    EXPECT_EQ(first->shape.position, first->pos());
    EXPECT_EQ(second->shape.position, second->pos());
    EXPECT_TRUE(f.commandProcessor.history.isEmpty());
    move.undo();
    EXPECT_EQ(first->pos(), QPointF(0, 0));
    EXPECT_EQ(second->pos(), QPointF(100, 100));
    EXPECT_EQ(second->shape.position, second->pos());
    EXPECT_TRUE(first->recordUndo);
    EXPECT_TRUE(f.commandProcessor.history.isEmpty());
}

TEST(MoveCommand, KeepsAClearedRecordFlagCleared)
{
    TestScene f;
    LayoutItem* item = f.makeItem(QRectF(0, 0, 5, 5));
    item->recordUndo = false;
    // A replay that simply set the flag to true at its end would pass the test above and fail
    // here.
    MoveCommand(&f.scene, {item}, QPointF(1, 1)).redo();
    EXPECT_FALSE(item->recordUndo);
    // This item was not added to a scene that would own it, so the test deletes it.
    delete item;
}

TEST(ResizeCommand, AppliesAndRevertsTheSize)
{
    TestScene f;
    LayoutItem* item = f.makeItem(QRectF(0, 0, 50, 20));
    f.scene.addItem(item);
    item->shape.rotation = 90;
    // The scale is new size over old: 100 / 50 = 2 across and 60 / 20 = 3 down.
    ResizeCommand resize(&f.scene, {item}, 50, 20, 100, 60);
    resize.redo();
    EXPECT_EQ(item->shape.scale, QPointF(2, 3));
    // The left factor of a QTransform product applies first, so the item is stretched along its
    // own axes and then turned.
    EXPECT_EQ(item->transform(), QTransform::fromScale(2, 3) * QTransform().rotate(90));
    resize.undo();
    EXPECT_EQ(item->shape.scale, QPointF(1, 1));
    EXPECT_TRUE(f.commandProcessor.history.isEmpty());
    EXPECT_TRUE(item->recordUndo);
}

} // namespace
