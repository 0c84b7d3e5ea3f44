// Layout items for the rasterizer tests.
#include "RasterItems.h"

#include "TestScene.h"
#include "items/LayoutItem.h"

#include <QGraphicsPixmapItem>
#include <QPixmap>

namespace rastertest {

LayoutItem* addRasterItem(testsupport::TestScene& fixture, const QPainterPath& pathMm, QPointF positionMm,
                          const QImage& image)
{
    auto* item = new LayoutItem(pathMm, &fixture.settingsHub);
    item->recordUndo = false;
    item->id = fixture.scene.assignItemId(-1);
    item->loadedImage = image;
    if (image.isNull()) {
        item->pixmapItem = new QGraphicsPixmapItem(QPixmap(), item);
    } else {
        const QRectF box = pathMm.boundingRect();
        item->pixmapItem = new QGraphicsPixmapItem(QPixmap::fromImage(image), item);
        item->pixmapItem->setTransform(QTransform::fromTranslate(box.left(), box.top())
                                           .scale(box.width() / image.width(), box.height() / image.height()));
    }
    item->pixmapTransform = item->pixmapItem->transform();
    item->setPos(positionMm);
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

} // namespace rastertest
