// The graphics item of one design element on the bed view: a path item with
// the element's outline (and a bitmap child for images), its laser settings,
// its id and the PrintShape it was made from. A group is a LayoutItem too,
// with its members as child items.
//
// The transform is always rebuilt from `shape`: scale by shape.scale first,
// then rotate by shape.rotation (applyShapeTransform).
//
// Note: the field `shape` hides QGraphicsPathItem::shape(); call
// QGraphicsPathItem::shape() where the outline is meant.
#pragma once

#include "records/PrintSettings.h"
#include "records/PrintShape.h"
#include "tasks/AsyncWatcher.h"

#include <QGraphicsPathItem>
#include <QImage>
#include <QList>
#include <QTransform>
#include <QVariant>

#include <functional>

class CommandProcessor;
class ItemEditView;
class QGraphicsPixmapItem;
class QGraphicsRectItem;
class SettingsHub;

class LayoutItem : public QGraphicsPathItem {
public:
    enum { Type = QGraphicsItem::UserType + 1 };

    LayoutItem(const QPainterPath& path, SettingsHub* settingsHub, QGraphicsItem* parent = nullptr);
    // An item destroyed while a job holds it leaves that job first (through
    // the scene link), so the job never keeps a pointer to it.
    ~LayoutItem() override;

    // 0x10001 for every layout item, group or leaf.
    int type() const override;

    // Resizes to `width` millimetres and returns the resulting height. With
    // keepRatio the height follows in proportion. A base dimension of (near)
    // zero keeps its scale component and disables keepRatio, so a straight
    // line never gets a NaN or infinite scale. While recordUndo is set, a
    // ResizeCommand records the size actually applied (a zero dimension keeps
    // its size); a resize that changes nothing records nothing.
    float setWidth(float width, bool keepRatio);
    // The mirror image of setWidth; returns the resulting width.
    float setHeight(float height, bool keepRatio);

    // Shows the three busy dots in the middle of the item (made on first use).
    void showBusyIndicator();
    // Takes the dots out of the scene; they are kept for the next show.
    void hideBusyIndicator();

    // The item, then depth first every layout item below it, groups
    // included, parents before children, in childItems() order.
    QList<LayoutItem*> subtreeItems() const;
    // The item itself when it is not a group; for a group the leaves below
    // it (nested groups passed through, never listed). A group without
    // layout-item children yields an empty list.
    QList<LayoutItem*> leafItems() const;
    // shape.scale times the parent's effective scale when the parent is a
    // layout item; shape.scale itself otherwise.
    QPointF effectiveScale() const;
    // Sets the transform from shape.scale and shape.rotation.
    void applyShapeTransform();

    // Not owned: the bed of the item's job (its job owns it); null while in
    // no job.
    QGraphicsRectItem* jobArea = nullptr;
    CommandProcessor* commandProcessor = nullptr; // not owned; receives the recorded moves and resizes
    ItemEditView* editView = nullptr;             // not owned
    PrintSettings settings;
    float baseWidth = 0.0f;  // unscaled width of the path, millimetres
    float baseHeight = 0.0f; // unscaled height of the path, millimetres
    bool isGroup = false;
    int id = -1;
    PrintShape shape;
    bool overwriteMatched = false; // the item's own settings win over property mappings
    AsyncWatcher previewWatcher;
    QImage loadedImage;
    QGraphicsPixmapItem* pixmapItem = nullptr; // a child item, so owned through the item tree; null for a group
    QTransform pixmapTransform;
    bool previewBusy = false;
    // Owned by the item: its child while shown, deleted by the destructor
    // while hidden (then in no scene and no item).
    QGraphicsPathItem* busyIndicator = nullptr;
    SettingsHub* settingsHub; // not owned
    bool recordUndo = true;      // position and size changes record commands
    bool positionLocked = false; // interactive position changes are refused
    std::function<void(QGraphicsItem::GraphicsItemChange, const QVariant&)> changeCallback;

protected:
    // Selects the item (the selection before stays) and runs its context
    // menu (view/ItemContextMenu.h); afterwards the edit view shows the
    // item's state again when it shows this item. A member of a group, which
    // cannot be selected on its own, hands the event to its group. Accepts
    // the event; ignores it in a scene that is no bed-view scene.
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    // The base's handling, then the edit view (when there is one) shows the
    // item.
    void focusInEvent(QFocusEvent* event) override;
    // The base's handling (which drags the selection), then the edit view's
    // position fields follow the item it shows.
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    // Position changes made while recordUndo is set are the user's: Shift
    // snaps them toward zero to the scene's snap step, a locked item stays,
    // and the move actually made (if any) is recorded for undo without being
    // run. Changes made while recordUndo is clear (commands replaying a move)
    // pass unchanged. changeCallback hears every change. After every position
    // change shape.position is the new pos().
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    QPointF userPosition(const QPointF& proposed) const;
    // Sets the width (Horizontal) or height (Vertical) to `size`; returns the
    // other dimension.
    float resizeAlong(Qt::Orientation axis, float size, bool keepRatio);
    void recordResize(float oldWidth, float oldHeight, float newWidth, float newHeight);
};
