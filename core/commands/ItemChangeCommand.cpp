// Snapshot, completion and replay of an interactive change of one item.
#include "commands/ItemChangeCommand.h"

#include "commands/MoveCommand.h"
#include "commands/ResizeCommand.h"
#include "commands/RotateCommand.h"
#include "items/LayoutItem.h"

namespace {

// Captures an item's position, effective size and rotation at construction, then has finish()
// compare them with the current values and build three commands. Redo and undo delegate to those
// and do nothing until all three exist. Size is base size times scale, so a base width of 50 at
// scale 1.5 is recorded as 75.
double currentWidth(const LayoutItem* item)
{
    return double(item->baseWidth) * item->shape.scale.x();
}

double currentHeight(const LayoutItem* item)
{
    return double(item->baseHeight) * item->shape.scale.y();
}

} // namespace

ItemChangeCommand::ItemChangeCommand(PrintViewScene* scene, LayoutItem* item)
    : EditCommand(scene)
    , item(item)
    , startPos(item->scenePos())
    , startWidth(currentWidth(item))
    , startHeight(currentHeight(item))
    , startRotation(item->shape.rotation)
{
    // Within this class finish() alone turns this back on, so each construction needs a matching
    // call.
    item->recordUndo = false;
}

ItemChangeCommand::~ItemChangeCommand() = default;

void ItemChangeCommand::finish()
{
    const QList<LayoutItem*> items{item};
    // The sub-commands are built but not run, since the item already has its final state.
    moveCommand = std::make_shared<MoveCommand>(scene, items, item->scenePos() - startPos);
    resizeCommand =
        std::make_shared<ResizeCommand>(scene, items, startWidth, startHeight, currentWidth(item), currentHeight(item));
    rotateCommand = std::make_shared<RotateCommand>(scene, items, startRotation, item->shape.rotation);
    item->recordUndo = true;
}

void ItemChangeCommand::redo()
{
    if (!isValid())
        return;
    moveCommand->redo();
    resizeCommand->redo();
    rotateCommand->redo();
}

void ItemChangeCommand::undo()
{
    if (!isValid())
        return;
    moveCommand->undo();
    resizeCommand->undo();
    rotateCommand->undo();
}

bool ItemChangeCommand::isValid()
{
    return moveCommand && resizeCommand && rotateCommand;
}
