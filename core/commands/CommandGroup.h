// A command made of child commands: redo applies them first to last, undo
// reverts them last to first. Null children are skipped.
#pragma once

#include "commands/EditCommand.h"

#include <QList>

#include <memory>

class CommandGroup : public EditCommand {
public:
    CommandGroup(PrintViewScene* scene, QList<std::shared_ptr<EditCommand>> children);

    void redo() override;
    void undo() override;

    QList<std::shared_ptr<EditCommand>> children;
};
