// Item descriptions for the tests that create items.
#pragma once

#include "records/PrintShape.h"

#include <QPointF>

// A leaf: a closed square outline of `side` millimetres from its own origin,
// placed at `topLeft`.
inline PrintShape squareShape(QPointF topLeft, double side)
{
    PrintShape shape;
    shape.color = QColor(Qt::red);
    shape.outlines = {{{0, 0}, {side, 0}, {side, side}, {0, side}, {0, 0}}};
    shape.position = topLeft;
    return shape;
}
