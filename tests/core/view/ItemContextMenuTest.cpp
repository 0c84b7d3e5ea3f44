// The item context menu: its entries, its handlers on the selection (maps,
// a move to another job as one undo step that keeps the view, reset, move
// to back), and right-clicks through the scene, on a group's member too.
#include "view/ItemContextMenu.h"

#include "TestScene.h"
#include "items/LayoutItem.h"
#include "scene/PrintJob.h"
#include "settings/PrintPropertyMappingModel.h"
#include "view/ItemEditView.h"

#include <QApplication>
#include <QGraphicsSceneContextMenuEvent>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::TestScene;

// Builds the context menu of an item, finds entries by their texts and triggers them, then checks
// the scene, the mappings and the command history. Most tests build the menu directly, select
// items and trigger an action by its path. The right-click tests send a real event to the scene
// instead, with a runner installed that picks an action in place of a user, since a menu on screen
// would wait for one. The handlers work on the scene's selection, so what is selected when an
// action is triggered decides the result.
QStringList entries(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

// The action at `path` ("Map", "Color", "Cut"), or null.
QAction* actionAt(const QMenu& menu, const QStringList& path)
{
    const QMenu* level = &menu;
    for (int k = 0; k < path.size(); ++k) {
        QAction* found = nullptr;
        // The search goes on after a match, so of two entries with the same text the later one is
        // taken.
        for (QAction* action : level->actions()) {
            if (action->text() == path[k])
                found = action;
        }
        // A missing entry ends the search with null, and the last element of the path ends it with
        // its action. For {"Map", "Color", "Cut"} the first two rounds step down a level and the
        // third returns.
        if (!found || k + 1 == path.size())
            return found;
        level = found->menu();
        if (!level)
            return nullptr;
    }
    // Only an empty path gets here, since the loop then never runs.
    return nullptr;
}

// Null means either that there is no such entry or that the entry opens no submenu.
QMenu* submenuAt(const QMenu& menu, const QStringList& path)
{
    QAction* action = actionAt(menu, path);
    return action ? action->menu() : nullptr;
}

// While it lives, a context menu runs by triggering the action at `path`.
class ChosenAction {
public:
    // The runner captures this, so it must not outlive the object; the destructor replaces it with
    // an empty one. A run is counted even if the path finds nothing, so runs shows that a menu was
    // opened, not that an action was triggered.
    explicit ChosenAction(QStringList path)
    {
        setContextMenuRunner([this, path](QMenu& menu, QPoint) {
            ++runs;
            if (QAction* action = actionAt(menu, path))
                action->trigger();
        });
    }
    ~ChosenAction() { setContextMenuRunner({}); }
    int runs = 0;
};

class ContextMenu : public ::testing::Test {
protected:
    ContextMenu()
    {
        // Job 3 is created before job 1, yet the menu is expected to list them by id. The ids also
        // leave a gap at 2, so the position of an entry in the menu is not its job id.
        f.scene.createJob(2, 0, 3);
        f.scene.createJob(1, 0, 1);
    }

    LayoutItem* addItem(QRectF rectMm, QColor color = Qt::black, float penWidth = 1.0f)
    {
        LayoutItem* item = f.makeItem(rectMm, color, penWidth);
        f.scene.addItem(item);
        return item;
    }
    std::unique_ptr<QMenu> menuOf(LayoutItem* item) { return buildItemContextMenu(item, &f.scene); }
    // A new menu is built for each call and lives until the action has run. A failed ASSERT_NE
    // leaves this helper only, and the calling test goes on.
    void trigger(LayoutItem* opener, const QStringList& path)
    {
        const std::unique_ptr<QMenu> menu = menuOf(opener);
        QAction* action = actionAt(*menu, path);
        ASSERT_NE(action, nullptr) << path.join(" > ").toStdString();
        action->trigger();
    }
    // A right-click on the scene at `scenePos`, as the scene hands it on.
    bool rightClickAt(QPointF scenePos)
    {
        QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
        event.setScenePos(scenePos);
        event.setReason(QGraphicsSceneContextMenuEvent::Mouse);
        // sendEvent() returns after the event was handled, so the menu has run and its action has
        // taken effect by then.
        QApplication::sendEvent(&f.scene, &event);
        return event.isAccepted();
    }
    // One text per mapping in list order: the property's display text, a space and the profile's
    // name, such as "Width 1 Mark".
    QStringList mappedProperties() const
    {
        QStringList texts;
        for (const PrintPropertyMapping& mapping : f.mappingModel.mappings())
            texts << mapping.property.data(Qt::DisplayRole).toString() + " " + mapping.profile.data().toString();
        return texts;
    }

    TestScene f;
};

TEST_F(ContextMenu, EntriesInOrder)
{
    LayoutItem* item = addItem(QRectF(10, 10, 20, 20));
    const std::unique_ptr<QMenu> menu = menuOf(item);
    // The unique_ptr owns the menu, so no parent may own it too.
    EXPECT_EQ(menu->parent(), nullptr);
    EXPECT_EQ(entries(menu.get()), QStringList({"Map", "Move to", "Transform"}));
    EXPECT_EQ(entries(submenuAt(*menu, {"Map"})), QStringList({"ID", "Color", "Width"}));
    for (const char* kind : {"ID", "Color", "Width"})
        EXPECT_EQ(entries(submenuAt(*menu, {"Map", kind})), QStringList({"Cut", "Engrave", "Mark"})) << kind;
    EXPECT_EQ(entries(submenuAt(*menu, {"Move to"})), QStringList({"Job 0", "Job 1", "Job 3"}));
    EXPECT_EQ(entries(submenuAt(*menu, {"Transform"})), QStringList({"Reset", "Move to back"}));

    // The profile entries are read when a menu is built. With no profiles left, a new menu keeps
    // its three kinds but their submenus are empty.
    f.profileModel.removeRows(0, f.profileModel.rowCount());
    const std::unique_ptr<QMenu> bare = menuOf(item);
    for (const char* kind : {"ID", "Color", "Width"})
        EXPECT_TRUE(entries(submenuAt(*bare, {"Map", kind})).isEmpty()) << kind;
}

// The selection holds red at width 1, red at width 2 and blue at width 1. That makes two distinct
// colours and two distinct widths, so either action adds two mappings, not three. Width 1 comes
// first although the item of width 2 was selected first, so the order is not that of selecting.
TEST_F(ContextMenu, MapsEachDistinctPropertyOfTheSelectionOnce)
{
    LayoutItem* red = addItem(QRectF(0, 0, 10, 10), QColor("#ff0000"), 1.0f);
    addItem(QRectF(20, 0, 10, 10), QColor("#ff0000"), 2.0f)->setSelected(true);
    addItem(QRectF(40, 0, 10, 10), QColor("#0000ff"), 1.0f)->setSelected(true);
    red->setSelected(true);
    trigger(red, {"Map", "Color", "Engrave"});
    EXPECT_EQ(mappedProperties(), QStringList({"Color #ff0000 Engrave", "Color #0000ff Engrave"}));
    // The colour mappings are cleared so that the second check sees the width mappings alone.
    f.mappingModel.removeRows(0, f.mappingModel.rowCount());
    trigger(red, {"Map", "Width", "Mark"});
    EXPECT_EQ(mappedProperties(), QStringList({"Width 1 Mark", "Width 2 Mark"}));
}

// Only the group is selected. It gives one mapping with its own id, and its two members give none.
TEST_F(ContextMenu, MapByIdTakesAGroupNotItsMembers)
{
    LayoutItem* group = f.makeGroup({f.makeItem(QRectF(0, 0, 10, 10)), f.makeItem(QRectF(20, 0, 10, 10))});
    f.scene.addItem(group);
    group->setSelected(true);
    trigger(group, {"Map", "ID", "Cut"});
    EXPECT_EQ(mappedProperties(), QStringList({QString("ID %1 Cut").arg(group->id)}));
}

// The move takes three items along as one history entry, so one undo() brings all of them back to
// job 0. The edit view shows the middle one and has to keep it, although leaving a job otherwise
// makes the view forget an item.
TEST_F(ContextMenu, MoveToAJobIsOneUndoStepAndTheViewKeepsItsItem)
{
    QList<LayoutItem*> items;
    for (int k = 0; k < 3; ++k) {
        items << addItem(QRectF(10 + 30 * k, 10, 20, 20));
        items.last()->setSelected(true);
    }
    f.editView->setItem(items[1]);
    const int before = f.commandProcessor.history.size();
    trigger(items[0], {"Move to", "Job 3"});
    EXPECT_EQ(f.commandProcessor.history.size(), before + 1);
    for (LayoutItem* item : items)
        EXPECT_EQ(f.scene.jobIdOfItem(item), 3);
    EXPECT_EQ(f.editView->currentItem, items[1]);
    EXPECT_TRUE(f.editView->widgets.panel->isEnabled());
    f.commandProcessor.undo();
    for (LayoutItem* item : items)
        EXPECT_EQ(f.scene.jobIdOfItem(item), 0);
    f.commandProcessor.redo();
    EXPECT_EQ(f.scene.jobIdOfItem(items[2]), 3);
}

// "Move to" acts on the selection at the moment of the trigger, not on the item the menu was built
// for. With nothing selected no command may be recorded, or the user would get an undo step that
// changes nothing.
TEST_F(ContextMenu, MoveToWithNothingSelectedRecordsNothing)
{
    LayoutItem* item = addItem(QRectF(10, 10, 20, 20));
    const std::unique_ptr<QMenu> menu = menuOf(item);
    f.scene.clearSelection();
    const int before = f.commandProcessor.history.size();
    actionAt(*menu, {"Move to", "Job 1"})->trigger();
    EXPECT_EQ(f.commandProcessor.history.size(), before);
    EXPECT_EQ(f.scene.jobIdOfItem(item), 0);
}

TEST_F(ContextMenu, ResetAndMoveToBack)
{
    LayoutItem* item = addItem(QRectF(10, 10, 20, 20));
    item->shape.rotation = 30.0f;
    item->shape.scale = QPointF(2, 1);
    // The fields of shape were set directly, so the item's transform has to be brought in line
    // before Reset can be seen to change it.
    item->applyShapeTransform();
    item->setSelected(true);
    trigger(item, {"Transform", "Reset"});
    // Reset takes back the rotation alone: 30 degrees go to 0, while the scale of 2 by 1 and the
    // position stay.
    EXPECT_EQ(item->shape.rotation, 0.0f);
    EXPECT_EQ(item->shape.scale, QPointF(2, 1));
    EXPECT_EQ(item->transform(), QTransform::fromScale(2, 1));
    EXPECT_EQ(item->pos(), QPointF(10, 10));
    trigger(item, {"Transform", "Move to back"});
    trigger(item, {"Transform", "Move to back"});
    // The second call lowers the item again although it is already at the back, so two calls end
    // at -2.
    EXPECT_EQ(item->zValue(), -2.0);
}

// The click adds the unselected item to the selection instead of replacing it. Both items
// therefore move to job 1, including the one that was not clicked.
TEST_F(ContextMenu, ARightClickSelectsTheItemAndActsOnTheWholeSelection)
{
    LayoutItem* selected = addItem(QRectF(100, 100, 20, 20));
    selected->setSelected(true);
    LayoutItem* clicked = addItem(QRectF(10, 10, 20, 20));
    f.editView->setItem(clicked);
    const ChosenAction move({"Move to", "Job 1"});
    // The point (5, 5) is in the item's own coordinates, inside its 20 by 20 area. mapToScene()
    // turns it into the scene position, wherever the bed lies.
    EXPECT_TRUE(rightClickAt(clicked->mapToScene(QPointF(5, 5))));
    EXPECT_EQ(move.runs, 1);
    EXPECT_TRUE(clicked->isSelected());
    EXPECT_EQ(f.scene.jobIdOfItem(selected), 1);
    EXPECT_EQ(f.scene.jobIdOfItem(clicked), 1);
    EXPECT_EQ(f.editView->currentItem, clicked);
}

// The member sits two levels down, inside a group within a group. A click on it selects the
// outermost group and moves that as a whole: the member's job changes with it and the history
// grows by one.
TEST_F(ContextMenu, AMembersRightClickActsOnItsGroup)
{
    LayoutItem* member = f.makeItem(QRectF(10, 10, 20, 20));
    LayoutItem* inner = f.makeGroup({member});
    LayoutItem* group = f.makeGroup({inner, f.makeItem(QRectF(50, 10, 20, 20))});
    f.scene.addItem(group);
    const int before = f.commandProcessor.history.size();
    const ChosenAction move({"Move to", "Job 3"});
    EXPECT_TRUE(rightClickAt(member->mapToScene(QPointF(5, 5))));
    EXPECT_EQ(move.runs, 1);
    EXPECT_TRUE(group->isSelected());
    EXPECT_EQ(f.scene.jobIdOfItem(group), 3);
    EXPECT_EQ(f.scene.jobIdOfItem(member), 3);
    EXPECT_EQ(f.commandProcessor.history.size(), before + 1);
}

} // namespace
