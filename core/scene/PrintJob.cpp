// The bed rectangle, item registry, property registration and bed event
// handling of one job area.
#include "scene/PrintJob.h"

#include "items/LayoutItem.h"
#include "scene/GraphicsItemEventFilter.h"
#include "scene/PrintViewScene.h"
#include "settings/PrintProperty.h"
#include "settings/SettingsHub.h"
#include "view/ItemEditView.h"

#include <QBrush>
#include <QEvent>
#include <QGraphicsRectItem>
#include <QPen>

namespace {

// Keeps a job's item registry, its bed and the property uses counted in the settings hub in step.
// An item's jobArea is the switch: uses are registered when it is set to this bed and released
// only while it still points here, so a removal followed by the item's destruction releases them
// once. The bed reports hover and press events through a filter item that calls handleBedEvent.
// clear() takes all of this down, both for the destructor and for a change of device, and needs
// the scene to be alive.
constexpr double kGridGapMm = 70.0;
const QColor kBedColor(240, 240, 240, 255);
const QColor kHoveredBedColor(200, 200, 200, 255);
const QColor kBedOutlineColor(40, 40, 40, 255);

// The properties a job counts for an item: colour and pen width of a leaf,
// and the id of every item, groups included.
QList<PrintProperty> countedProperties(const LayoutItem* item)
{
    // Registering and releasing both read the item's present values. If the colour, pen width, id
    // or isGroup changes in between, the hub's counts must be adjusted along with it, or the
    // release names a property that was never registered.
    QList<PrintProperty> properties;
    if (!item->isGroup)
        properties << PrintProperty::ofColor(item->shape.color) << PrintProperty::ofWidth(item->shape.penWidth);
    properties << PrintProperty::ofId(item->id);
    return properties;
}

// Whether the view shows `item` or an item below it.
bool showsSubtreeOf(const ItemEditView* view, const LayoutItem* item)
{
    if (!view)
        return false;
    for (const QGraphicsItem* shown = view->currentItem; shown; shown = shown->parentItem()) {
        if (shown == item)
            return true;
    }
    return false;
}

} // namespace

PrintJob::PrintJob(int id, PrintViewScene* scene, CommandProcessor* commandProcessor, SettingsHub* settingsHub,
                   ItemEditView* editView, const Lumbra::Drivers::DeviceDescription& device)
    : id(id)
    , scene(scene)
    , commandProcessor(commandProcessor)
    , settingsHub(settingsHub)
    , editView(editView)
    , device(device)
    , caption(QStringLiteral("Job ") + QString::number(id, 10))
{
    // bedRect is still null from its default initializer, so this first call skips clear().
    setDevice(device);
}

PrintJob::~PrintJob()
{
    clear();
}

void PrintJob::setDevice(const Lumbra::Drivers::DeviceDescription& newDevice)
{
    if (bedRect)
        clear();
    device = newDevice;
    // The new bed starts at (0, 0) even if the job already had a grid cell, so setGridPosition has
    // to follow a change of device.
    bedRect = new QGraphicsRectItem(0.0, 0.0, device.bedWidth, device.bedHeight);
    bedRect->setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    bedRect->setAcceptHoverEvents(true);
    bedRect->setBrush(QBrush(kBedColor, Qt::SolidPattern));
    QPen pen(kBedOutlineColor, 3.0);
    pen.setCosmetic(true);
    bedRect->setPen(pen);
    // Qualified because PrintViewScene declares its own addItem for layout items, which hides the
    // base class overloads.
    scene->QGraphicsScene::addItem(bedRect);

    eventFilter = new GraphicsItemEventFilter(
        [this](QGraphicsItem* watched, QEvent* event) { return handleBedEvent(watched, event); });
    // Qt lets an item filter events only for items of the same scene, so the filter is added
    // before it is installed.
    scene->QGraphicsScene::addItem(eventFilter);
    bedRect->installSceneEventFilter(eventFilter);
}

void PrintJob::setGridPosition(int column, int row)
{
    gridColumn = column;
    gridRow = row;
    // For a 300 x 200 bed, column 1 and row 2 give (370, 540).
    bedRect->setPos(column * (device.bedWidth + kGridGapMm), row * (device.bedHeight + kGridGapMm));
}

QPointF PrintJob::bedPos() const
{
    return bedRect ? bedRect->scenePos() : QPointF();
}

QString PrintJob::name() const
{
    return caption;
}

LayoutItem* PrintJob::item(int itemId) const
{
    return items.value(itemId, nullptr);
}

void PrintJob::addItem(LayoutItem* item)
{
    for (LayoutItem* part : item->subtreeItems()) {
        if (part->jobArea == bedRect)
            continue;
        part->jobArea = bedRect;
        registerUses(part);
    }
    item->jobArea = bedRect;
    // A second item with the same id would replace this entry while the first stays on the bed, so
    // ids must be distinct within a job.
    items.insert(item->id, item);
    item->setParentItem(bedRect);
    for (LayoutItem* leaf : item->leafItems())
        items.insert(leaf->id, leaf);
}

void PrintJob::removeItem(LayoutItem* item)
{
    for (LayoutItem* part : item->subtreeItems()) {
        if (part->jobArea == bedRect)
            releaseUses(part);
        const auto entry = items.find(part->id);
        // The entry may belong to another item with the same id; that one stays registered.
        if (entry != items.end() && entry.value() == part)
            items.erase(entry);
        // With jobArea null, a later forgetItem for this part returns at once instead of releasing
        // its uses again.
        part->jobArea = nullptr;
    }
    // Taking the item out of the scene also detaches it from the bed. Doing
    // that first spares Qt's scene index a linear search per item, which
    // detaching from a clipping parent beforehand would cost.
    if (item->scene() == scene)
        scene->QGraphicsScene::removeItem(item);
    item->setParentItem(nullptr);
    // Only the link above `item` has been cut, so the walk up from the shown item still reaches
    // it.
    if (showsSubtreeOf(editView, item))
        editView->setItem(nullptr);
}

void PrintJob::forgetItem(LayoutItem* item)
{
    if (item->jobArea != bedRect)
        return;
    releaseUses(item);
    const auto entry = items.find(item->id);
    if (entry != items.end() && entry.value() == item)
        items.erase(entry);
    item->jobArea = nullptr;
    if (showsSubtreeOf(editView, item))
        editView->setItem(nullptr);
}

void PrintJob::clear()
{
    // Members of a group go with their group, whatever their ids, so only
    // the top-level items are destroyed here.
    QList<LayoutItem*> topLevel;
    // Collected first because removeItem erases from `items`, which would invalidate the
    // iteration.
    for (LayoutItem* registered : qAsConst(items)) {
        if (!qgraphicsitem_cast<LayoutItem*>(registered->parentItem()))
            topLevel.append(registered);
    }
    for (LayoutItem* top : qAsConst(topLevel)) {
        removeItem(top);
        delete top;
    }
    items.clear();
    // Makes a repeated clear() harmless, such as the destructor's after an earlier call.
    if (!bedRect)
        return;
    bedRect->removeSceneEventFilter(eventFilter);
    scene->QGraphicsScene::removeItem(eventFilter);
    scene->QGraphicsScene::removeItem(bedRect);
    delete bedRect;
    delete eventFilter;
    bedRect = nullptr;
    eventFilter = nullptr;
}

bool PrintJob::handleBedEvent(QGraphicsItem*, QEvent* event)
{
    if (!bedRect || bedRect->type() != QGraphicsRectItem::Type || scene->currentJob() == this)
        return false;
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        // Reset before showJob makes this job current: from then on the check above ignores hover
        // events, so the leave event could no longer undo the dark brush.
        bedRect->setBrush(QBrush(kBedColor, Qt::SolidPattern));
        scene->showJob(id);
        break;
    case QEvent::GraphicsSceneHoverEnter:
        bedRect->setBrush(QBrush(kHoveredBedColor, Qt::SolidPattern));
        break;
    case QEvent::GraphicsSceneHoverLeave:
        bedRect->setBrush(QBrush(kBedColor, Qt::SolidPattern));
        break;
    default:
        break;
    }
    return false;
}

void PrintJob::registerUses(LayoutItem* item)
{
    if (!settingsHub)
        return;
    for (const PrintProperty& property : countedProperties(item))
        settingsHub->registerPropertyUse(property);
}

void PrintJob::releaseUses(LayoutItem* item)
{
    if (!settingsHub)
        return;
    for (const PrintProperty& property : countedProperties(item))
        settingsHub->releasePropertyUse(property);
}
