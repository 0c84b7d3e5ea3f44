// Applying and reverting a recorded rotation, without recording it again.
#include "commands/RotateCommand.h"

#include "items/LayoutItem.h"
#include "items/RecordUndoPause.h"

// Writes an absolute angle into each item's shape, with redo and undo differing only in the angle
// they pass.
RotateCommand::RotateCommand(PrintViewScene* scene, QList<LayoutItem*> items, float fromRotation, float toRotation)
    : EditCommand(scene)
    , items(std::move(items))
    , fromRotation(fromRotation)
    , toRotation(toRotation)
{
}

void RotateCommand::redo()
{
    rotateTo(toRotation);
}

void RotateCommand::undo()
{
    rotateTo(fromRotation);
}

void RotateCommand::rotateTo(float rotation)
{
    for (LayoutItem* item : items) {
        const RecordUndoPause pause(item);
        // The angle must be stored first, because the transform is rebuilt from the shape and
        // would otherwise keep the old rotation.
        item->shape.rotation = rotation;
        item->applyShapeTransform();
    }
}
