// The raster preview: computed from a snapshot on the pool, shown in the
// material's colours over the dots the outline covers (judged by the
// outline as drawn, for plain, rotated and scaled leaves and leaves in
// rotated or unequally scaled groups), the busy state, resets, the size cap
// and a leaf deleted while its preview runs.
#include "view/ItemRasterPreview.h"

#include "DebugMessageCapture.h"
#include "EventLoop.h"
#include "QtPrinters.h"
#include "TestScene.h"
#include "TestShapes.h"
#include "items/LayoutItem.h"
#include "view/ItemEditView.h"

#include <QCoreApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QPainterPath>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using testsupport::TestScene;

constexpr float kDpi = 127.0f; // 5 dots per millimetre
// At kDpi one dot is 25.4 / 127 = 0.2 mm. The edge comparisons use it as their tolerance, so it
// has to change together with kDpi.
constexpr double kDotMm = 0.2;

// The bounding rectangle of the leaf's outline points as drawn, in its job's
// coordinates.
QRectF drawnBoundsOnBed(const LayoutItem* leaf)
{
    // Each point is mapped before the bounds are taken. Mapping the path's own bounding box
    // instead would give too large a result for a turned outline that doesn't reach the corners of
    // its box.
    const QPainterPath path = leaf->path();
    QPolygonF points;
    for (int k = 0; k < path.elementCount(); ++k)
        points << leaf->mapToScene(QPointF(path.elementAt(k).x, path.elementAt(k).y));
    // Subtracting the job area's scene position here and in pictureOnBed puts both rectangles in
    // the same coordinates, so they can be compared edge by edge.
    return points.boundingRect().translated(-leaf->jobArea->scenePos());
}

// Where the preview picture lies, in the leaf's job coordinates.
QRectF pictureOnBed(const LayoutItem* leaf)
{
    return leaf->pixmapItem->sceneBoundingRect().translated(-leaf->jobArea->scenePos());
}

PrintShape square(QPointF topLeft, double side, float rotation = 0, QPointF scale = QPointF(1, 1))
{
    PrintShape shape = squareShape(topLeft, side);
    shape.rotation = rotation;
    shape.scale = scale;
    return shape;
}

PrintShape groupOf(QPointF position, float rotation, QPointF scale, std::vector<PrintShape> children)
{
    PrintShape group;
    group.position = position;
    group.rotation = rotation;
    group.scale = scale;
    group.children = std::move(children);
    return group;
}

// Member order matters: view refers to the edit view owned by f, so f must stay declared before
// it.
class Preview : public ::testing::Test {
protected:
    Preview()
        : view(*f.editView)
    {
        // Tests that need another resolution overwrite this same field before they start a
        // preview.
        f.settingsHub.devices.at(0).resolution = int(kDpi);
        material = *f.settingsHub.currentMaterial();
    }

    LayoutItem* place(const PrintShape& shape) { return f.scene.createItems(shape, false).front(); }
    static bool allIdle(LayoutItem* item)
    {
        // A group is idle only when none of its leaves is busy; one leaf still running is enough
        // to keep previewOf waiting.
        for (const LayoutItem* leaf : item->leafItems()) {
            if (leaf->previewBusy)
                return false;
        }
        return true;
    }
    bool previewOf(LayoutItem* item)
    {
        view.updateItemPreview(item);
        return testsupport::waitUntil([item] { return allIdle(item); });
    }

    TestScene f;
    ItemEditView& view;
    Material material;
};

TEST_F(Preview, LiesOverTheOutlineAsDrawn)
{
    struct Case {
        const char* name;
        PrintShape shape;
    };
    const Case cases[] = {
        {"plain", square({50, 40}, 30)},
        {"rotated", square({80, 60}, 30, 30.0f)},
        {"scaled", square({50, 40}, 30, 0.0f, {2.0, 0.5})},
        {"in a rotated group", groupOf({100, 100}, 25.0f, {1, 1}, {square({0, 0}, 20), square({30, 10}, 15)})},
        {"rotated in a group scaled unequally",
         groupOf({100, 100}, 0.0f, {2.0, 1.0}, {square({0, 0}, 20, 30.0f), square({30, 10}, 15)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutItem* top = place(c.shape);
        ASSERT_TRUE(previewOf(top));
        // In the groups this is the 20 mm square at the group's origin. In the last case its 30
        // degree turn followed by the 2:1 group scale makes it a slanted parallelogram, which no
        // rotated rectangle could cover exactly.
        LayoutItem* leaf = top->leafItems().front();
        const QTransform onScene = leaf->pixmapItem->sceneTransform();
        // Zero m12 and m21 rule out rotation and shear, and positive m11 and m22 rule out
        // mirroring. The leaf's turn must therefore be in the dots themselves, not in the picture
        // item's transform.
        EXPECT_NEAR(onScene.m12(), 0.0, 1e-9) << "the picture stands upright on the bed";
        EXPECT_NEAR(onScene.m21(), 0.0, 1e-9);
        EXPECT_GT(onScene.m11(), 0.0);
        EXPECT_GT(onScene.m22(), 0.0);
        const QRectF drawn = drawnBoundsOnBed(leaf);
        const QRectF picture = pictureOnBed(leaf);
        EXPECT_NEAR(picture.left(), drawn.left(), kDotMm) << testing::PrintToString(picture) << " over "
                                                          << testing::PrintToString(drawn);
        EXPECT_NEAR(picture.top(), drawn.top(), kDotMm);
        EXPECT_NEAR(picture.right(), drawn.right(), kDotMm);
        EXPECT_NEAR(picture.bottom(), drawn.bottom(), kDotMm);
        const QImage image = leaf->pixmapItem->pixmap().toImage();
        // Rotating, scaling or shearing a square keeps its centre at the centre of its bounding
        // box, so this pixel is inside the outline in every case; a corner pixel would not be.
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), material.engraveColor)
            << "the middle of a square is engraved";
        EXPECT_TRUE(leaf->flags().testFlag(QGraphicsItem::ItemClipsChildrenToShape));
        EXPECT_EQ(leaf->busyIndicator->scene(), nullptr);
    }
}

TEST_F(Preview, WithoutDeviceOrMaterialBlackOnWhiteAtTenDotsPerInch)
{
    // Index -1 selects no device, and the request then falls back to the fixed colours and
    // resolution checked below.
    f.settingsHub.currentDeviceIndex = -1;
    const PreviewRequest request = previewRequestOf(&f.settingsHub);
    EXPECT_EQ(request.light, QColor(255, 255, 255));
    EXPECT_EQ(request.dark, QColor(0, 0, 0));
    EXPECT_EQ(request.dpi, 10.0f);
    // The side is 10 dots at 10 dpi. Turned by 45 degrees its box measures 10 x 1.414 = 14.14
    // dots, hence a picture 14 wide with (7, 7) near its middle.
    LayoutItem* item = place(square({25.4, 25.4}, 25.4, 45.0f));
    ASSERT_TRUE(previewOf(item));
    const QImage image = item->pixmapItem->pixmap().toImage();
    EXPECT_EQ(image.width(), 14) << "25.4 mm x sqrt(2) at 10 dpi";
    EXPECT_EQ(image.pixelColor(7, 7), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white)) << "a corner of the box lies outside the rotated square";
}

TEST_F(Preview, BusyWhileItRunsThenTheViewShowsTheResult)
{
    PrintShape shape = square({10, 10}, 60);
    shape.hasSettings = true;
    shape.settings.rasterize = true;
    LayoutItem* item = place(shape);
    view.setItem(item);
    // The control must start out enabled, or finding it disabled during the run would prove
    // nothing.
    ASSERT_TRUE(view.widgets.previewControlA->isEnabled());
    view.updateItemPreview(item);
    // These checks rely on the result not being delivered before the wait below, so nothing that
    // processes events may come between the start and them.
    EXPECT_TRUE(item->previewBusy);
    EXPECT_EQ(item->busyIndicator->scene(), &f.scene);
    EXPECT_FALSE(view.widgets.previewControlA->isEnabled());
    EXPECT_TRUE(item->pixmapItem->pixmap().isNull()) << "the loaded bitmap (none) shows meanwhile";
    ASSERT_TRUE(testsupport::waitUntil([item] { return !item->previewBusy; }));
    EXPECT_TRUE(view.widgets.previewControlA->isEnabled()) << "the view refreshed for the finished leaf";
    EXPECT_TRUE(view.widgets.previewControlB->isEnabled());
    EXPECT_FALSE(item->pixmapItem->pixmap().isNull());

    // The slot takes no item and acts on the one given to setItem. Besides the picture it must
    // undo the placement the preview gave the pixmap item, or a loaded bitmap would appear
    // shifted.
    view.slotResetItemPreview();
    EXPECT_TRUE(item->pixmapItem->pixmap().isNull());
    EXPECT_EQ(item->pixmapItem->pos(), QPointF(0, 0));
    EXPECT_EQ(item->pixmapItem->rotation(), 0.0);
    EXPECT_EQ(item->pixmapItem->transform(), item->pixmapTransform);
}

TEST_F(Preview, WithoutAPictureOnlyTheBusyIndicatorGoes)
{
    struct Case {
        const char* name;
        PrintShape shape;
        float dpi;
        const char* line;
    };
    // 500 mm at 600 dpi is about 11811 dots a side, some 139 million in all and far above the cap.
    // The second square has only about 150 x 150 dots, so its position alone is the reason for
    // having no picture.
    const Case cases[] = {
        {"above the preview's cap", square({0, 0}, 500), 600.0f, "is larger than the limit of 16777216 dots"},
        {"off its bed", square({700, 10}, 30), kDpi, "covers no dot of its bed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.settingsHub.devices.at(0).resolution = int(c.dpi);
        LayoutItem* item = place(c.shape);
        // Created after the item is placed and anew for each case, so the single expected line can
        // only come from this preview.
        const DebugMessageCapture capture;
        // Ending without a picture must still clear the busy flag; otherwise this wait would not
        // succeed.
        ASSERT_TRUE(previewOf(item));
        EXPECT_EQ(item->busyIndicator->scene(), nullptr);
        EXPECT_TRUE(item->pixmapItem->pixmap().isNull());
        const QStringList lines = capture.messages();
        // Asserted rather than expected, because front() below needs a line to exist.
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.front().startsWith(QString("No raster preview of item %1: ").arg(item->id)));
        EXPECT_TRUE(lines.front().contains(QString::fromLatin1(c.line))) << lines.front().toStdString();
    }
}

TEST_F(Preview, ALeafDeletedWhileItsPreviewRunsIsNeverCompleted)
{
    // At 600 dpi an 80 mm square has about 1890 x 1890 dots, still under the cap but enough work
    // to make it likely that a run is unfinished when its leaf is deleted.
    f.settingsHub.devices.at(0).resolution = 600;
    const PreviewRequest request = previewRequestOf(&f.settingsHub);
    QList<LayoutItem*> completed;
    // Only the pointer is recorded and never followed, since a wrong completion would hand over a
    // deleted leaf.
    const auto count = [&completed](LayoutItem* leaf) { completed.append(leaf); };
    // This leaf survives and shows that completions do arrive; without it an empty list would also
    // pass if nothing were ever delivered.
    LayoutItem* kept = place(square({10, 10}, 80));
    kept->showBusyIndicator();
    startLeafPreview(kept, request, count);
    for (int k = 0; k < 3; ++k) {
        LayoutItem* item = place(square({10, 10}, 80));
        item->showBusyIndicator();
        startLeafPreview(item, request, count);
        // removeItem passes ownership back to the caller, which makes the delete below the test's
        // job.
        f.scene.removeItem(item);
        delete item;
    }
    // The same deletion, now started through the view, which must also let go of its current item.
    LayoutItem* shown = place(square({10, 10}, 80));
    view.setItem(shown);
    view.updateItemPreview(shown);
    f.scene.removeItem(shown);
    delete shown;
    EXPECT_EQ(view.currentItem, nullptr);

    // The order matters: first all workers finish, then the kept leaf's completion arrives, then
    // the remaining events are flushed. A late completion for a deleted leaf would thus be in the
    // list before it is compared.
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(testsupport::waitUntil([kept] { return !kept->previewBusy; }));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(completed, QList<LayoutItem*>{kept});
}

} // namespace
