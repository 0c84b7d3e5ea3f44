// Raster snapshots: what a snapshot rasterizes is what the item was when it
// was taken, however the item changes afterwards or even when it is gone,
// and rasterizing the item itself is rasterizing its snapshot.
#include "RasterItems.h"

#include "TestScene.h"
#include "items/LayoutItem.h"
#include "raster/RasterSnapshot.h"
#include "raster/Rasterizer.h"

#include <gtest/gtest.h>

#include <functional>

using Lumbra::Job::RasterChunk;
using rastertest::addRasterItem;
using rastertest::greyImage;
using rastertest::rectPath;

namespace {

// Ten dots a millimetre, so the 6 x 4 mm item is 60 x 40 dots.
constexpr float kDpi = 254.0f;

bool sameChunk(const RasterChunk& a, const RasterChunk& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.mode == b.mode
        && a.dpi == b.dpi && a.rows == b.rows;
}

TEST(RasterSnapshot, RasterizesTheItemAsItWasWhenTaken)
{
    // One way to alter or destroy the item between taking the snapshot and rasterizing it. Each
    // starts from a fresh scene, so the changes don't add up.
    struct Change {
        const char* name;
        std::function<void(LayoutItem*)> make;
    };
    const Change changes[] = {
        {"moved", [](LayoutItem* item) { item->setPos(40, 30); }},
        {"rotated", [](LayoutItem* item) {
             item->shape.rotation = 35.0f;
             item->applyShapeTransform();
         }},
        {"reshaped", [](LayoutItem* item) { item->setPath(rectPath(3, 9)); }},
        {"another bitmap", [](LayoutItem* item) { item->loadedImage = greyImage(4, 4, 255); }},
        {"other settings", [](LayoutItem* item) {
             // Inverting changes the values and one bit per dot changes the packing, so settings
             // read late would show in the rows.
             item->settings.invertColors = true;
             item->settings.rasterizationMode = PrintSettings::OneBitPerPixel;
         }},
        {"deleted", [](LayoutItem* item) { delete item; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        testsupport::TestScene fixture;
        LayoutItem* item = addRasterItem(fixture, rectPath(6, 4), QPointF(2, 3), greyImage(8, 8, 90));
        item->settings.rasterizationMode = PrintSettings::Levels;
        // The reference has to be made while the item is still unchanged.
        const auto direct = rasterizeItem(item, kDpi, 1.0f);
        const RasterSnapshot snapshot = takeRasterSnapshot(item);
        ASSERT_TRUE(snapshot.problem.isEmpty()) << snapshot.problem.toStdString();
        // After the "deleted" change the pointer dangles, so nothing below may use `item`.
        change.make(item);
        QString error;
        const auto later = rasterizeSnapshot(snapshot, kDpi, 1.0f, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_TRUE(sameChunk(*later, *direct));
        // Known numbers, so that two chunks that are wrong in the same way don't pass as equal. 90
        // / 255 x 100 is 35.3, which gives level 35 at the item's centre.
        EXPECT_EQ(later->width, 60);
        EXPECT_EQ(later->rows.at(20).at(30), 35) << "grey 90 of 255 as a level";
    }
}

TEST(RasterSnapshot, ALowerCapRefusesWhatTheRasterizerWouldTake)
{
    testsupport::TestScene fixture;
    LayoutItem* item = addRasterItem(fixture, rectPath(10, 10), QPointF(0, 0));
    const RasterSnapshot snapshot = takeRasterSnapshot(item);
    QString error;
    // The item is 100 x 100 = 10000 dots, over a cap of 9801. The second call sets the cap to
    // exactly 10000 and succeeds, so the cap itself is still allowed.
    const auto capped = rasterizeSnapshot(snapshot, kDpi, 1.0f, &error, 99 * 99);
    EXPECT_EQ(capped->height, 0);
    EXPECT_TRUE(error.contains("larger than the limit of 9801 dots")) << error.toStdString();
    // `error` arrives with the refusal's text and must come back empty.
    EXPECT_EQ(rasterizeSnapshot(snapshot, kDpi, 1.0f, &error, 100 * 100)->height, 100);
    EXPECT_TRUE(error.isEmpty());
}

} // namespace
