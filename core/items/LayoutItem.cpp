// Snapping, lock and undo recording of item moves, resizing, the busy
// indicator and the subtree walks of layout items.
#include "items/LayoutItem.h"

#include "commands/CommandProcessor.h"
#include "commands/MoveCommand.h"
#include "commands/ResizeCommand.h"
#include "items/KeyboardModifiers.h"
#include "items/SceneLink.h"
#include "view/ItemContextMenu.h"
#include "view/ItemEditView.h"

#include <QBrush>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QMenu>
#include <QPen>

#include <cmath>
#include <memory>

namespace {

// Below this a base dimension counts as zero: scaling it means nothing.
constexpr double kDegenerateBaseMm = 1e-8;

// Tests the magnitude, so resizeAlong can leave out a division by a base dimension that is
// practically zero, such as the height of a horizontal line.
bool isDegenerate(float base)
{
    return std::abs(double(base)) < kDegenerateBaseMm;
}

QPainterPath busyDotsPath()
{
    // The three circles are centred at x = -7.5, 0 and 7.5, so the item's position is the centre
    // of the middle dot.
    QPainterPath path;
    path.addEllipse(-10.0, -2.5, 5.0, 5.0);
    path.addEllipse(-2.5, -2.5, 5.0, 5.0);
    path.addEllipse(5.0, -2.5, 5.0, 5.0);
    return path;
}

} // namespace

LayoutItem::LayoutItem(const QPainterPath& path, SettingsHub* settingsHub, QGraphicsItem* parent)
    : QGraphicsPathItem(path, parent)
    , settingsHub(settingsHub)
{
}

LayoutItem::~LayoutItem()
{
    // A job still holding the item would keep a dangling pointer to it.
    if (jobArea) {
        // The scene has to be looked up here, because the base destructor takes the item out of
        // it.
        const SceneLink link = sceneLinkOf(scene());
        if (link.forgetDestroyedItem)
            link.forgetDestroyedItem(link.layoutScene, this);
    }
    // A hidden indicator belongs to no item and no scene; the base would not
    // reach it.
    if (busyIndicator && busyIndicator->parentItem() != this)
        delete busyIndicator;
}

int LayoutItem::type() const
{
    // qgraphicsitem_cast compares this value; the subtree walks and effectiveScale rely on it to
    // tell layout items from other graphics items such as the busy indicator.
    return Type;
}

void LayoutItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (auto* group = qgraphicsitem_cast<LayoutItem*>(parentItem())) {
        group->contextMenuEvent(event);
        return;
    }
    PrintViewScene* printScene = sceneLinkOf(scene()).layoutScene;
    if (!printScene) {
        event->ignore();
        return;
    }
    setSelected(true);
    const std::unique_ptr<QMenu> menu = buildItemContextMenu(this, printScene);
    runContextMenu(*menu, event->screenPos());
    if (editView && editView->currentItem == this)
        editView->setItem(this);
    event->accept();
}

void LayoutItem::focusInEvent(QFocusEvent* event)
{
    QGraphicsPathItem::focusInEvent(event);
    if (editView)
        editView->setItem(this);
}

void LayoutItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsPathItem::mouseMoveEvent(event);
    if (editView && editView->currentItem)
        editView->showPosition(editView->currentItem->pos().x(), editView->currentItem->pos().y());
}

// Qt calls this before a move with the proposed position and afterwards with the final one,
// provided the item has ItemSendsGeometryChanges set. While undo is recorded, the proposal first
// passes through userPosition, so the callback, the command and Qt all get the adjusted point.
// With recording off the position passes unchanged, and neither lock nor snapping applies.
QVariant LayoutItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    const bool userMove = change == ItemPositionChange && recordUndo;
    QVariant result = value;
    if (userMove)
        result = userPosition(value.toPointF());
    if (changeCallback)
        changeCallback(change, result);
    if (userMove && commandProcessor) {
        // pos() is still the old position at this stage. A locked item, or a move that snaps back
        // to where it was, gives a zero delta and records nothing.
        const QPointF delta = result.toPointF() - pos();
        if (!delta.isNull()) {
            PrintViewScene* printScene = sceneLinkOf(scene()).layoutScene;
            commandProcessor->execute(std::make_shared<MoveCommand>(printScene, QList<LayoutItem*>{this}, delta), false);
        }
    }
    // Keeps the shape data in step with the item whether or not the move was recorded.
    if (change == ItemPositionHasChanged)
        shape.position = value.toPointF();
    return QGraphicsPathItem::itemChange(change, result);
}

QPointF LayoutItem::userPosition(const QPointF& proposed) const
{
    if (positionLocked)
        return pos();
    const SceneLink link = sceneLinkOf(scene());
    if (!link.layoutScene || !currentKeyboardModifiers().testFlag(Qt::ShiftModifier))
        return proposed;
    const double step = link.snapStepMm;
    // fmod keeps the sign of its first argument, so coordinates snap towards zero: with a step of
    // 5, 12 becomes 10 and -12 becomes -10. The grid counts from the parent's origin, as positions
    // are in parent coordinates.
    return QPointF(proposed.x() - std::fmod(proposed.x(), step), proposed.y() - std::fmod(proposed.y(), step));
}

float LayoutItem::setWidth(float width, bool keepRatio)
{
    return resizeAlong(Qt::Horizontal, width, keepRatio);
}

float LayoutItem::setHeight(float height, bool keepRatio)
{
    return resizeAlong(Qt::Vertical, height, keepRatio);
}

// Sets one dimension by changing the scale, never the base size, and returns the other dimension
// so that the caller can show it. With a base of 40 x 20, a width of 60 and the ratio kept, the
// height becomes 30 and both scales 1.5.
float LayoutItem::resizeAlong(Qt::Orientation axis, float size, bool keepRatio)
{
    // The old size must be taken before the scale is overwritten, because the undo record needs
    // it.
    const float oldWidth = float(double(baseWidth) * shape.scale.x());
    const float oldHeight = float(double(baseHeight) * shape.scale.y());
    const bool widthScales = !isDegenerate(baseWidth);
    const bool heightScales = !isDegenerate(baseHeight);
    // The ratio is that of the base size, so an item stretched earlier returns to its base
    // proportions.
    const bool proportional = keepRatio && widthScales && heightScales;
    float newWidth = size;
    float newHeight = size;
    if (axis == Qt::Horizontal)
        newHeight = proportional ? baseHeight / baseWidth * size : oldHeight;
    else
        newWidth = proportional ? baseWidth / baseHeight * size : oldWidth;
    const double scaleX = widthScales ? double(newWidth / baseWidth) : shape.scale.x();
    const double scaleY = heightScales ? double(newHeight / baseHeight) : shape.scale.y();
    shape.scale = QPointF(scaleX, scaleY);
    applyShapeTransform();
    // A zero dimension keeps its size whatever was asked for it.
    const float appliedWidth = widthScales ? newWidth : oldWidth;
    const float appliedHeight = heightScales ? newHeight : oldHeight;
    // Asking for the size the item already has leaves no undo step.
    if (appliedWidth != oldWidth || appliedHeight != oldHeight)
        recordResize(oldWidth, oldHeight, appliedWidth, appliedHeight);
    return axis == Qt::Horizontal ? newHeight : newWidth;
}

// Runs after the new transform has been applied, so the command describes a resize that has
// already happened.
void LayoutItem::recordResize(float oldWidth, float oldHeight, float newWidth, float newHeight)
{
    if (!recordUndo || !commandProcessor)
        return;
    PrintViewScene* printScene = sceneLinkOf(scene()).layoutScene;
    commandProcessor->execute(std::make_shared<ResizeCommand>(printScene, QList<LayoutItem*>{this}, oldWidth,
                                                              oldHeight, newWidth, newHeight),
                              false);
}

void LayoutItem::showBusyIndicator()
{
    previewBusy = true;
    if (!busyIndicator) {
        // Created on the first call and then reused; as a child it is deleted along with this item
        // while it is attached.
        busyIndicator = new QGraphicsPathItem(busyDotsPath(), this);
        QPen pen(QColor(35, 35, 35, 255), 1.0);
        // A cosmetic pen keeps its width of one pixel despite the indicator's scale of 3.
        pen.setCosmetic(true);
        busyIndicator->setPen(pen);
        busyIndicator->setBrush(QBrush(QColor(236, 112, 0, 255), Qt::SolidPattern));
        busyIndicator->setScale(3.0);
        busyIndicator->setPos(double(baseWidth) * 0.5, double(baseHeight) * 0.5);
        // The dots keep their size on screen however far the view is zoomed or the item is scaled.
        busyIndicator->setFlag(ItemIgnoresTransformations, true);
        busyIndicator->setFlag(ItemIsMovable, false);
        busyIndicator->setFlag(ItemIsSelectable, false);
    }
    // Brings back an indicator that hideBusyIndicator detached; right after creation it changes
    // nothing.
    busyIndicator->setParentItem(this);
}

void LayoutItem::hideBusyIndicator()
{
    if (busyIndicator) {
        if (QGraphicsScene* indicatorScene = busyIndicator->scene())
            indicatorScene->removeItem(busyIndicator);
        else
            busyIndicator->setParentItem(nullptr);
    }
    previewBusy = false;
}

QList<LayoutItem*> LayoutItem::subtreeItems() const
{
    // The item itself comes first, followed by its descendants depth-first. A child that is no
    // layout item is skipped with everything below it.
    QList<LayoutItem*> result{const_cast<LayoutItem*>(this)};
    for (QGraphicsItem* child : childItems()) {
        if (auto* layoutChild = qgraphicsitem_cast<LayoutItem*>(child))
            result.append(layoutChild->subtreeItems());
    }
    return result;
}

QList<LayoutItem*> LayoutItem::leafItems() const
{
    // The group flag decides, not the presence of children: an item that is no group returns just
    // itself, and a group without layout children gives an empty list.
    if (!isGroup)
        return {const_cast<LayoutItem*>(this)};
    QList<LayoutItem*> result;
    for (QGraphicsItem* child : childItems()) {
        if (auto* layoutChild = qgraphicsitem_cast<LayoutItem*>(child))
            result.append(layoutChild->leafItems());
    }
    return result;
}

QPointF LayoutItem::effectiveScale() const
{
    const auto* parentLayoutItem = qgraphicsitem_cast<const LayoutItem*>(parentItem());
    if (!parentLayoutItem)
        return shape.scale;
    // Multiplies the scales up the chain until a parent is no layout item: a scale of 2 inside a
    // group scaled by 3 gives 6. Rotations are not considered.
    const QPointF parentScale = parentLayoutItem->effectiveScale();
    return QPointF(shape.scale.x() * parentScale.x(), shape.scale.y() * parentScale.y());
}

void LayoutItem::applyShapeTransform()
{
    setTransform(shapeTransform(shape), false);
}
