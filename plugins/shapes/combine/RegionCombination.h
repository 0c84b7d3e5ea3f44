// The Boolean operations of the region combination: operands taken from
// layout items as they lie on their bed, combined by Clipper.
#pragma once

#include <QList>
#include <QPointF>
#include <QPolygonF>

#include <polyclipping/clipper.hpp>

class LayoutItem;

// One operand: an outline in millimetres relative to `position`.
struct PositionedPolygon {
    QPolygonF outline;
    QPointF position;
};

// The item's approximate outline (layoutItemOutline, level 3) as it lies on
// its bed: with the item's scale and rotation, and those of the groups it
// sits in, relative to the item's position in its job area's coordinates.
// An item in no job is taken in scene coordinates.
PositionedPolygon positionedPolygonFromItem(const LayoutItem* item);

// The operand's points moved by its position, in Clipper units through the
// checked conversion (throws ClipperLib::clipperException for a coordinate
// Clipper cannot hold).
ClipperLib::Path positionedPolygonToPath(const PositionedPolygon& polygon);

// Subjects and clips moved by their positions and combined by `type` with the
// positive fill rule, each path cleaned at 1.415 units first (a path Clipper
// refuses takes no part). Outer outlines and holes come out as separate
// polygons, in Clipper's order. Throws ClipperLib::clipperException for
// coordinates Clipper cannot hold.
QList<QPolygonF> clipPositionedPolygons(const QList<PositionedPolygon>& subjects,
                                        const QList<PositionedPolygon>& clips, ClipperLib::ClipType type);

// a ∪ b.
QList<QPolygonF> uniteRegions(const PositionedPolygon& a, const PositionedPolygon& b);
// a minus b.
QList<QPolygonF> subtractRegions(const PositionedPolygon& a, const PositionedPolygon& b);
// a ∩ b.
QList<QPolygonF> intersectRegions(const PositionedPolygon& a, const PositionedPolygon& b);
