// History truncation, appending and stepping through the undo history.
#include "commands/CommandProcessor.h"

// Keeps a linear undo history as a list plus a cursor. Undo and redo move the cursor, while
// execute cuts the list after it before appending, so currentIndex stays between -1 and
// history.size() - 1.
CommandProcessor::CommandProcessor(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<EditCommand*>();
}

CommandProcessor::~CommandProcessor() = default;

void CommandProcessor::execute(std::shared_ptr<EditCommand> cmd, bool run)
{
    // With five entries and currentIndex 2, entries 4 and 3 go and three remain.
    while (history.size() > currentIndex + 1)
        history.removeLast();
    history.append(cmd);
    ++currentIndex;
    if (run && cmd)
        cmd->redo();
}

void CommandProcessor::execute(EditCommand* cmd, bool run)
{
    // The new shared pointer becomes the owner, so cmd must not already belong to another one.
    execute(std::shared_ptr<EditCommand>(cmd), run);
}

bool CommandProcessor::canUndo() const
{
    return currentIndex >= 0;
}

bool CommandProcessor::canRedo() const
{
    return currentIndex + 1 < history.size();
}

void CommandProcessor::undo()
{
    if (!canUndo())
        return;
    // Keep the command alive while its undo runs, whatever the slots do.
    const std::shared_ptr<EditCommand> cmd = history[currentIndex];
    --currentIndex;
    if (cmd)
        cmd->undo();
    // A null history entry still moves the cursor and is announced with a null pointer.
    emit onUndo(cmd.get());
}

void CommandProcessor::redo()
{
    if (!canRedo())
        return;
    const std::shared_ptr<EditCommand> cmd = history[currentIndex + 1];
    ++currentIndex;
    if (cmd)
        cmd->redo();
    emit onRedo(cmd.get());
}
