// Creating items, taking them out and putting them back, and starting their
// automatic packing.
#include "commands/CreateCommand.h"

#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmLoader.h"
#include "algorithm/AutomaticPacking.h"
#include "items/LayoutItem.h"
#include "scene/PrintViewScene.h"

CreateCommand::CreateCommand(PrintViewScene* scene, PrintShape shape, bool normalize, bool autoPack,
                             AlgorithmDescriptor descriptor)
    : EditCommand(scene)
    , shape(std::move(shape))
    , normalize(normalize)
    , autoPack(autoPack)
    , descriptor(std::move(descriptor))
{
}

CreateCommand::~CreateCommand()
{
    if (!itemsInLayout)
        qDeleteAll(createdItems);
}

void CreateCommand::redo()
{
    AlgorithmLoader::instance();
    if (createdItems.isEmpty()) {
        createAndPack();
        return;
    }
    for (LayoutItem* item : qAsConst(createdItems))
        scene->addItem(item);
    itemsInLayout = true;
    if (algorithm)
        algorithm->redo();
}

void CreateCommand::undo()
{
    if (algorithm)
        algorithm->undo();
    for (LayoutItem* item : qAsConst(createdItems))
        scene->removeItem(item);
    itemsInLayout = false;
}

void CreateCommand::createAndPack()
{
    createdItems = scene->createItems(shape, normalize);
    itemsInLayout = true;
    if (autoPack)
        algorithm = startAutomaticPacking(scene, createdItems, descriptor);
}
