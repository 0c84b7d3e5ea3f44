// Starting, computing and showing the raster preview of one leaf.
#include "view/ItemRasterPreview.h"

#include "device/DeviceUnits.h"
#include "items/LayoutItem.h"
#include "raster/ChunkPreview.h"
#include "raster/RasterSnapshot.h"
#include "raster/Rasterizer.h"
#include "settings/SettingsHub.h"

#include <QDebug>
#include <QGraphicsPixmapItem>
#include <QPixmap>

#include <utility>

namespace {

// Rasterizes and draws the snapshot; runs on a pool thread.
PreviewPicture renderPreview(const RasterSnapshot& snapshot, const PreviewRequest& request)
{
    // Failure is reported through `problem`: whenever it is non-empty, the image and extent are
    // not to be used.
    PreviewPicture picture;
    const std::unique_ptr<Lumbra::Job::RasterChunk> chunk =
        rasterizeSnapshot(snapshot, request.dpi, 1.0f, &picture.problem, kMaxPreviewDots);
    // Must be tested before the chunk is dereferenced below.
    if (!picture.problem.isEmpty())
        return picture;
    picture.image = renderChunkPreview(*chunk, 1.0f, request.light, request.dark);
    if (picture.image.isNull()) {
        picture.problem = QStringLiteral("the item covers no dot of its bed");
        return picture;
    }
    // The chunk is measured in dots and the extent in millimetres: at 254 dpi there are 10 dots
    // per millimetre, so a chunk 500 dots wide covers 50 mm.
    const double dotsPerMm = double(request.dpi) / Lumbra::Job::kMillimetresPerInch;
    picture.extentMm = QRectF(chunk->x / dotsPerMm, chunk->y / dotsPerMm, chunk->width / dotsPerMm,
                              chunk->height / dotsPerMm);
    return picture;
}

// The leaf had its pixmap child when the snapshot was taken (the rasterizer
// refuses a leaf without), and a leaf keeps its pixmap child.
void showPicture(LayoutItem* leaf, const PreviewPicture& picture, const QTransform& leafToJob)
{
    // Worked out before the leaf is touched, so a leaf that cannot be placed keeps the bitmap it
    // shows.
    const std::optional<QTransform> placement =
        previewPixmapTransform(leafToJob, picture.extentMm, picture.image.size());
    if (!placement) {
        qDebug().noquote() << QStringLiteral("No raster preview of item %1: its transform cannot be inverted")
                                  .arg(leaf->id);
        return;
    }
    // The picture fills an upright rectangle of the bed, which a rotated leaf does not; clipping
    // hides what lies outside the leaf's outline.
    leaf->setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    QGraphicsPixmapItem* pixmap = leaf->pixmapItem;
    pixmap->setPixmap(QPixmap::fromImage(picture.image));
    // The placement describes the whole mapping, so a remaining offset or angle of the pixmap item
    // would shift the picture.
    pixmap->setPos(0.0, 0.0);
    pixmap->setRotation(0.0);
    pixmap->setTransform(*placement);
}

} // namespace

PreviewRequest previewRequestOf(SettingsHub* hub)
{
    // Each missing source leaves its own defaults in place: without a material the colours stay,
    // without a device the resolution does.
    PreviewRequest request;
    if (!hub)
        return request;
    if (const Material* material = hub->currentMaterial()) {
        request.light = material->baseColor;
        request.dark = material->engraveColor;
    }
    if (const DeviceEntry* device = hub->currentDevice())
        request.dpi = float(device->resolution);
    return request;
}

void startLeafPreview(LayoutItem* leaf, const PreviewRequest& request, std::function<void(LayoutItem*)> finished)
{
    qRegisterMetaType<PreviewPicture>("PreviewPicture");
    // Taken here, before the task starts, so that the pool thread works on the snapshot and does
    // not touch the leaf.
    RasterSnapshot snapshot = takeRasterSnapshot(leaf);
    // Copied out before the snapshot is moved into the task. The picture is later placed with the
    // transform it was rendered with, even if the leaf has been moved meanwhile.
    const QTransform leafToJob = snapshot.itemToJob;
    const int leafId = leaf->id;
    auto task = [snapshot = std::move(snapshot), request] {
        return QVariant::fromValue(renderPreview(snapshot, request));
    };
    // The completion lives in the leaf's own watcher, so it goes with the
    // leaf and never sees a deleted one.
    auto done = [leaf, leafToJob, leafId, finished = std::move(finished)](QVariant result) {
        // A result of another type carries no picture; it skips the display but still reaches the
        // clean-up below.
        if (result.userType() == qMetaTypeId<PreviewPicture>()) {
            const PreviewPicture picture = result.value<PreviewPicture>();
            if (picture.problem.isEmpty())
                showPicture(leaf, picture, leafToJob);
            else
                qDebug().noquote() << QStringLiteral("No raster preview of item %1: %2").arg(leafId).arg(picture.problem);
        }
        // Runs on success and failure alike, and before `finished`, because that callback may show
        // the leaf again and read its busy state.
        leaf->hideBusyIndicator();
        if (finished)
            finished(leaf);
    };
    leaf->previewWatcher.run(std::move(task), std::move(done), [](int) {});
}

std::optional<QTransform> previewPixmapTransform(const QTransform& leafToJob, const QRectF& extentMm, QSize imageSize)
{
    // Also keeps the divisions below from dividing by zero.
    if (imageSize.isEmpty())
        return std::nullopt;
    bool invertible = false;
    const QTransform jobToLeaf = leafToJob.inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    // QTransform products apply from left to right: pixels to millimetres, then to the extent's
    // place in the job, then into the leaf. For 500 pixels over 50 mm starting at x = 20, pixel
    // 250 becomes 25, then 45 mm, and jobToLeaf takes it from there.
    return QTransform::fromScale(extentMm.width() / imageSize.width(), extentMm.height() / imageSize.height())
        * QTransform::fromTranslate(extentMm.left(), extentMm.top()) * jobToLeaf;
}
