// The shared result shape of the shape plug-ins and the job it belongs in.
#include "ShapeResult.h"

#include "items/LayoutItem.h"
#include "scene/PrintJob.h"
#include "scene/PrintViewScene.h"

#include <QGraphicsRectItem>

// Builds the red result shape and finds an item's job and its position there. Both lookups go by
// the item's jobArea, so an item without one gets -1 and its scene position.
QColor resultColour()
{
    return QColor(255, 0, 0, 255);
}

PrintShape redOutlinesShape(const QList<QPolygonF>& polygons)
{
    PrintShape shape;
    shape.children.reserve(std::size_t(polygons.size()));
    for (const QPolygonF& polygon : polygons)
        shape.children.push_back(shapeFromPolygon(polygon, resultColour()));
    return shape;
}

int jobIdOfItem(const PrintViewScene& scene, const LayoutItem* item)
{
    if (item == nullptr || item->jobArea == nullptr)
        return -1;
    // Jobs are matched by comparing bed pointers; empty job entries are skipped.
    for (const auto& [id, job] : scene.jobs)
        if (job && job->bedRect == item->jobArea)
            return id;
    return -1;
}

QPointF positionInJob(const LayoutItem* item)
{
    // Unlike jobIdOfItem, this needs a non-null item.
    const QPointF scenePosition = item->scenePos();
    return item->jobArea ? item->jobArea->mapFromScene(scenePosition) : scenePosition;
}
