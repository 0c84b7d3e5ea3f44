// Moving an item between jobs and back.
#include "commands/MoveItemToJobCommand.h"

#include "scene/PrintViewScene.h"

// Sends an item to a job and back by job id. The job of origin is looked up at construction, so
// the command must be made before the item moves.
MoveItemToJobCommand::MoveItemToJobCommand(PrintViewScene* scene, LayoutItem* item, int targetJobId)
    : EditCommand(scene)
    , item(item)
    , targetJobId(targetJobId)
    , previousJobId(scene->jobIdOfItem(item))
{
}

MoveItemToJobCommand::MoveItemToJobCommand(PrintViewScene* scene, LayoutItem* item, int* pendingJobId)
    : EditCommand(scene)
    , item(item)
    , pendingJobId(pendingJobId)
    , previousJobId(scene->jobIdOfItem(item))
{
}

void MoveItemToJobCommand::redo()
{
    if (pendingJobId) {
        targetJobId = *pendingJobId;
        // Clearing the pointer makes later redos use the stored id, without reading the other
        // command again.
        pendingJobId = nullptr;
    }
    scene->moveItemToJob(item, targetJobId);
}

void MoveItemToJobCommand::undo()
{
    scene->moveItemToJob(item, previousJobId);
}
