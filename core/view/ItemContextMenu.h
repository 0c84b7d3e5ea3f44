// The context menu of layout items: maps a design property of the selected
// items (their ids, pen colours or pen widths) to a laser profile, moves the
// selected items to another job as one undo step, resets their rotation or
// lowers them in the stacking order.
#pragma once

#include <QPoint>

#include <functional>
#include <memory>

class LayoutItem;
class PrintViewScene;
class QGraphicsSceneContextMenuEvent;
class QMenu;

// The menu of `item` (the item that opened it) in `scene`, built without
// being run: "Map" holding "ID", "Color" and "Width", each with one action
// per laser profile of the item's settings hub (none without profiles);
// "Move to" with one action "Job <id>" per job of the scene, ids ascending;
// "Transform" with "Reset" and "Move to back". Each handler works through
// the scene's selection as it is when the handler runs, in id order; "Move
// to" records one undo step through the item's command processor (nothing
// for an empty selection), and the edit view goes on showing the item it
// showed. The menu has no parent (the caller owns it); its actions are
// connected with the scene as context object.
std::unique_ptr<QMenu> buildItemContextMenu(LayoutItem* item, PrintViewScene* scene);

// Runs a built menu at a screen position and returns once the chosen
// action's handler has run, or nothing was chosen.
using ContextMenuRunner = std::function<void(QMenu& menu, QPoint screenPos)>;

// Runs `menu` through the installed runner; without one with QMenu::exec.
void runContextMenu(QMenu& menu, QPoint screenPos);
// Installs `runner` (tests choose an action without a modal loop); an empty
// function restores QMenu::exec.
void setContextMenuRunner(ContextMenuRunner runner);
