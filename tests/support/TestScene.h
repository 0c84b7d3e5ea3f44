// The host's scene with plain layout items and groups made directly, in place
// of the item factory, for tests and benchmarks that need items of exact
// outlines without a design record.
#pragma once

#include "HostScene.h"

#include <QColor>
#include <QList>
#include <QRectF>

class LayoutItem;

namespace testsupport {

class TestScene : public host::HostScene {
public:
    using host::HostScene::HostScene;

    // A leaf wired by PrintViewScene::newLayoutItem whose outline is `rectMm`
    // moved to the origin, placed at the rectangle's top-left corner, with a
    // cosmetic pen of that colour and width. The item is in no job yet.
    LayoutItem* makeItem(const QRectF& rectMm, QColor color = Qt::black, float penWidth = 1.0f, int requestedId = -1);
    // A group wired by PrintViewScene::newLayoutItem, at the origin, holding
    // `members` (items in no job) as children at their current positions.
    // The group is in no job yet.
    LayoutItem* makeGroup(const QList<LayoutItem*>& members, int requestedId = -1);
};

} // namespace testsupport
