// Moves a layout item (and everything below it) into another job; undo moves
// it back into the job it was in when the command was made. The target may
// be pending: a pointer to the id of a job that another command of the same
// result creates, read once at the first redo.
#pragma once

#include "commands/EditCommand.h"

class LayoutItem;

class MoveItemToJobCommand : public EditCommand {
public:
    // Moves into the job `targetJobId`.
    MoveItemToJobCommand(PrintViewScene* scene, LayoutItem* item, int targetJobId);
    // Moves into the job whose id `pendingJobId` holds at the first redo
    // (CreateJobCommand::jobIdPointer); the pointer must stay valid until then.
    MoveItemToJobCommand(PrintViewScene* scene, LayoutItem* item, int* pendingJobId);

    void redo() override;
    void undo() override;

    LayoutItem* item;
    int* pendingJobId = nullptr;
    int targetJobId = -1;
    int previousJobId;
};
