// The shared result shape of the shape plug-ins and the job it belongs in.
#include "ShapeResult.h"

#include "items/LayoutItem.h"
#include "scene/PrintJob.h"
#include "scene/PrintViewScene.h"

#include <QGraphicsRectItem>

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

int bedJobId(const PrintViewScene& scene, const LayoutItem* item)
{
    // A null item is caught before its jobArea is read. The -1 returned for no job makes
    // CreateInJobCommand leave the new items where the factory put them.
    const PrintJob* job = item ? scene.jobOfBed(item->jobArea) : nullptr;
    return job ? job->id : -1;
}

QPointF positionInJob(const LayoutItem* item)
{
    const QPointF scenePosition = item->scenePos();
    // With an unrotated, unscaled bed at scene (100, 0), an item at scene (130, 40) gives (30,
    // 40).
    return item->jobArea ? item->jobArea->mapFromScene(scenePosition) : scenePosition;
}
