// Moves a list of layout items by one displacement; undo moves them back.
// The items' shape.position follows their position.
#pragma once

#include "commands/EditCommand.h"

#include <QList>
#include <QPointF>

class LayoutItem;

class MoveCommand : public EditCommand {
public:
    // `delta` is in the items' parent coordinates (millimetres).
    MoveCommand(PrintViewScene* scene, QList<LayoutItem*> items, QPointF delta);

    void redo() override;
    void undo() override;

    QList<LayoutItem*> items;
    QPointF delta;

private:
    void moveBy(const QPointF& offset);
};
