// Ungrouping, clustering and regrouping the new items, and their packing run.
#include "algorithm/AutomaticPacking.h"

#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmLoader.h"
#include "algorithm/AlgorithmRun.h"
#include "items/LayoutItem.h"
#include "scene/PrintViewScene.h"

#include <QDebug>

namespace {

// Dissolves `top` into clusters of overlapping items and returns one part per
// cluster: a new group for two or more items, the item itself for one. An
// item that is no group is the only part.
QList<LayoutItem*> packingParts(PrintViewScene* scene, LayoutItem* top)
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

} // namespace

std::shared_ptr<Algorithm> startAutomaticPacking(PrintViewScene* scene, QList<LayoutItem*>& items,
                                                 const AlgorithmDescriptor& descriptor)
{
    std::shared_ptr<Algorithm> packer;
    const QString error = AlgorithmLoader::instance().create(QString::fromLatin1(kPackingAlgorithmId), scene,
                                                             descriptor.parameters, packer);
    if (!error.isEmpty()) {
        qDebug().noquote() << error;
        return nullptr;
    }
    if (!scene->progressDialog) {
        qDebug().noquote() << "The scene has no progress dialog to pack in; the items stay where they are";
        return nullptr;
    }
    items = packingParts(scene, items.front());
    const QList<LayoutItem*> previousSelection = scene->selectedLayoutItems();
    scene->selectItems(items);
    runAlgorithmBehindProgressDialog(
        packer, descriptor.title, [packer] { packer->redo(); },
        [scene, previousSelection](const QString& failure) {
            if (!failure.isEmpty())
                qDebug().noquote() << "Packing failed; the new items stay where they are:" << failure;
            scene->selectItems(previousSelection);
        });
    return packer;
}
