// What the rasterizer reads of a layout item, copied at one moment: the
// outline and its transform in the frame of the item's job area, the
// item's extent on the bed, the bitmap with the placement of its pixmap
// child, and the raster settings. Taken on the GUI thread, it lets the
// rasterizing run on another thread while the item goes on changing (or is
// deleted): a snapshot shares nothing with the item that the item could
// change.
#pragma once

#include "records/PrintSettings.h"

#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

class LayoutItem;

struct RasterSnapshot {
    int itemId = -1;
    // Why the item cannot be rasterized (there is none, it is in no job or
    // has no bitmap child); empty when it can. Without an item or a job the
    // fields below keep their defaults; without a bitmap child the outline
    // and extent are still set.
    QString problem;
    QList<QPolygonF> outlineMm; // the item's subpaths in the job area's frame, curves flattened
    QTransform itemToJob;       // the item's own coordinates to the job area's
    QRectF boundsMm;            // the item's scene bounding rectangle, measured from the bed's top-left corner
    QRectF bedMm;               // the bed rectangle in the job area's frame
    bool hasPixmapChild = false;
    QTransform jobToPixmap;     // the job area's coordinates to the pixmap child's
    QSizeF pixmapSize;          // the pixmap child's bounding size, in its own units
    QImage bitmap;              // the item's bitmap as loaded; null without one
    PrintSettings settings;
};

// The snapshot of `item` now. GUI thread (or wherever the item is not being
// changed); reads the item, its job area and its pixmap child.
RasterSnapshot takeRasterSnapshot(const LayoutItem* item);
