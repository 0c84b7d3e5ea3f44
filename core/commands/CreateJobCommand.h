// Creates a job in a cell of the bed grid; undo removes it. The first redo
// lets the scene choose the id and keeps it, so every later redo recreates
// the job under the same id.
#pragma once

#include "commands/EditCommand.h"

class CreateJobCommand : public EditCommand {
public:
    // `jobId` starts at -1 (not created yet).
    CreateJobCommand(PrintViewScene* scene, int cellX, int cellY);

    void redo() override;
    void undo() override;

    // Where the id of the job lives; valid as long as the command. Job moves
    // recorded together with this command read the id from here at their
    // first redo (MoveItemToJobCommand's pending job id).
    int* jobIdPointer();

    int jobId = -1;
    int cellX;
    int cellY;
};
