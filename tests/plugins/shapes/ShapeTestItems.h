// Items the shape plug-in tests share: an L-shaped leaf and turning an item.
#pragma once

#include "TestScene.h"
#include "items/LayoutItem.h"

#include <QPainterPath>

namespace shapetests {

// An L of 30 x 30 mm with 10 mm arms (area 500), its corner at the item's
// origin, placed at `position`; in no job yet.
inline LayoutItem* makeEll(testsupport::TestScene& fixture, QPointF position)
{
    LayoutItem* item = fixture.makeItem(QRectF(position, QSizeF(30, 30)));
    QPainterPath ell;
    ell.moveTo(0, 0);
    ell.lineTo(0, 30);
    ell.lineTo(10, 30);
    ell.lineTo(10, 10);
    ell.lineTo(30, 10);
    ell.lineTo(30, 0);
    ell.closeSubpath();
    item->setPath(ell);
    return item;
}

inline void turn(LayoutItem* item, float degrees)
{
    item->shape.rotation = degrees;
    item->applyShapeTransform();
}

} // namespace shapetests
