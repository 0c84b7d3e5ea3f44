// Scene bounding rectangles of path items.
#include "items/ItemBounds.h"

#include <QGraphicsPathItem>
#include <QGraphicsScene>

#include <gtest/gtest.h>

namespace {

// The first subpath covers x 0..10, y 0..5 and the second x 20..25, y -5..0, which together make
// the rectangle (0, -5, 25, 10). The parts do not touch, so a result that follows only one of them
// is too small.
QPainterPath twoSubpaths()
{
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(10, 0);
    path.lineTo(10, 5);
    path.moveTo(20, -5);
    path.lineTo(25, 0);
    return path;
}

} // namespace

TEST(ItemSceneBoundingRect, UnitesSubpathsInSceneCoordinates)
{
    QGraphicsScene scene;
    auto* parent = new QGraphicsRectItem(0, 0, 500, 500);
    scene.addItem(parent);
    parent->setPos(100, 200);
    auto* item = new QGraphicsPathItem(twoSubpaths(), parent);
    item->setPos(5, 5);
    item->setPen(QPen(Qt::black, 40)); // the pen does not widen the outline rectangle
    // The offsets of parent and item add up to (105, 205), and the outline starts 5 above its
    // origin, hence the top at 200.
    EXPECT_EQ(itemSceneBoundingRect(item), QRectF(105, 200, 25, 10));

    item->setTransform(QTransform().rotate(90));
    const QRectF turned = itemSceneBoundingRect(item);
    // A turn by 90 degrees sends (x, y) to (-y, x): y -5..5 becomes x -5..5 and x 0..25 becomes y
    // 0..25, still offset by (105, 205).
    EXPECT_NEAR(turned.left(), 105 - 5, 1e-9);
    EXPECT_NEAR(turned.top(), 205, 1e-9);
    EXPECT_NEAR(turned.width(), 10, 1e-9);
    EXPECT_NEAR(turned.height(), 25, 1e-9);
}

TEST(ItemSceneBoundingRect, IgnoresChildItems)
{
    QGraphicsPathItem item(twoSubpaths());
    // The child belongs to the item on the stack and is deleted with it.
    auto* child = new QGraphicsPathItem(twoSubpaths(), &item);
    child->setPos(1000, 1000);
    EXPECT_EQ(itemSceneBoundingRect(&item), QRectF(0, -5, 25, 10));
}

TEST(ItemSceneBoundingRect, DegeneratePathsGiveNullRectangles)
{
    QGraphicsPathItem empty;
    EXPECT_TRUE(itemSceneBoundingRect(&empty).isNull());

    QPainterPath point;
    point.moveTo(3, 4);
    point.lineTo(3, 4);
    QGraphicsPathItem dot(point);
    EXPECT_TRUE(itemSceneBoundingRect(&dot).isNull());

    QPainterPath line;
    line.moveTo(3, 4);
    line.lineTo(3, 14);
    QGraphicsPathItem stroke(line);
    // A rectangle is null only when width and height are both 0, so a straight line keeps its
    // place and length.
    EXPECT_EQ(itemSceneBoundingRect(&stroke), QRectF(3, 4, 0, 10));
}
