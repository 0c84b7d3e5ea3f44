// The outline of a layout item as one polygon, for the packer and the shape
// plug-ins, and its outlines as drawn.
#pragma once

#include <QPolygonF>
#include <QVector>

class LayoutItem;

// The item's outline in its own unrotated frame, relative to its position,
// with its scale applied, simplified at level 3 when `approximate` is set and
// only cleaned (level 0) otherwise.
//
// A leaf runs all path elements together into one polygon (curve elements are
// read as points), turned back by the item's rotation and given the positive
// orientation of signedArea. A group unites the approximate outlines of its
// layout-item children, each turned forward by the child's rotation and moved
// to the child's position, then scales the union by the group's scale; other
// children (the image, the busy indicator) do not count. May return an empty
// polygon, never throws for an item without a path.
//
// Reads the item tree: call it while the tree does not change.
QPolygonF layoutItemOutline(const LayoutItem* item, bool approximate);

// The item's outlines as drawn, in the frame of layoutItemOutline and
// neither cleaned nor simplified: one polygon per subpath of a leaf's path,
// in order and in the direction drawn (curves flattened); a group gives its
// layout-item members' polygons, each turned forward by its member's
// rotation, moved to its position and scaled by the group's scale, member by
// member in child order. Empty for a leaf without a path and a group without
// members. What an outline of the packer must hold, or stay inside, so the
// cut follows what is drawn.
//
// Reads the item tree: call it while the tree does not change.
QVector<QPolygonF> layoutItemDrawnOutlines(const LayoutItem* item);
