// Turns a list of layout items to one rotation; undo gives them the rotation
// they had before. The items' shape.rotation follows, and the transform is
// rebuilt from the shape (scale first, then rotation).
#pragma once

#include "commands/EditCommand.h"

#include <QList>

class LayoutItem;

class RotateCommand : public EditCommand {
public:
    // Rotations in degrees.
    RotateCommand(PrintViewScene* scene, QList<LayoutItem*> items, float fromRotation, float toRotation);

    void redo() override;
    void undo() override;

    QList<LayoutItem*> items;
    float fromRotation;
    float toRotation;

private:
    void rotateTo(float rotation);
};
