// Building the item context menu and its handlers.
#include "view/ItemContextMenu.h"

#include "commands/CommandGroup.h"
#include "commands/CommandProcessor.h"
#include "commands/MoveItemToJobCommand.h"
#include "items/LayoutItem.h"
#include "scene/PrintViewScene.h"
#include "settings/PrintProperty.h"
#include "settings/SettingsHub.h"
#include "view/ItemEditView.h"

#include <QMenu>
#include <QSet>

#include <algorithm>

namespace {

using PropertyOfLeaf = PrintProperty (*)(const LayoutItem& leaf);

// The key carries the id alone: the colour is left invalid and the width 0. The colour and width
// keys below do the reverse and carry -1 as id.
PrintProperty idProperty(const LayoutItem& item)
{
    return PrintProperty(PrintProperty::Id, QColor(), 0.0f, item.id, 0);
}

PrintProperty colorProperty(const LayoutItem& leaf)
{
    return PrintProperty(PrintProperty::Color, leaf.shape.color, 0.0f, -1, 0);
}

PrintProperty widthProperty(const LayoutItem& leaf)
{
    return PrintProperty(PrintProperty::Width, QColor(), leaf.shape.penWidth, -1, 0);
}

// Works on the selected items themselves, so a selected group is mapped under its own id and its
// leaves are not visited.
void mapSelectedIds(PrintViewScene* scene, SettingsHub* hub, const LaserProfile& profile)
{
    for (LayoutItem* selected : scene->selectedLayoutItems())
        hub->mapPropertyToProfile(idProperty(*selected), profile);
}

// Each distinct property of the selected items' leaves is mapped once.
void mapSelectedLeaves(PrintViewScene* scene, SettingsHub* hub, const LaserProfile& profile,
                       PropertyOfLeaf propertyOf)
{
    // The set spans the whole selection, not one item, so a colour shared by leaves of two
    // selected items reaches the hub once. Leaves with pen widths 0.1, 0.1 and 0.3 give two calls.
    QSet<PrintProperty> mapped;
    for (LayoutItem* selected : scene->selectedLayoutItems()) {
        for (LayoutItem* leaf : selected->leafItems()) {
            const PrintProperty property = propertyOf(*leaf);
            if (mapped.contains(property))
                continue;
            mapped.insert(property);
            hub->mapPropertyToProfile(property, profile);
        }
    }
}

// `opener` supplies the command processor and the edit view only; what moves is the selection,
// whether or not the opener is part of it.
void moveSelectedToJob(PrintViewScene* scene, LayoutItem* opener, int jobId)
{
    // The commands are all built before one is executed, so the walk over the selection is
    // finished when items start changing jobs.
    QList<std::shared_ptr<EditCommand>> moves;
    for (LayoutItem* selected : scene->selectedLayoutItems())
        moves.append(std::make_shared<MoveItemToJobCommand>(scene, selected, jobId));
    // Returning here keeps an empty group from becoming an undo step.
    if (moves.isEmpty() || !opener->commandProcessor)
        return;
    // Leaving its job empties the view; it shows the moved item again.
    ItemEditView* view = opener->editView;
    // Must be read before the moves are executed, because they can clear the view's current item.
    LayoutItem* shown = view ? view->currentItem : nullptr;
    opener->commandProcessor->execute(std::make_shared<CommandGroup>(scene, moves), true);
    // `shown` is non-null only when `view` is, so this test also guards the dereference of `view`.
    // If the view still shows the item, it is not refreshed.
    if (shown && view->currentItem != shown)
        view->setItem(shown);
}

void resetSelectedRotation(PrintViewScene* scene)
{
    for (LayoutItem* selected : scene->selectedLayoutItems()) {
        // Clears the item's own transform first; the shape must then hold rotation 0 before it is
        // applied, or the old angle would come back. The shape's scale is not touched here, and no
        // undo command is created.
        selected->resetTransform();
        selected->shape.rotation = 0.0f;
        selected->applyShapeTransform();
    }
}

// Each run lowers by one step: an item at 0 goes to -1, then to -2. The selected items keep their
// order among themselves, since each moves by the same amount.
void lowerSelected(PrintViewScene* scene)
{
    for (LayoutItem* selected : scene->selectedLayoutItems())
        selected->setZValue(selected->zValue() - 1.0);
}

void addMapMenus(QMenu& menu, LayoutItem* item, PrintViewScene* scene)
{
    QMenu* map = menu.addMenu(QStringLiteral("Map"));
    QMenu* byId = map->addMenu(QStringLiteral("ID"));
    QMenu* byColor = map->addMenu(QStringLiteral("Color"));
    QMenu* byWidth = map->addMenu(QStringLiteral("Width"));
    SettingsHub* hub = item->settingsHub;
    // The three submenus already exist at this point, so without a hub the menu keeps its layout
    // and they stay empty.
    if (!hub)
        return;
    for (const LaserProfile& profile : hub->profiles()) {
        // `profile` is captured by value because the loop variable is gone when the action is
        // triggered. `hub` is a raw pointer and must still be alive then; with the scene as
        // context, the handler is disconnected when the scene is destroyed.
        QObject::connect(byId->addAction(profile.name), &QAction::triggered, scene,
                         [scene, hub, profile] { mapSelectedIds(scene, hub, profile); });
        QObject::connect(byColor->addAction(profile.name), &QAction::triggered, scene,
                         [scene, hub, profile] { mapSelectedLeaves(scene, hub, profile, colorProperty); });
        QObject::connect(byWidth->addAction(profile.name), &QAction::triggered, scene,
                         [scene, hub, profile] { mapSelectedLeaves(scene, hub, profile, widthProperty); });
    }
}

void addMoveMenu(QMenu& menu, LayoutItem* item, PrintViewScene* scene)
{
    QMenu* moveTo = menu.addMenu(QStringLiteral("Move to"));
    QList<int> jobIds = scene->jobIds();
    // Sorts a local list by number before the labels are made, so "Job 10" follows "Job 2";
    // sorting the labels as text would put it first.
    std::sort(jobIds.begin(), jobIds.end());
    for (const int jobId : jobIds) {
        QAction* action = moveTo->addAction(QStringLiteral("Job ") + QString::number(jobId, 10));
        // The handler keeps `item` as a raw pointer and the connection is tied to the scene, not
        // to the item, so the item must outlive the menu.
        QObject::connect(action, &QAction::triggered, scene, [scene, item, jobId] { moveSelectedToJob(scene, item, jobId); });
    }
}

void addTransformMenu(QMenu& menu, PrintViewScene* scene)
{
    QMenu* transform = menu.addMenu(QStringLiteral("Transform"));
    QObject::connect(transform->addAction(QStringLiteral("Reset")), &QAction::triggered, scene,
                     [scene] { resetSelectedRotation(scene); });
    QObject::connect(transform->addAction(QStringLiteral("Move to back")), &QAction::triggered, scene,
                     [scene] { lowerSelected(scene); });
}

// Returned by reference so that setContextMenuRunner can assign to it. It is created empty on the
// first call, which runContextMenu takes as no runner installed.
ContextMenuRunner& installedRunner()
{
    static ContextMenuRunner runner;
    return runner;
}

} // namespace

std::unique_ptr<QMenu> buildItemContextMenu(LayoutItem* item, PrintViewScene* scene)
{
    // The submenus added below belong to this menu and are deleted with it.
    auto menu = std::make_unique<QMenu>();
    addMapMenus(*menu, item, scene);
    addMoveMenu(*menu, item, scene);
    addTransformMenu(*menu, scene);
    return menu;
}

void runContextMenu(QMenu& menu, QPoint screenPos)
{
    // Held by reference, not copied, so a runner must not install another one while it is running.
    const ContextMenuRunner& runner = installedRunner();
    if (runner) {
        runner(menu, screenPos);
        return;
    }
    menu.exec(screenPos);
}

void setContextMenuRunner(ContextMenuRunner runner)
{
    installedRunner() = std::move(runner);
}
