// Ordered application and reverse-order reversal of child commands.
#include "commands/CommandGroup.h"

// Runs several commands as one by forwarding to each child it shares ownership of.
CommandGroup::CommandGroup(PrintViewScene* scene, QList<std::shared_ptr<EditCommand>> children)
    : EditCommand(scene)
    , children(std::move(children))
{
}

void CommandGroup::redo()
{
    for (const auto& child : children) {
        if (child)
            child->redo();
    }
}

void CommandGroup::undo()
{
    // With no children, i starts at -1 and the loop is skipped.
    for (int i = children.size() - 1; i >= 0; --i) {
        if (children[i])
            children[i]->undo();
    }
}
