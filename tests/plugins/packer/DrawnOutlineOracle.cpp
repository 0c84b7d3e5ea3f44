// The drawn outlines of layout items in their jobs.
#include "DrawnOutlineOracle.h"

#include "items/LayoutItem.h"
#include "scene/PrintViewScene.h"

#include <QGraphicsRectItem>
#include <QPainterPath>
#include <QTransform>

namespace drawnoracle {

namespace {

// Climbs only while the parent is itself a LayoutItem. Any other parent ends the climb, so the
// cast back from QGraphicsItem is only made on an item whose type is known. An item without a
// parent is its own top level.
const LayoutItem* topLevel(const LayoutItem* item)
{
    const QGraphicsItem* top = item;
    while (top->parentItem() != nullptr && top->parentItem()->type() == LayoutItem::Type)
        top = top->parentItem();
    return static_cast<const LayoutItem*>(top);
}

void collect(const LayoutItem* item, const QGraphicsItem* job, QVector<QPolygonF>& rings)
{
    // A group adds no ring of its own path, only those of its LayoutItem children, at any depth.
    if (item->isGroup) {
        for (const QGraphicsItem* child : item->childItems()) {
            if (child->type() == LayoutItem::Type)
                collect(static_cast<const LayoutItem*>(child), job, rings);
        }
        return;
    }
    // The identity transform leaves the subpaths in the item's own coordinates, so the mapping
    // below is the only one applied. Without a job it goes to the scene.
    for (const QPolygonF& subpath : item->path().toSubpathPolygons(QTransform()))
        rings.append(job ? item->mapToItem(job, subpath) : item->mapToScene(subpath));
}

} // namespace

QVector<QPolygonF> drawnInJob(const LayoutItem* item)
{
    QVector<QPolygonF> rings;
    // The job is read from the top-level item, so a nested item may be passed too.
    collect(item, topLevel(item)->jobArea, rings);
    return rings;
}

QVector<QPolygonF> bedArea(double widthMm, double heightMm)
{
    return {QPolygonF({{0, 0}, {widthMm, 0}, {widthMm, heightMm}, {0, heightMm}})};
}

std::vector<std::string> packingProblems(const PrintViewScene& scene, const QList<LayoutItem*>& judged,
                                         const QVector<QPolygonF>& area, const QVector<QPolygonF>& keptFree)
{
    std::vector<drawnjudge::DrawnItem> items;
    for (int k = 0; k < judged.size(); ++k) {
        LayoutItem* item = judged[k];
        items.push_back({"item " + std::to_string(k) + " (id " + std::to_string(item->id) + ")",
                         scene.jobIdOfItem(item), drawnInJob(item)});
    }
    return drawnjudge::packingProblems(items, area, keptFree);
}

} // namespace drawnoracle
