// Layout items for the rasterizer tests.
#include "RasterItems.h"

#include "TestScene.h"
#include "items/LayoutItem.h"
#include "scene/PrintViewScene.h"

#include <QGraphicsPixmapItem>
#include <QPixmap>

#include <random>

namespace rastertest {

// Sets the fields a run reads from the item: the bitmap, its pixmap child, the child's transform
// and the position in mm. The test scene holds the item once it is added, so a test must keep the
// fixture alive for as long as it uses the pointer.
LayoutItem* addRasterItem(testsupport::TestScene& fixture, const QPainterPath& pathMm, QPointF positionMm,
                          const QImage& image)
{
    LayoutItem* item = fixture.scene.newLayoutItem(pathMm, -1, [&](LayoutItem* made) {
        made->loadedImage = image;
        if (image.isNull()) {
            made->pixmapItem = new QGraphicsPixmapItem(QPixmap(), made);
        } else {
            const QRectF box = pathMm.boundingRect();
            made->pixmapItem = new QGraphicsPixmapItem(QPixmap::fromImage(image), made);
            // Pixel coordinates are scaled to mm first and then moved to the box's corner. A 40 x
            // 10 bitmap over a 120 x 20 mm outline gets 3 mm a pixel across and 2 mm down. A
            // non-null image has at least one pixel each way, so neither division meets zero.
            made->pixmapItem->setTransform(QTransform::fromTranslate(box.left(), box.top())
                                               .scale(box.width() / image.width(), box.height() / image.height()));
        }
        // Read back from the child after both branches, so with an empty pixmap it is the
        // identity.
        made->pixmapTransform = made->pixmapItem->transform();
        made->setPos(positionMm);
    });
    fixture.scene.addItem(item);
    return item;
}

QPainterPath rectPath(double widthMm, double heightMm)
{
    QPainterPath path;
    path.addRect(QRectF(0.0, 0.0, widthMm, heightMm));
    return path;
}

QImage greyImage(int width, int height, int grey)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgb(grey, grey, grey));
    return image;
}

QImage noiseImage(int width, int height, unsigned seed)
{
    // The standard fixes the sequence of mt19937 for a seed, and % 256 takes the low byte of each
    // draw.
    std::mt19937 engine(seed);
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(int(engine() % 256), int(engine() % 256), int(engine() % 256),
                                       int(engine() % 256)));
    return image;
}

} // namespace rastertest
