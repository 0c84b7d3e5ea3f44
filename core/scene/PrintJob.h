// One job area of the bed view: a grey bed rectangle of the device's size in
// a cell of the scene's job grid, holding the job's layout items as its
// children. Registers the design properties of its items with the settings
// hub, darkens under the mouse while it is not the current job, and becomes
// the current job when its bed is pressed.
//
// `items` holds every item passed to addItem and each of its leaves (nested
// groups are not entered). An item counts as registered with this job while
// its jobArea is this job's bed: only then does it hold property uses here.
#pragma once

#include "device/DeviceDescription.h"

#include <QMap>
#include <QPointF>
#include <QString>

class CommandProcessor;
class GraphicsItemEventFilter;
class ItemEditView;
class LayoutItem;
class PrintViewScene;
class QEvent;
class QGraphicsItem;
class QGraphicsRectItem;
class SettingsHub;

class PrintJob {
public:
    // Caption "Job <id>"; builds the bed rectangle in the scene at (0, 0).
    PrintJob(int id, PrintViewScene* scene, CommandProcessor* commandProcessor, SettingsHub* settingsHub,
             ItemEditView* editView, const Lumbra::Drivers::DeviceDescription& device);
    // Removes and destroys the items, the bed rectangle and the filter.
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Builds the bed rectangle (bedWidth x bedHeight mm) and installs the
    // event filter on it. Called by the constructor; a later call first
    // clears the job (its items go with the old bed).
    void setDevice(const Lumbra::Drivers::DeviceDescription& device);
    // Places the bed at (column x (bedWidth + 70), row x (bedHeight + 70)).
    void setGridPosition(int column, int row);
    QPointF bedPos() const;
    QString name() const;
    // The item registered under `id`, or null; never adds a key.
    LayoutItem* item(int id) const;

    // Makes `item` a child of the bed and registers it, its leaves and the
    // property uses of its whole subtree. Items already registered here
    // register no second use.
    void addItem(LayoutItem* item);
    // Releases the property uses of the item's subtree that were registered
    // here, unregisters them and takes the item out of the scene without
    // destroying it. An edit view showing the item or an item below it then
    // shows nothing.
    void removeItem(LayoutItem* item);
    // Unregisters an item that is being destroyed: releases the property uses
    // it holds here and drops its entry, without touching the item's children
    // (each leaves on its own destruction) or the scene; an edit view showing
    // the item or an item below it then shows nothing. Nothing for an item
    // this job does not hold.
    void forgetItem(LayoutItem* item);
    // Removes and destroys the job's top-level items (each destroys its own
    // children), then the bed rectangle and the filter.
    void clear();

    // Hover and press handling of the bed; never consumes the event.
    bool handleBedEvent(QGraphicsItem* watched, QEvent* event);

    const int id;
    PrintViewScene* const scene;              // the owner of this job
    CommandProcessor* const commandProcessor; // not owned
    SettingsHub* const settingsHub;           // not owned
    ItemEditView* editView;                   // not owned; null in a scene without an edit view
    GraphicsItemEventFilter* eventFilter = nullptr; // owned
    QGraphicsRectItem* bedRect = nullptr;           // owned; the parent of the job's top-level items
    // Not owned here: the registered items, which belong to the bed (top
    // level) or to their groups.
    QMap<int, LayoutItem*> items;
    Lumbra::Drivers::DeviceDescription device;
    int gridColumn = 0;
    int gridRow = 0;
    QString caption; // "Job " followed by the id

private:
    void registerUses(LayoutItem* item);
    void releaseUses(LayoutItem* item);
};
