// Creating and removing a job of the bed grid.
#include "commands/CreateJobCommand.h"

#include "scene/PrintJob.h"
#include "scene/PrintViewScene.h"

// Adds or removes one job through the scene, carrying its id from one redo to the next.
CreateJobCommand::CreateJobCommand(PrintViewScene* scene, int cellX, int cellY)
    : EditCommand(scene)
    , cellX(cellX)
    , cellY(cellY)
{
}

void CreateJobCommand::redo()
{
    // Passes -1 the first time; the id stored here is what undo removes.
    jobId = scene->createJob(cellX, cellY, jobId)->id;
}

void CreateJobCommand::undo()
{
    scene->removeJob(jobId);
}

int* CreateJobCommand::jobIdPointer()
{
    return &jobId;
}
