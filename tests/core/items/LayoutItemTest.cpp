// Layout items: grid snapping, position lock, undo recording of moves and
// resizes, resizing (also of straight lines), the busy indicator and the
// subtree walks.
#include "items/LayoutItem.h"

#include "QtPrinters.h"
#include "TestScene.h"
#include "commands/MoveCommand.h"
#include "commands/ResizeCommand.h"
#include "items/KeyboardModifiers.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using testsupport::TestScene;

// Holds the given modifiers for the layout items while it lives.
class HeldModifiers {
public:
    explicit HeldModifiers(Qt::KeyboardModifiers modifiers)
    {
        // The lambda holds a copy of the modifiers, so it does not depend on the constructor's
        // argument staying alive.
        setKeyboardModifiersSource([modifiers] { return modifiers; });
    }
    // Installs an empty source instead of the previous one, so holders must not be nested: the end
    // of the inner one would also end the outer one.
    ~HeldModifiers() { setKeyboardModifiersSource({}); }
};

// The zoom that gives each snap step.
double zoomForStep(double step)
{
    // Zoom 2.5 gives step 10 and zoom 12 gives step 2. Everything else falls through to zoom 1,
    // which the table below uses for step 50.
    return step == 10 ? 2.5 : step == 2 ? 12 : 1;
}

class ItemInScene : public ::testing::Test {
protected:
    ItemInScene()
    {
        // makeItem() puts the item at the rectangle's corner, so each test starts at position (3,
        // 4) with a local shape of 50 x 20. Neither coordinate is a multiple of 10, which makes
        // unwanted snapping visible.
        item = f.makeItem(QRectF(3, 4, 50, 20));
        f.scene.addItem(item);
    }

    MoveCommand* moveAt(int index) const
    {
        // Gives null when the command at the index is of another kind, so callers check the
        // pointer before they use it.
        return dynamic_cast<MoveCommand*>(f.commandProcessor.history.at(index).get());
    }
    int recorded() const { return f.commandProcessor.history.size(); }
    void undoAll()
    {
        while (f.commandProcessor.canUndo())
            f.commandProcessor.undo();
    }
    void redoAll()
    {
        while (f.commandProcessor.canRedo())
            f.commandProcessor.redo();
    }

    TestScene f;
    // The scene owns the item after addItem(), so the fixture does not delete it.
    LayoutItem* item = nullptr;
};

// The step is reached through the zoom, proposed is what setPos() is asked for, and result is
// where the item must end up.
struct MoveCase {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    double step;
    bool locked;
    QPointF proposed;
    QPointF result;
};

TEST_F(ItemInScene, SnapAndLockTable)
{
    // Snapping cuts toward zero: with step 10, 23.7 becomes 20 and -7.2 becomes 0, where rounding
    // down would give -10. It works on the position and not on the distance moved, so (3.5, 4.9)
    // with step 2 lands on (2, 4) although the item started at (3, 4).
    const std::vector<MoveCase> cases = {
        {"Shift, step 10", Qt::ShiftModifier, 10, false, {23.7, -7.2}, {20, 0}},
        {"Shift, step 2", Qt::ShiftModifier, 2, false, {23.7, -7.2}, {22, -6}},
        {"Shift, toward zero from below", Qt::ShiftModifier, 10, false, {-17, 17}, {-10, 10}},
        {"Shift with Control", Qt::ShiftModifier | Qt::ControlModifier, 50, false, {77, 49}, {50, 0}},
        {"no Shift", Qt::ControlModifier, 10, false, {23.7, -7.2}, {23.7, -7.2}},
        {"locked", Qt::NoModifier, 10, true, {23.7, -7.2}, {3, 4}},
        {"locked with Shift", Qt::ShiftModifier, 10, true, {23.7, -7.2}, {3, 4}},
        {"Shift onto the current position", Qt::ShiftModifier, 2, false, {3.5, 4.9}, {2, 4}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The return to the start is kept out of the history so that each row counts just its own
        // move. No modifier is held at this point, so (3, 4) is not snapped. A lock left on by the
        // previous row does no harm, because a locked item has not left (3, 4).
        item->recordUndo = false;
        item->setPos(3, 4);
        item->recordUndo = true;
        item->positionLocked = c.locked;
        f.scene.viewScale = {zoomForStep(c.step), 1};
        const int before = recorded();
        {
            // Lives just for the one setPos(), so the checks and the next row's return to the
            // start run without held modifiers.
            const HeldModifiers held(c.modifiers);
            item->setPos(c.proposed);
        }
        EXPECT_NEAR(item->pos().x(), c.result.x(), 1e-9);
        EXPECT_NEAR(item->pos().y(), c.result.y(), 1e-9);
        EXPECT_EQ(item->shape.position, item->pos());
        // The recorded distance must be the one really moved, not the one asked for: for the first
        // row it is (20, 0) - (3, 4) = (17, -4). The locked rows give (0, 0) and must leave the
        // history alone.
        const QPointF moved = c.result - QPointF(3, 4);
        if (moved.isNull()) {
            EXPECT_EQ(recorded(), before) << "nothing moved, nothing recorded";
            continue;
        }
        // Stops the test here if nothing was added, because the index below would then point at an
        // older command or at none.
        ASSERT_EQ(recorded(), before + 1);
        const MoveCommand* move = moveAt(recorded() - 1);
        ASSERT_NE(move, nullptr);
        EXPECT_EQ(move->items, QList<LayoutItem*>{item});
        EXPECT_NEAR(move->delta.x(), moved.x(), 1e-9);
        EXPECT_NEAR(move->delta.y(), moved.y(), 1e-9);
        EXPECT_EQ(move->scene, &f.scene);
    }
}

TEST_F(ItemInScene, EachPositionChangeRecordsOneCommandThatIsNotRun)
{
    item->setX(10);
    item->setY(20);
    item->setPos(30, 40);
    ASSERT_EQ(recorded(), 3);
    // The item has already moved when the command is recorded. Running the last command as well
    // would add its (20, 20) again and end at (50, 60).
    EXPECT_EQ(item->pos(), QPointF(30, 40));
    // With three commands recorded, index 2 marks the last one as done, so undo starts from it.
    EXPECT_EQ(f.commandProcessor.currentIndex, 2);
    item->recordUndo = false;
    item->setPos(0, 0);
    EXPECT_EQ(recorded(), 3);
}

TEST_F(ItemInScene, ShapePositionFollowsEveryPositionChange)
{
    struct Change {
        const char* name;
        std::function<void()> make;
        QPointF position;
    };
    // The rows build on each other and must run in this order. The move to (7, 8) is not recorded,
    // so undo takes back the (1, 1) of moveBy from there and gives (6, 7), not the older (12.5,
    // -3): commands move by a distance and do not restore a stored position.
    const std::vector<Change> changes = {
        {"setPos", [this] { item->setPos(30, 40); }, {30, 40}},
        {"setX", [this] { item->setX(12.5); }, {12.5, 40}},
        {"setY", [this] { item->setY(-3); }, {12.5, -3}},
        {"moveBy", [this] { item->moveBy(1, 1); }, {13.5, -2}},
        {"without recording", [this] {
             // Recording is off just for this one move and is switched on again for the rows after
             // it.
             item->recordUndo = false;
             item->setPos(7, 8);
             item->recordUndo = true;
         }, {7, 8}},
        {"undo of the last recorded move", [this] { f.commandProcessor.undo(); }, {6, 7}},
        {"redo", [this] { f.commandProcessor.redo(); }, {7, 8}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.make();
        EXPECT_EQ(item->pos(), change.position);
        EXPECT_EQ(item->shape.position, item->pos());
    }
}

TEST_F(ItemInScene, ADragWithTheMouseMovesShapePositionToo)
{
    QGraphicsView view(&f.scene);
    view.resize(800, 700);
    view.show();
    f.scene.viewScale = {1, 1};
    item->setSelected(true);
    // (25, 10) is the middle of the 50 x 20 item, so the press hits it wherever the view has
    // placed the scene.
    const QPoint start = view.mapFromScene(item->mapToScene(QPointF(25, 10)));
    const QPoint end = start + QPoint(40, 25);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, start);
    // The event is built by hand to state that the left button is held: QGraphicsItem drags on a
    // move only when the left button is among the pressed ones. The button argument is NoButton
    // because a move is not caused by a button.
    QMouseEvent move(QEvent::MouseMove, end, view.viewport()->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, end);
    // Without this check the comparison below would also pass for an item that never moved. The
    // exact target is left open.
    ASSERT_NE(item->pos(), QPointF(3, 4)) << "the drag moved the item";
    EXPECT_EQ(item->shape.position, item->pos());
}

TEST_F(ItemInScene, UndoOfASnappedDragReturnsToTheStart)
{
    const HeldModifiers shift(Qt::ShiftModifier);
    f.scene.viewScale = {2.5, 1}; // step 10
    // The three steps snap to (0, 0), (10, 20) and (20, 30), which records the distances (-3, -4),
    // (10, 20) and (10, 10). Their sum (17, 26) leads back from (20, 30) to (3, 4).
    for (const QPointF& step : {QPointF(4.2, 6.1), QPointF(13.3, 27.9), QPointF(26.6, 31.2)})
        item->setPos(step);
    ASSERT_EQ(item->pos(), QPointF(20, 30));
    // Shift is still held here. If undo went through snapping, the item would end at (0, 0), since
    // (3, 4) is not on the grid of 10.
    undoAll();
    EXPECT_EQ(item->pos(), QPointF(3, 4));
    EXPECT_EQ(item->shape.position, item->pos());
    redoAll();
    EXPECT_EQ(item->pos(), QPointF(20, 30));
    EXPECT_EQ(item->shape.position, item->pos());
}

TEST_F(ItemInScene, RedoWithShiftHeldReplaysTheRecordedMove)
{
    item->setPos(7.5, 8.25);
    f.commandProcessor.undo();
    ASSERT_EQ(item->pos(), QPointF(3, 4));
    const HeldModifiers shift(Qt::ShiftModifier);
    // The recorded distance (4.5, 4.25) has to be applied as it is. Shift was not held when the
    // move was made, and holding it now must not change the result.
    f.commandProcessor.redo();
    EXPECT_EQ(item->pos(), QPointF(7.5, 8.25));
    EXPECT_EQ(recorded(), 1) << "the replay recorded nothing";
}

TEST_F(ItemInScene, CommandsMoveALockedItem)
{
    item->positionLocked = true;
    // The command is run directly and not through the processor, so a count above 0 at the end
    // could only come from the item recording the moves made by the command.
    MoveCommand move(&f.scene, {item}, QPointF(10, -5));
    move.redo();
    EXPECT_EQ(item->pos(), QPointF(13, -1));
    move.undo();
    EXPECT_EQ(item->pos(), QPointF(3, 4));
    EXPECT_EQ(recorded(), 0);
}

TEST_F(ItemInScene, ChangeCallbackHearsEveryChangeAfterTheAdjustments)
{
    std::vector<std::pair<QGraphicsItem::GraphicsItemChange, QVariant>> heard;
    // The callback keeps a reference to the local list, which is why it is taken off again before
    // the test ends.
    item->changeCallback = [&heard](QGraphicsItem::GraphicsItemChange change, const QVariant& value) {
        heard.emplace_back(change, value);
    };
    const auto heardChange = [&heard](QGraphicsItem::GraphicsItemChange change) {
        for (const auto& entry : heard) {
            if (entry.first == change)
                return true;
        }
        return false;
    };
    item->setSelected(true);
    EXPECT_TRUE(heardChange(QGraphicsItem::ItemSelectedChange));
    // Qt reports transform and position changes only to items with the ItemSendsGeometryChanges
    // flag, so this check and the position check below also depend on that flag.
    item->setTransform(QTransform::fromScale(2, 2));
    EXPECT_TRUE(heardChange(QGraphicsItem::ItemTransformChange));
    item->setZValue(3);
    EXPECT_TRUE(heardChange(QGraphicsItem::ItemZValueChange));

    // Drops the earlier entries so that the position changes examined below all belong to the
    // locked move.
    heard.clear();
    item->positionLocked = true;
    item->setPos(100, 100);
    ASSERT_TRUE(heardChange(QGraphicsItem::ItemPositionChange));
    for (const auto& entry : heard) {
        if (entry.first == QGraphicsItem::ItemPositionChange) {
            EXPECT_EQ(entry.second.toPointF(), QPointF(3, 4)) << "the callback gets the locked position";
        }
    }
    item->changeCallback = nullptr; // `heard` goes before the scene does
}

// setsWidth chooses between setWidth() and setHeight(), and value is the size passed in. The
// expected return value is the size of the other side after the resize.
struct ResizeCase {
    const char* name;
    float baseWidth;
    float baseHeight;
    bool setsWidth;
    float value;
    bool keepRatio;
    QPointF scale;
    float returned;
};

TEST_F(ItemInScene, ResizeTable)
{
    // Setting the width from 50 to 100 gives a factor of 2, so keeping the ratio returns a height
    // of 20 * 2 = 40, and without it the height stays 20. A side of length 0 cannot be scaled to
    // another length: its factor stays 1 and the request changes nothing, as when a horizontal
    // line is given a height.
    const std::vector<ResizeCase> cases = {
        {"width, keep ratio", 50, 20, true, 100, true, {2, 2}, 40},
        {"width, free", 50, 20, true, 100, false, {2, 1}, 20},
        {"height, keep ratio", 50, 20, false, 40, true, {2, 2}, 100},
        {"height, free", 50, 20, false, 40, false, {1, 2}, 50},
        {"horizontal line, width, keep ratio", 50, 0, true, 100, true, {2, 1}, 0},
        {"horizontal line, height", 50, 0, false, 10, true, {1, 1}, 50},
        {"vertical line, height, keep ratio", 0, 30, false, 60, true, {1, 2}, 0},
        {"vertical line, width", 0, 30, true, 10, false, {1, 1}, 30},
        {"point", 0, 0, true, 10, true, {1, 1}, 0},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The base size is overwritten directly while the item's path stays 50 x 20, and the scale
        // goes back to 1 so that no row builds on the one before.
        item->baseWidth = c.baseWidth;
        item->baseHeight = c.baseHeight;
        item->shape.scale = QPointF(1, 1);
        const float returned = c.setsWidth ? item->setWidth(c.value, c.keepRatio) : item->setHeight(c.value, c.keepRatio);
        EXPECT_FLOAT_EQ(returned, c.returned);
        EXPECT_DOUBLE_EQ(item->shape.scale.x(), c.scale.x());
        EXPECT_DOUBLE_EQ(item->shape.scale.y(), c.scale.y());
        // A division by a base size of 0 would leave an infinite or undefined factor in the
        // transform.
        EXPECT_TRUE(std::isfinite(item->transform().m11()) && std::isfinite(item->transform().m22()));
    }
}

TEST_F(ItemInScene, ResizeKeepsTheRotation)
{
    // The angle is put into the field without applying it, so the resize itself has to build the
    // transform from scale and rotation. The scale comes first, along the item's own axes.
    item->shape.rotation = 30;
    item->setWidth(100, false);
    EXPECT_EQ(item->transform(), QTransform::fromScale(2, 1) * QTransform().rotate(30));
    // 60 / 20 = 3 for y, while the factor 2 from the earlier width must stay.
    item->setHeight(60, false);
    EXPECT_EQ(item->transform(), QTransform::fromScale(2, 3) * QTransform().rotate(30));
}

TEST_F(ItemInScene, ResizeRecordsOnlyTheSizeApplied)
{
    struct Case {
        const char* name;
        float baseWidth;
        float baseHeight;
        bool setsWidth;
        float value;
        bool recorded;
        QSizeF to;
    };
    // A resize that leaves the size as it was records nothing, whether a side has no length or the
    // new width equals the old one. The target size is empty in those rows, as it is read only for
    // recorded ones.
    const Case cases[] = {
        {"horizontal line, height", 50, 0, false, 10, false, {}},
                {"vertical line, width", 0, 30, true, 10, false, {}},
        {"horizontal line, width", 50, 0, true, 100, true, {100, 0}},
        {"vertical line, height", 0, 30, false, 60, true, {0, 60}},
        {"point", 0, 0, true, 10, false, {}},
        {"same size", 50, 20, true, 50, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        item->baseWidth = c.baseWidth;
        item->baseHeight = c.baseHeight;
        item->shape.scale = QPointF(1, 1);
        const int before = recorded();
        if (c.setsWidth)
            item->setWidth(c.value, true);
        else
            item->setHeight(c.value, true);
        if (!c.recorded) {
            EXPECT_EQ(recorded(), before);
            continue;
        }
        ASSERT_EQ(recorded(), before + 1);
        // The count taken before the resize is also the index of the command that was added.
        const auto* resize = dynamic_cast<ResizeCommand*>(f.commandProcessor.history.at(before).get());
        ASSERT_NE(resize, nullptr);
        EXPECT_DOUBLE_EQ(resize->fromWidth, c.baseWidth);
        EXPECT_DOUBLE_EQ(resize->fromHeight, c.baseHeight);
        EXPECT_DOUBLE_EQ(resize->toWidth, c.to.width());
        EXPECT_DOUBLE_EQ(resize->toHeight, c.to.height());
        EXPECT_DOUBLE_EQ(resize->toWidth, double(item->baseWidth) * item->shape.scale.x()) << "what the item shows";
        EXPECT_DOUBLE_EQ(resize->toHeight, double(item->baseHeight) * item->shape.scale.y());
    }
}

TEST_F(ItemInScene, ResizeIsRecordedAndUndone)
{
    EXPECT_FLOAT_EQ(item->setWidth(100, true), 40);
    ASSERT_EQ(recorded(), 1);
    const auto* resize = dynamic_cast<ResizeCommand*>(f.commandProcessor.history.at(0).get());
    ASSERT_NE(resize, nullptr);
    EXPECT_DOUBLE_EQ(resize->fromWidth, 50);
    EXPECT_DOUBLE_EQ(resize->fromHeight, 20);
    EXPECT_DOUBLE_EQ(resize->toWidth, 100);
    EXPECT_DOUBLE_EQ(resize->toHeight, 40);
    // Undo and redo resize the item again, yet the history must still hold one command afterwards.
    f.commandProcessor.undo();
    EXPECT_EQ(item->shape.scale, QPointF(1, 1));
    f.commandProcessor.redo();
    EXPECT_EQ(item->shape.scale, QPointF(2, 2));
    EXPECT_EQ(recorded(), 1);
    // A replay that suspends recording has to switch it back on, otherwise the user's next change
    // could not be undone.
    EXPECT_TRUE(item->recordUndo);
}

TEST_F(ItemInScene, BusyIndicatorIsMadeOnceAndReused)
{
    item->showBusyIndicator();
    QGraphicsPathItem* indicator = item->busyIndicator;
    ASSERT_NE(indicator, nullptr);
    // A second show must not add another child, hence the count of 1 below.
    item->showBusyIndicator();
    EXPECT_EQ(item->busyIndicator, indicator);
    EXPECT_EQ(item->childItems().count(indicator), 1);
    EXPECT_TRUE(item->previewBusy);
    // The middle of the 50 x 20 item in its own coordinates.
    EXPECT_EQ(indicator->pos(), QPointF(25, 10));
    EXPECT_DOUBLE_EQ(indicator->scale(), 3);
    // With this flag the indicator keeps its size on screen whatever the zoom or the scale of its
    // item.
    EXPECT_TRUE(indicator->flags().testFlag(QGraphicsItem::ItemIgnoresTransformations));
    EXPECT_FALSE(indicator->flags().testFlag(QGraphicsItem::ItemIsSelectable));
    EXPECT_EQ(indicator->brush().color(), QColor(236, 112, 0));

    item->hideBusyIndicator();
    EXPECT_FALSE(item->previewBusy);
    EXPECT_EQ(item->busyIndicator, indicator);
    // Hiding takes the indicator out of both the scene and its parent but keeps the object. From
    // here on Qt's parent and child ownership no longer covers it, and the item's pointer is what
    // keeps it reachable.
    EXPECT_EQ(indicator->scene(), nullptr);
    EXPECT_EQ(indicator->parentItem(), nullptr);
    EXPECT_EQ(item->subtreeItems(), QList<LayoutItem*>{item});

    item->showBusyIndicator();
    EXPECT_EQ(item->busyIndicator, indicator);
    // Showing again has to restore both links; being a child of the item brings the indicator back
    // into the item's scene.
    EXPECT_EQ(indicator->parentItem(), item);
    EXPECT_EQ(indicator->scene(), &f.scene);
}

// A child that tells when it is destroyed: hung on the busy indicator, it
// shows whether the indicator itself was destroyed.
class DestructionProbe : public QGraphicsRectItem {
public:
    // The flag belongs to the caller and must outlive the probe, whose destructor writes to it.
    // The parent deletes the probe, so nobody else may.
    DestructionProbe(bool* destroyed, QGraphicsItem* parent) : QGraphicsRectItem(parent), destroyed(destroyed) {}
    ~DestructionProbe() override { *destroyed = true; }

private:
    bool* destroyed;
};

// The indicator lives as long as its item, shown or hidden, in a scene or
// not, and goes with it.
TEST(LayoutItem, BusyIndicatorIsDestroyedWithTheItem)
{
    // The rows cover all four combinations. When shown, the indicator is a child and Qt deletes it
    // with the item; when hidden, it has no parent and the item has to delete it itself, without
    // doing so twice in the shown case.
    const struct {
        const char* name;
        bool inScene;
        bool hidden;
    } rows[] = {{"hidden_after_being_in_a_scene", true, true},
                {"hidden_never_in_a_scene", false, true},
                {"shown_in_a_scene", true, false},
                {"shown_never_in_a_scene", false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestScene f;
        LayoutItem* item = f.makeItem(QRectF(0, 0, 10, 10));
        if (row.inScene)
            f.scene.addItem(item);
        item->showBusyIndicator();
        bool destroyed = false;
        // No pointer is kept, because the probe is owned by the indicator and dies exactly when
        // the indicator does.
        new DestructionProbe(&destroyed, item->busyIndicator);
        if (row.hidden)
            item->hideBusyIndicator();
        // Removing the item from the scene hands its ownership back to the test, which then
        // deletes it in the same way in all rows.
        if (row.inScene)
            f.scene.removeItem(item);
        EXPECT_FALSE(destroyed) << "hiding keeps the indicator for the next show";
        delete item;
        EXPECT_TRUE(destroyed);
    }
}

TEST(LayoutItem, SubtreeLeavesAndType)
{
    TestScene f;
    LayoutItem* a = f.makeItem(QRectF(0, 0, 5, 5));
    LayoutItem* b = f.makeItem(QRectF(10, 0, 5, 5));
    LayoutItem* c = f.makeItem(QRectF(20, 0, 5, 5));
    // A child that is not a layout item: it must neither appear in the walks nor turn its parent
    // into something other than a leaf.
    new QGraphicsPixmapItem(a);
    LayoutItem* nested = f.makeGroup({b, c});
    LayoutItem* group = f.makeGroup({a, nested});
    // The walk goes through nested groups and keeps the order of the members.
    EXPECT_EQ(group->leafItems(), (QList<LayoutItem*>{a, b, c}));
    // Each group comes before its own members, and the groups themselves are included here.
    EXPECT_EQ(group->subtreeItems(), (QList<LayoutItem*>{group, a, nested, b, c}));
    EXPECT_EQ(a->leafItems(), QList<LayoutItem*>{a});
    EXPECT_EQ(a->subtreeItems(), QList<LayoutItem*>{a});
    LayoutItem* empty = f.makeGroup({});
    // A group without members is not a leaf, so it does not list itself.
    EXPECT_TRUE(empty->leafItems().isEmpty());
    for (const LayoutItem* item : {a, nested, group, empty})
        EXPECT_EQ(item->type(), 65537);
    // Takes the members, the nested group and the pixmap with it; the empty group has no parent
    // and needs its own delete.
    delete group;
    delete empty;
}

TEST(LayoutItem, EffectiveScale)
{
    TestScene f;
    LayoutItem* leaf = f.makeItem(QRectF(0, 0, 5, 5));
    leaf->shape.scale = QPointF(2, 1);
    LayoutItem* group = f.makeGroup({leaf});
    group->shape.scale = QPointF(0.5, 3);
    // The factors multiply axis by axis up through the parents: 2 * 0.5 = 1 and 1 * 3 = 3. They
    // are read from shape.scale, as no transform was applied here.
    EXPECT_EQ(leaf->effectiveScale(), QPointF(1, 3));
    EXPECT_EQ(group->effectiveScale(), QPointF(0.5, 3));
    // Being in a scene must not change the result: the product stops at the topmost layout item.
    // The scene owns the group from here, so there is no delete.
    f.scene.addItem(group);
    EXPECT_EQ(group->effectiveScale(), QPointF(0.5, 3)) << "the bed is not a layout item";
}

} // namespace
