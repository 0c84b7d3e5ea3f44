// Applying and reverting a recorded move, without recording it again.
#include "commands/MoveCommand.h"

#include "items/LayoutItem.h"
#include "items/RecordUndoPause.h"

// Shifts each item by a relative offset, so undo returns an item to its old place only if it still
// stands where redo left it.
MoveCommand::MoveCommand(PrintViewScene* scene, QList<LayoutItem*> items, QPointF delta)
    : EditCommand(scene)
    , items(std::move(items))
    , delta(delta)
{
}

void MoveCommand::redo()
{
    moveBy(delta);
}

void MoveCommand::undo()
{
    moveBy(-delta);
}

void MoveCommand::moveBy(const QPointF& offset)
{
    for (LayoutItem* item : items) {
        const RecordUndoPause pause(item);
        const QPointF target = item->pos() + offset;
        item->setPos(target);
        // Written separately so that the stored shape agrees with the graphics position.
        item->shape.position = target;
    }
}
