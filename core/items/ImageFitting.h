// Where an item's bitmap goes: scaled onto the first and the last straight
// edge of the item's first outline polyline and turned with its first edge.
#pragma once

#include <QPointF>
#include <QSizeF>
#include <QTransform>

#include <vector>

// The placement of a bitmap child in item coordinates (millimetres): scale
// first, then rotate, then move to `position`.
struct ImagePlacement {
    QPointF position;
    float rotationDegrees = 0.0f;
    QPointF scale{1.0, 1.0};

    // The placement as one transform for QGraphicsItem::setTransform. (An
    // item's own rotation property would turn the pixmap before its
    // transform scales it, which misplaces a turned, unevenly scaled image.)
    QTransform transform() const;
};

// Fits an image of `imageSizePx` onto `outlines`.
//
// The first polyline is read in its positive orientation (signedArea of
// PolygonBasics.h): one of negative area is walked the other way round from
// the same first point, as a closed ring, so the order in which the points
// are given never mirrors the image or puts it beside the outline. With A
// the first point of the first polyline, C1 the end of its first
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
