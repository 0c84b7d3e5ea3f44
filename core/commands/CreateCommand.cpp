// Creating items, packing them automatically behind the progress dialog, and
// taking them out and putting them back.
#include "commands/CreateCommand.h"

#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmLoader.h"
#include "algorithm/AlgorithmSignalBus.h"
#include "items/LayoutItem.h"
#include "scene/PrintViewScene.h"
#include "tasks/ProgressDialog.h"

#include <QDebug>
#include <QGraphicsItem>
#include <QProgressBar>

namespace {

const QString kPackingAlgorithmId = QStringLiteral("PackSheets");

// Qt computes an item's scene transform when it is first asked for and
// caches it; the scene prunes its selection list when it is read. The
// packing run asks for both on a pool thread while the GUI thread goes on,
// so both are brought up to date here first and the run only reads them.
void settleSceneTransforms(QGraphicsItem* item)
{
    item->sceneTransform();
    for (QGraphicsItem* child : item->childItems())
        settleSceneTransforms(child);
}

void prepareSceneForPoolReads(PrintViewScene* scene)
{
    for (QGraphicsItem* item : scene->items()) {
        if (!item->parentItem())
            settleSceneTransforms(item);
    }
    scene->selectedLayoutItems();
}

} // namespace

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
    if (!autoPack)
        return;
    std::shared_ptr<Algorithm> packer;
    const QString error = AlgorithmLoader::instance().create(kPackingAlgorithmId, scene, descriptor.parameters, packer);
    if (!error.isEmpty()) {
        qDebug().noquote() << error;
        return;
    }
    if (!scene->progressDialog) {
        qDebug().noquote() << "The scene has no progress dialog to pack in; the items stay where they are";
        return;
    }
    algorithm = std::move(packer);
    createdItems = packingParts(createdItems.front());
    startPacking();
}

QList<LayoutItem*> CreateCommand::packingParts(LayoutItem* top)
{
    QList<LayoutItem*> members = scene->ungroup(top);
    if (members.isEmpty()) {
        members.append(top);
    } else {
        // Out of its job and without members: nobody else holds it.
        delete top;
    }
    QList<LayoutItem*> parts;
    for (const ItemCluster& cluster : scene->clusterItems(members)) {
        if (cluster.items.size() >= 2)
            parts.append(scene->groupItems(cluster.items, nullptr, -1));
        else if (cluster.items.size() == 1)
            parts.append(cluster.items.front());
    }
    return parts;
}

void CreateCommand::startPacking()
{
    const QList<LayoutItem*> previousSelection = scene->selectedLayoutItems();
    scene->selectItems(createdItems);
    prepareSceneForPoolReads(scene);

    ProgressDialog* dialog = scene->progressDialog;
    QProgressBar* bar = dialog->progressBar;
    AlgorithmSignalBus* bus = algorithm->bus.get();
    QObject::connect(bus, &AlgorithmSignalBus::progressChanged, bar, &QProgressBar::setValue);

    // The task and the completion hold the algorithm themselves, so they
    // never reach back into this command.
    const std::shared_ptr<Algorithm> packer = algorithm;
    PrintViewScene* const target = scene;
    dialog->run(
        descriptor.title,
        [packer] {
            packer->run();
            return true;
        },
        [packer, target, previousSelection, bus, bar](bool finished) {
            if (finished) {
                packer->redo();
            } else {
                // Whatever a failed run recorded is no result.
                packer->children.clear();
                qDebug().noquote() << "Packing failed; the new items stay where they are";
            }
            target->selectItems(previousSelection);
            QObject::disconnect(bus, nullptr, bar, nullptr);
        });
}
