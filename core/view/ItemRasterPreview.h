// The raster preview of a layout item: each leaf rasterized at the current
// device's resolution, drawn between the current material's two colours and
// shown in place of the leaf's bitmap, clipped to its outline, until the
// preview is reset.
//
// The leaf is read once, on the GUI thread, into a raster snapshot; the
// work runs on Qt's global pool from that snapshot alone, so the user may go
// on editing (or delete the leaf) meanwhile. The picture is laid over the
// dots the chunk covers (the rasterizer clips them to the bed) through the
// exact inverse of the leaf's transform into its job at snapshot time, so it
// lies where the leaf's outline was, in a rotated group or a group scaled
// unequally as well.
#pragma once

#include <QColor>
#include <QImage>
#include <QMetaType>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <optional>

class LayoutItem;
class SettingsHub;

// The colours and the resolution of a preview.
struct PreviewRequest {
    QColor light = QColor(255, 255, 255, 255); // untouched material (no dot)
    QColor dark = QColor(0, 0, 0, 255);        // fully engraved material
    float dpi = 10.0f;                          // dots per inch
};

// The hub's current material's base and engrave colours (white and black
// without a current material or hub) and its current device's resolution
// (10 dots per inch without a current device or hub).
PreviewRequest previewRequestOf(SettingsHub* hub);

// The largest preview, in dots: 2^24. A preview is an ARGB image and a
// pixmap of it per leaf (128 MiB at this size), so its cap lies far below
// the rasterizer's.
constexpr std::int64_t kMaxPreviewDots = std::int64_t(1) << 24;

// What a preview task hands back: the picture and the part of the job area
// it covers (millimetres in job coordinates), or the reason there is none.
struct PreviewPicture {
    QImage image;
    QRectF extentMm;
    QString problem; // empty when `image` holds the picture
};

// Starts the preview of `leaf` (a layout item that is no group) through its
// previewWatcher; a preview still running for it is superseded. When the
// task has finished, on the GUI thread: the picture replaces the pixmap
// child's content (with ItemClipsChildrenToShape on the leaf), the busy
// indicator is hidden and `finished` is called with the leaf. An empty
// picture, a preview above kMaxPreviewDots or one the rasterizer refuses
// only hides the indicator, with one debug line; so does a task that threw
// (the watcher writes that line). Nothing is called once the leaf is gone.
void startLeafPreview(LayoutItem* leaf, const PreviewRequest& request, std::function<void(LayoutItem*)> finished);

// The transform of a pixmap child (at position 0, rotation 0) of a leaf
// whose transform into its job is `leafToJob`, that lays an image of
// `imageSize` pixels over `extentMm` of the job: pixels scaled to
// millimetres, moved to the extent, then mapped back through the inverse of
// `leafToJob`. None when `leafToJob` cannot be inverted or the image is
// empty.
std::optional<QTransform> previewPixmapTransform(const QTransform& leafToJob, const QRectF& extentMm, QSize imageSize);

Q_DECLARE_METATYPE(PreviewPicture)
