// Clusters of layout items that overlap or touch, and the tests that decide
// whether two clusters belong together. PrintViewScene::clusterItems builds
// the clusters; these are the pieces it is made of.
#pragma once

#include <QList>
#include <QPainterPath>
#include <QRectF>

class LayoutItem;

// Items that overlap or touch, with the union of their scene bounding
// rectangles. The items are not owned.
struct ItemCluster {
    QRectF bounds;
    QList<LayoutItem*> items;
};

// Whether two clusters belong together: one's bounds contain the other's, or
// the bounds overlap (with positive area) and some item of `a` and some item
// of `b` have scene outlines (the items' stroked shapes) that intersect or
// touch (pathsTouch). Clusters with null bounds never belong together.
bool itemsOverlap(const ItemCluster& a, const ItemCluster& b);

// Whether some element point of `a` and some element point of `b` (move,
// line and curve points alike) are closer than 0.5 in Manhattan distance
// (|dx| + |dy| < 0.5). False when either path is empty.
bool pathsTouch(const QPainterPath& a, const QPainterPath& b);

// Merges the clusters in passes until a pass merges nothing: cluster j is
// merged into the earlier cluster i when itemsOverlap(i, j); i's bounds become
// the union and j's items are appended to i's. The result keeps the order of
// the clusters' first items. Every item's scene outline is computed once for
// the whole call, so the items must not move while it runs.
QList<ItemCluster> mergeOverlappingClusters(QList<ItemCluster> clusters);
