// Photo-like bitmaps and the leaves that carry them.
#include "PhotoItems.h"

#include "TestScene.h"

#include "items/LayoutItem.h"

#include <QGraphicsPixmapItem>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <random>

namespace testsupport {

// Makes a grainy test picture and hangs a picture on a layout leaf, so that a caller can feed the
// output of the first function to the second. Neither puts the leaf into a scene, but making one
// takes an id from the given scene.
QImage photoLikeBitmap(int sizePixels)
{
    // The shading and edges of a 1200-pixel picture, scaled to the size.
    const double scale = 1200.0 / sizePixels;
    // The fixed seed repeats the grain from run to run. Drawing once per pixel in row order ties
    // each value to its place.
    std::mt19937 engine(5);
    std::normal_distribution<double> grain(0.0, 12.0);
    QImage image(sizePixels, sizePixels, QImage::Format_RGB32);
    for (int y = 0; y < sizePixels; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < sizePixels; ++x) {
            // At 600 pixels the scale is 2, so pixel 300 gets the shading of pixel 600 in a
            // 1200-pixel picture.
            const double shade = 128.0 + 90.0 * std::sin(x * scale * 0.011) * std::cos(y * scale * 0.007)
                + ((int(x * scale) / 97 + int(y * scale) / 131) % 2) * 30.0;
            const int value = std::clamp(int(shade + grain(engine)), 0, 255);
            line[x] = qRgb(value, std::clamp(value + 10, 0, 255), std::clamp(value - 10, 0, 255));
        }
    }
    return image;
}

LayoutItem* makeBitmapItem(TestScene& scene, const QPainterPath& outlineMm, const QImage& bitmap, QSizeF bitmapMm)
{
    auto* item = new LayoutItem(outlineMm, &scene.settingsHub);
    item->recordUndo = false;
    item->id = scene.scene.assignItemId(-1);
    item->loadedImage = bitmap;
    item->pixmapItem = new QGraphicsPixmapItem(QPixmap::fromImage(bitmap), item);
    // A bitmap 1000 pixels wide over 50 mm is scaled by 0.05 mm a pixel. The bitmap must not be
    // empty, as its width and height are divisors.
    item->pixmapItem->setTransform(
        QTransform::fromScale(bitmapMm.width() / bitmap.width(), bitmapMm.height() / bitmap.height()));
    item->settings.rasterizationMode = PrintSettings::OneBitPerPixel;
    item->settings.ditheringMode = PrintSettings::Ordered8x8;
    item->settings.textureFilter = PrintSettings::Bilinear;
    return item;
}

} // namespace testsupport
