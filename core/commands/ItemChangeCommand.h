// Records an interactive change of one layout item (position, size and
// rotation) as one command. Construction takes a snapshot and stops the item
// from recording its own changes; the caller then changes the item directly
// and calls finish(), which builds the move, resize and rotate that lead from
// the snapshot to the item's present state. The finished command is pushed
// into the history without being run.
#pragma once

#include "commands/EditCommand.h"

#include <QPointF>

#include <memory>

class LayoutItem;
class MoveCommand;
class ResizeCommand;
class RotateCommand;

class ItemChangeCommand : public EditCommand {
public:
    ItemChangeCommand(PrintViewScene* scene, LayoutItem* item);
    ~ItemChangeCommand() override;

    // Builds the three sub-commands from the snapshot and the item's state
    // now, and lets the item record its own changes again.
    void finish();

    // Redo and undo apply, respectively revert, the move, the resize and the
    // rotation in this order. Before finish() they do nothing.
    void redo() override;
    void undo() override;
    // True once finish() has built the sub-commands.
    bool isValid() override;

    LayoutItem* item;
    QPointF startPos; // scene position at construction
    double startWidth;
    double startHeight;
    float startRotation;
    std::shared_ptr<MoveCommand> moveCommand;
    std::shared_ptr<ResizeCommand> resizeCommand;
    std::shared_ptr<RotateCommand> rotateCommand;
};
