// The record that describes an item to create: placement, pen, outline
// polylines in item coordinates (millimetres), optional image, optional laser
// settings and child shapes (a shape with children becomes a group).
#pragma once

#include "records/PrintSettings.h"

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QTransform>

#include <vector>

struct PrintShape {
    int id = -1;                  // -1: the scene assigns the next free id
    QPointF position{0.0, 0.0};   // in the parent (the job's bed or the group), millimetres
    float rotation = 0.0f;        // degrees
    QPointF scale{1.0, 1.0};
    QColor color;                 // invalid by default
    float penWidth = 1.0f;        // cosmetic pen width; the item pen takes it truncated
    std::vector<std::vector<QPointF>> outlines;
    QString imageUri;             // "data:" or "file:" URI, or empty for none
    bool hasSettings = false;     // `settings` is meaningful and wins over property mappings
    PrintSettings settings;
    std::vector<PrintShape> children;
};

// A leaf shape whose single outline is `points`, closed when its ends differ
// by more than 1e-12 in x or y. An empty polygon gives one empty outline.
PrintShape shapeFromPolygon(const QPolygonF& points, QColor color);

// The linear part of the shape's placement in its parent: scale by `scale`
// first, then rotate by `rotation` degrees (QTransform::rotate). A point p
// of the shape's outlines lies at position + shapeTransform(shape).map(p) in
// the parent; a layout item's transform is this one.
QTransform shapeTransform(const PrintShape& shape);

// Moves the shape's own outlines (not its children's) so that their minimum
// corner is at the origin, and moves `position` by that corner as the shape's
// rotation and scale map it, so every outline point stays where it was in
// the parent. A shape without outline points is left unchanged.
void normalizeOutlines(PrintShape& shape);
