// One part of a packing run: a grown, positively oriented outline with the id
// and rotation of the item it stands for. The bin and the fixed obstacles of a
// bin use the same record.
#pragma once

#include <QPolygonF>
#include <QVector>

class LayoutItem;

struct NestPart {
    // Part: in the item's own frame (rotation taken out, position at the
    // origin), grown by the minimum distance. Bin and obstacles: in job
    // coordinates.
    QPolygonF outline;
    // The record's id in its run, unique among the run's records (items'
    // own ids may repeat); the bin is always -1, obstacles above every part.
    int itemId = -1;
    double rotation = 0.0;    // degrees the part is to have when placed
    LayoutItem* item = nullptr; // null for the bin, obstacles and plain-polygon parts
    bool isRectangle = false; // only for the plain rectangle of the bed

    NestPart() = default;
    NestPart(QPolygonF outline, int itemId, double rotation, LayoutItem* item = nullptr, bool isRectangle = false)
        : outline(std::move(outline)), itemId(itemId), rotation(rotation), item(item), isRectangle(isRectangle)
    {
    }
};

// The outline grown by `minDistMm` (Clipper offsetting with mitred corners,
// then cleaned) reduced to one ring that covers all of it: the one ring of
// positive area (a slot that growing closes, whose cavity Clipper may return
// first, keeps its outer ring), or, when growing leaves several pieces of
// positive area (a self-crossing outline, separate members of a group), the
// convex hull of all of them. An empty polygon when nothing of positive area
// is left: a line, a zero-area outline, or a thin part that a negative
// distance erases.
QPolygonF grownPartOutline(const QPolygonF& outlineMm, double minDistMm);

// The outline a part is packed by: the simplified outline grown by
// `minDistMm` (grownPartOutline) and made to hold every drawn outline grown
// by the same distance (coveringOutline), so no drawn outline of a packed
// item crosses another's or leaves the bin. When the simplified outline keeps
// no area but the drawn ones have some (a strip thinner than the cleaning's
// closeness, a finely digitised circle), the part is packed by its drawn
// outlines. Empty when neither has area (a line). Throws
// ClipperLib::clipperException for coordinates Clipper cannot hold.
QPolygonF safePartOutline(const QPolygonF& simplifiedMm, const QVector<QPolygonF>& drawnMm, double minDistMm);
