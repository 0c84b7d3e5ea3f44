// A stand-in packing plug-in for the host's tests: "PackSheets" puts the
// selected items side by side on a shelf along the top of the current job's
// bed, a gap apart, and leaves every item that would pass the bed's right
// edge where it is. Its parameters: "Gap" (float, millimetres), "Order"
// (an enumeration: as selected or reversed), "Top" (int, the shelf's
// distance from the bed's top edge in millimetres) and "BinId" (int, -1 for
// none: the item with that id stays where it is, as a packer keeps the item
// it packs into). Progress 50 after the parts are measured, 100 at the end.
#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmExport.h"
#include "algorithm/AlgorithmPlugin.h"
#include "algorithm/AlgorithmSignalBus.h"
#include "algorithm/EnumParameterHolder.h"
#include "commands/MoveCommand.h"
#include "commands/MoveItemToJobCommand.h"
#include "items/LayoutItem.h"
#include "scene/PrintViewScene.h"

#include <QObject>

#include <algorithm>

class ShelfOrder : public QObject {
    Q_OBJECT
    Q_PROPERTY(Values value MEMBER value)
public:
    enum Values { AsSelected = 0, Reversed = 1 };
    Q_ENUM(Values)

    explicit ShelfOrder(Values value) : QObject(nullptr), value(value)
    {
        registerEnumHolderConverters<ShelfOrder>();
    }

    Values value;
};

namespace {

// The bounding rectangle of the part's leaf outlines in its parent's coordinates.
QRectF partRect(const LayoutItem* part)
{
    QRectF rect;
    for (const LayoutItem* leaf : part->leafItems()) {
        for (const QPolygonF& polyline : leaf->path().toSubpathPolygons(leaf->itemTransform(part->parentItem())))
            rect |= polyline.boundingRect();
    }
    return rect;
}

class ShelfPacker : public Algorithm {
public:
    using Algorithm::Algorithm;

    bool run() override
    {
        const float gap = parameter<float>("Gap");
        const int top = parameter<int>("Top");
        const int bin = parameter<int>("BinId");
        QList<LayoutItem*> parts = scene->selectedLayoutItems();
        if (parameter<ShelfOrder::Values>("Order") == ShelfOrder::Reversed)
            std::reverse(parts.begin(), parts.end());
        emit bus->progressChanged(50);
        double left = gap;
        for (LayoutItem* part : parts) {
            const QRectF rect = partRect(part);
            if (part->id == bin || left + rect.width() > scene->bedSize().width())
                continue;
            children.append(std::make_shared<MoveItemToJobCommand>(scene, part, scene->currentJobId));
            children.append(std::make_shared<MoveCommand>(
                scene, QList<LayoutItem*>{part}, QPointF(left - rect.left(), top + gap - rect.top())));
            left += rect.width() + gap;
        }
        emit bus->progressChanged(100);
        return true;
    }
};

AlgorithmDescriptor describeAlgorithm()
{
    AlgorithmDescriptor descriptor;
    descriptor.id = "PackSheets";
    descriptor.title = "Pack Objects";
    descriptor.parameters = {
        {"Gap", "Space between parts (mm)", QVariant(5.0f)},
        {"Order", "Order of the parts on the shelf",
         QVariant::fromValue(EnumHolderPool<ShelfOrder>::descriptorDefault(ShelfOrder::AsSelected))},
        {"Top", "Distance of the shelf from the bed's top edge (mm)", QVariant(0)},
        {"BinId", "Id of the item that stays where it is (-1 for none)", QVariant(-1)},
    };
    return descriptor;
}

} // namespace

LAYOUT_ALGORITHM_PLUGIN_EXPORTS(ShelfPacker, describeAlgorithm)

#include "ShelfPackerPlugin.moc"
