// Resizes a list of layout items to one width and height (millimetres, base
// size times scale); undo gives them the size they had before.
#pragma once

#include "commands/EditCommand.h"

#include <QList>

class LayoutItem;

class ResizeCommand : public EditCommand {
public:
    ResizeCommand(PrintViewScene* scene, QList<LayoutItem*> items, double fromWidth, double fromHeight,
                  double toWidth, double toHeight);

    void redo() override;
    void undo() override;

    QList<LayoutItem*> items;
    double fromWidth;
    double fromHeight;
    double toWidth;
    double toHeight;

private:
    void resizeTo(double width, double height);
};
