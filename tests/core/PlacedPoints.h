// Where a description puts the points of its outlines, computed by hand for
// tests that judge placement, apart from the scene's and the records' code.
#pragma once

#include "records/PrintShape.h"

#include <QPointF>

#include <cmath>

// The point `p` of `shape`'s outlines in the shape's parent: scaled by
// shape.scale, turned by shape.rotation degrees as QTransform::rotate turns
// (x cos a - y sin a, x sin a + y cos a), then moved by shape.position.
inline QPointF placedInParent(const PrintShape& shape, QPointF p)
{
    const double a = double(shape.rotation) * M_PI / 180.0;
    const double x = p.x() * shape.scale.x();
    const double y = p.y() * shape.scale.y();
    return shape.position + QPointF(x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a));
}
