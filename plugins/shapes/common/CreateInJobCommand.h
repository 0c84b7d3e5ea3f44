// A CreateCommand whose items belong in a given job. The item factory puts
// new items into the current job; a shape plug-in's result is given in the
// coordinates of the job of the items it was computed from, so it has to
// land there whichever job is current when it is made.
#pragma once

#include "commands/CreateCommand.h"

#include <QList>

#include <memory>

class MoveItemToJobCommand;

class CreateInJobCommand : public CreateCommand {
public:
    // Creates `shape` (normalize on, no packing) into job `jobId`; -1, or an
    // id that names no job when the items are made, leaves them in the job
    // the factory chose.
    CreateInJobCommand(PrintViewScene* scene, PrintShape shape, int jobId);
    ~CreateInJobCommand() override;

    // Creates (or puts back) the items, then moves those outside the job
    // into it; a later redo repeats the same moves.
    void redo() override;
    // Moves the items back where the factory put them, then takes them out.
    void undo() override;

    int jobId;
    QList<std::shared_ptr<MoveItemToJobCommand>> moves;

private:
    bool movesMade = false;
};
