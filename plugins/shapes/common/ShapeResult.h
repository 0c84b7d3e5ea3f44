// What the shape plug-ins share about their result: the red outline shape
// they create and the job it belongs in.
#pragma once

#include "records/PrintShape.h"

#include <QColor>
#include <QList>
#include <QPolygonF>

class LayoutItem;
class PrintViewScene;

// The pen colour of every result outline: opaque red.
QColor resultColour();

// A default parent shape with one child per polygon, in order, each made by
// shapeFromPolygon in the result colour (one closed outline, pen width 1).
// No polygon gives a shape without children.
PrintShape redOutlinesShape(const QList<QPolygonF>& polygons);

// The id of the job on whose bed the item lies (the job whose bed is the
// item's jobArea); -1 for an item in no job (or a null item). Not the
// scene's jobIdOfItem, which gives the job recorded for the item's id, or 0.
int bedJobId(const PrintViewScene& scene, const LayoutItem* item);

// The item's position in its job area's coordinates (millimetres from the
// top-left corner of its bed); its scene position when it lies in no job.
QPointF positionInJob(const LayoutItem* item);
