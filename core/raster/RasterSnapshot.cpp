// Copying what the rasterizer needs of an item.
#include "raster/RasterSnapshot.h"

#include "items/ItemBounds.h"
#include "items/LayoutItem.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QPainterPath>

// Fills the snapshot in stages, identity and settings first, then geometry relative to the job
// area, then the bitmap's placement, and returns early with a problem text as soon as an item, job
// area or pixmap child it needs is null.
RasterSnapshot takeRasterSnapshot(const LayoutItem* item)
{
    RasterSnapshot snapshot;
    if (!item) {
        snapshot.problem = QStringLiteral("There is no item to rasterize");
        return snapshot;
    }
    snapshot.itemId = item->id;
    snapshot.settings = item->settings;
    if (!item->jobArea) {
        snapshot.problem = QStringLiteral("The item %1 is in no job, so it has no bed to be rasterized on").arg(item->id);
        return snapshot;
    }
    const QGraphicsRectItem* job = item->jobArea;
    snapshot.itemToJob = item->itemTransform(job);
    // Mapped before flattening, so curves are split finely enough for the job area's scale, not
    // the item's own.
    snapshot.outlineMm = snapshot.itemToJob.map(item->path()).toSubpathPolygons();
    // Only a shift: a left edge at scene x 120 with the job at 100 gives 20.
    snapshot.boundsMm = itemSceneBoundingRect(item).translated(-job->scenePos());
    snapshot.bedMm = job->rect();
    snapshot.bitmap = item->loadedImage;
    if (!item->pixmapItem) {
        snapshot.problem = QStringLiteral("The item %1 has no bitmap child to place its image").arg(item->id);
        return snapshot;
    }
    snapshot.hasPixmapChild = true;
    snapshot.jobToPixmap = job->itemTransform(item->pixmapItem);
    snapshot.pixmapSize = item->pixmapItem->boundingRect().size();
    return snapshot;
}
