// Creating a shape plug-in's result in its job.
#include "CreateInJobCommand.h"

#include "algorithm/AlgorithmDescriptor.h"
#include "commands/MoveItemToJobCommand.h"
#include "scene/PrintViewScene.h"

#include <utility>

// Adds moves into a target job to plain item creation. The first redo() creates the items and
// records a move for each one that landed elsewhere; later redos replay that list, and undo() runs
// it backwards before the items go.
CreateInJobCommand::CreateInJobCommand(PrintViewScene* scene, PrintShape shape, int jobId)
    : CreateCommand(scene, std::move(shape), true, false, AlgorithmDescriptor())
    , jobId(jobId)
{
}

CreateInJobCommand::~CreateInJobCommand() = default;

void CreateInJobCommand::redo()
{
    CreateCommand::redo();
    // Built after the base redo(), because the loop reads createdItems.
    if (!movesMade) {
        movesMade = true;
        const bool jobExists = jobId != -1 && scene->jobIds().contains(jobId);
        for (LayoutItem* item : createdItems)
            if (jobExists && scene->jobIdOfItem(item) != jobId)
                moves.append(std::make_shared<MoveItemToJobCommand>(scene, item, jobId));
    }
    for (const auto& move : moves)
        move->redo();
}

void CreateInJobCommand::undo()
{
    for (auto it = moves.crbegin(); it != moves.crend(); ++it)
        (*it)->undo();
    CreateCommand::undo();
}
