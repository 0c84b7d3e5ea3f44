// Where an item's bitmap goes: scaled onto the first and the last straight
// edge of the item's first outline polyline and turned with its first edge.
#pragma once

#include <QPointF>
#include <QSizeF>

#include <vector>

// The placement of a bitmap child in item coordinates (millimetres), applied
// as QGraphicsItem does: scale first, then rotate, then move to `position`.
struct ImagePlacement {
    QPointF position;
    float rotationDegrees = 0.0f;
    QPointF scale{1.0, 1.0};
};

// Fits an image of `imageSizePx` onto `outlines`.
//
// With A the first point of the first polyline, C1 the end of its first
// straight edge (collinear points passed) and C2 the end of its last straight
// edge walked back from the last-but-one point (the last point closes the
// polyline): the image is placed at A, its width scaled to |C1 - A| along
// A->C1 (the rotation is the signed angle of that edge), and its height
// scaled to |C2 - A| on the side of the edge where C2 lies (mirrored when C2
// lies to the right of A->C1 in y-down item coordinates).
//
// Degenerate outlines fall back to the bounding rectangle of all outline
// points, unturned: no polyline, a first polyline of fewer than three
// points, a walk that meets no corner before leaving the polyline (all points
// on one line), or A->C1 and A->C2 parallel or of zero length. A dimension
// of that rectangle below 1e-8 takes its scale from the other dimension, so
// the image keeps its proportions; with both below 1e-8 (a single point or
// no points) the image keeps its pixel size. An empty image size gives the
// identity placement.
ImagePlacement fitImageToOutline(const std::vector<std::vector<QPointF>>& outlines, QSizeF imageSizePx);
