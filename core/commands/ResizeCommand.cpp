// Applying and reverting a recorded resize, without recording it again.
#include "commands/ResizeCommand.h"

#include "items/LayoutItem.h"
#include "items/RecordUndoPause.h"

// Sets each item to an absolute size, so repeating a redo does not accumulate. Redo and undo share
// one loop and differ only in the stored size they pass.
ResizeCommand::ResizeCommand(PrintViewScene* scene, QList<LayoutItem*> items, double fromWidth, double fromHeight,
                             double toWidth, double toHeight)
    : EditCommand(scene)
    , items(std::move(items))
    , fromWidth(fromWidth)
    , fromHeight(fromHeight)
    , toWidth(toWidth)
    , toHeight(toHeight)
{
}

void ResizeCommand::redo()
{
    resizeTo(toWidth, toHeight);
}

void ResizeCommand::undo()
{
    resizeTo(fromWidth, fromHeight);
}

void ResizeCommand::resizeTo(double width, double height)
{
    for (LayoutItem* item : items) {
        // The pause lasts until the end of this pass, so it covers both setters.
        const RecordUndoPause pause(item);
        item->setWidth(float(width), false);
        item->setHeight(float(height), false);
    }
}
