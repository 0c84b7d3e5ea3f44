// Bed jobs assembled from small scenes made by the item factory, judged by
// the outlines as drawn: every item's path points mapped onto its bed, in
// dots. Raster chunks must cover those outlines, cuts must run through them
// with the settings their items resolve to.
#include "BedJobAssembly.h"

#include "TestScene.h"

#include "device/VectorCommand.h"
#include "items/LayoutItem.h"
#include "raster/Rasterizer.h"
#include "scene/PrintJob.h"

#include <QBuffer>
#include <QGraphicsRectItem>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace host;
using Lumbra::Job::RasterChunk;
using Lumbra::Job::VectorChunk;
using Lumbra::Job::VectorCommand;

namespace {

// A grey ramp, so that dithering leaves some dots burned and some not.
QString rampPngUri()
{
    QImage image(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, x * 4, x * 4));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "data:image/png;base64," + QString::fromLatin1(bytes.toBase64());
}

PrintShape polygonShape(std::vector<QPointF> points, QPointF position, QColor color, float rotation = 0.0f)
{
    PrintShape shape;
    shape.outlines = {std::move(points)};
    shape.position = position;
    shape.color = color;
    shape.rotation = rotation;
    return shape;
}

std::vector<QPointF> rectangle(double width, double height)
{
    // The first point is repeated to close the outline, so a rectangle has five points; the test
    // of an outline past the bed's edge counts on that number.
    return {{0, 0}, {width, 0}, {width, height}, {0, height}, {0, 0}};
}

std::vector<QPointF> pentagon(double radius)
{
    std::vector<QPointF> points;
    for (int k = 0; k <= 5; ++k) {
        // k % 5 gives the sixth point the angle 0 again, so that it equals the first exactly and
        // the outline closes without a rounding gap. The centre at (radius, radius) keeps the
        // coordinates from going negative.
        const double angle = 2 * M_PI * (k % 5) / 5;
        points.emplace_back(radius + radius * std::cos(angle), radius + radius * std::sin(angle));
    }
    return points;
}

// The item's path points where the bed shows them, in dots.
std::vector<QPointF> drawnOutlineDots(const LayoutItem* item, double dpi)
{
    std::vector<QPointF> points;
    const QPainterPath path = item->path();
    for (int k = 0; k < path.elementCount(); ++k) {
        // mapToItem goes through all parents up to the bed, so the turn of an item and the place
        // of its group are included.
        const QPointF onBed = item->mapToItem(item->jobArea, QPointF(path.elementAt(k).x, path.elementAt(k).y));
        // Millimetres to dots: at 254 dpi one millimetre is 254 / 25.4 = 10 dots.
        points.push_back(onBed * dpi / 25.4);
    }
    return points;
}

QRectF boundsOf(const std::vector<QPointF>& points)
{
    QPolygonF polygon;
    for (const QPointF& p : points)
        polygon << p;
    return polygon.boundingRect();
}

double nearestDistance(const QPointF& point, const std::vector<QPointF>& candidates)
{
    // Stays infinite without candidates, so a point is never near an empty run. Distances are to
    // the points, not to the lines between them.
    double best = INFINITY;
    for (const QPointF& c : candidates)
        best = std::min(best, std::hypot(point.x() - c.x(), point.y() - c.y()));
    return best;
}

// The planner writes each item as settings commands followed by its moves.
struct CutRun {
    // NaN is equal to nothing, itself included, so a setting that the chunk never wrote fails the
    // comparison instead of passing as a default.
    double power = NAN;
    double speed = NAN;
    double extraValue = NAN;
    std::vector<QPointF> pointsDots;
};

std::vector<CutRun> cutRuns(const VectorChunk& chunk)
{
    std::vector<CutRun> runs;
    for (const VectorCommand& command : chunk.commands) {
        // SetExtraValue opens a new run, so this reading relies on the planner writing it first
        // among the settings of each item. A power or speed written before it would land in the
        // previous run.
        if (command.type == VectorCommand::SetExtraValue)
            runs.emplace_back();
        if (runs.empty())
            continue;
        if (command.type == VectorCommand::SetPower)
            runs.back().power = command.a;
        else if (command.type == VectorCommand::SetSpeed)
            runs.back().speed = command.a;
        else if (command.type == VectorCommand::SetExtraValue)
            runs.back().extraValue = command.a;
        else if (command.type == VectorCommand::MoveTo || command.type == VectorCommand::LineTo)
            runs.back().pointsDots.emplace_back(command.a, command.b);
    }
    return runs;
}

PrintSettings settingsWith(double power, double speed, bool rasterize, double extraValue = 1.0)
{
    PrintSettings settings;
    settings.power = power;
    settings.speed = speed;
    settings.rasterize = rasterize;
    settings.extraValue = extraValue;
    return settings;
}

// GoogleTest builds the fixture anew for each test, so each starts with an empty bed. Tests that
// loop over cases with items build a scene per case as well, or the items of earlier cases would
// end up in the later jobs.
class BedJobAssemblyTest : public ::testing::Test {
protected:
    LayoutItem* add(PrintShape shape)
    {
        // For a shape with children the first item made is the group, and its leaves come from
        // leafItems(). A shape that makes no item gives null, since front() must not be called on
        // an empty list.
        const QList<LayoutItem*> made = fixture.scene.createItems(std::move(shape), false);
        return made.isEmpty() ? nullptr : made.front();
    }

    PrintJob& bed() { return *fixture.scene.currentJob(); }

    testsupport::TestScene fixture;
    const JobIdentity identity{"Bed 0", "100", "tester"};
};

} // namespace

TEST_F(BedJobAssemblyTest, RasterChunksCoverTheDrawnOutlinesWithTheResolvedSettings)
{
    struct Case {
        const char* name;
        std::vector<QPointF> outline;
        QPointF position;
        float rotation;
        float dpi;
    };
    // A turned outline has another bounding box than the unturned one, and past 90 degrees other
    // points become its left and top, so a chunk placed by the item's position alone would fail.
    const Case cases[] = {
        {"a rectangle at 600 dpi", rectangle(40, 25), {20, 30}, 0.0f, 600.0f},
        {"a turned rectangle at 300 dpi", rectangle(40, 25), {200, 150}, 30.0f, 300.0f},
        {"a pentagon turned past a right angle at 254 dpi", pentagon(12), {400, 300}, 117.0f, 254.0f},
    };
    for (const Case& c : cases) {
        testsupport::TestScene scene;
        PrintShape shape = polygonShape(c.outline, c.position, Qt::black, c.rotation);
        shape.imageUri = rampPngUri();
        LayoutItem* item = scene.scene.createItems(shape, false).front();
        // Without a decoded bitmap the item would be cut rather than burned, and the failures
        // further down would hide the cause.
        ASSERT_FALSE(item->loadedImage.isNull()) << c.name;
        const SettingsResolver engrave = [](PrintShape, int, PrintSettings, bool) {
            // 55.4 and 44.6 show that the chunk's whole numbers are rounded to the nearest: 55 and
            // 45. Truncation would give 44 for the speed, rounding up 56 for the power.
            return settingsWith(55.4, 44.6, true, 2.0);
        };
        const AssembledJob assembled = assembleBedJob(*scene.scene.currentJob(), engrave, c.dpi, identity);
        ASSERT_EQ(assembled.device.chunks.size(), 1u) << c.name << ": raster only, nothing cut";
        const auto* chunk = dynamic_cast<const RasterChunk*>(assembled.device.job.chunks.front());
        ASSERT_NE(chunk, nullptr) << c.name;
        const QRectF drawn = boundsOf(drawnOutlineDots(item, c.dpi));
        EXPECT_NEAR(chunk->x, drawn.left(), 1.0) << c.name;
        EXPECT_NEAR(chunk->y, drawn.top(), 1.0) << c.name;
        EXPECT_NEAR(chunk->x + chunk->width, drawn.right(), 1.0) << c.name;
        EXPECT_NEAR(chunk->y + chunk->height, drawn.bottom(), 1.0) << c.name;
        EXPECT_EQ(chunk->dpi, int(c.dpi)) << c.name;
        EXPECT_EQ(chunk->power, 55) << c.name;
        EXPECT_EQ(chunk->speed, 45) << c.name;
        EXPECT_EQ(chunk->extraValue, 2.0) << c.name;
        EXPECT_EQ(assembled.device.job.resolution, int(c.dpi)) << c.name;
        EXPECT_EQ(assembled.device.job.name, "Bed 0");
        EXPECT_EQ(assembled.device.job.number, "100");
        EXPECT_EQ(assembled.device.job.user, "tester");
        // The burned dots must be neither almost none nor almost all of the chunk, as a blank or a
        // solid raster would give. The bounds are wide because a turned outline fills only part of
        // its bounding box.
        const double dots = double(chunk->width) * chunk->height;
        EXPECT_GT(jobFigures(assembled.device.job).rasterDots, 0.05 * dots) << c.name;
        EXPECT_LT(jobFigures(assembled.device.job).rasterDots, 0.95 * dots) << c.name;
    }
}

TEST_F(BedJobAssemblyTest, EachCutRunsThroughItsOutlineWithTheSettingsOfItsColour)
{
    // The group holds two of the four leaves, so the test also covers outlines whose place depends
    // on a parent. The triangle is left open, without its first point repeated.
    PrintShape group;
    group.position = {300, 50};
    group.children = {polygonShape({{0, 0}, {30, 10}, {10, 40}}, {0, 0}, Qt::red),
                      polygonShape(rectangle(15, 15), {40, 20}, Qt::black)};
    std::vector<LayoutItem*> leaves = {add(polygonShape(rectangle(40, 25), {20, 30}, Qt::red)),
                                       add(polygonShape(pentagon(20), {100, 200}, Qt::black, 33.0f))};
    const LayoutItem* made = add(group);
    for (LayoutItem* member : made->leafItems())
        leaves.push_back(member);
    ASSERT_EQ(leaves.size(), 4u);

    const std::map<QRgb, PrintSettings> byColour = {{QColor(Qt::red).rgb(), settingsWith(80, 20, false, 1.5)},
                                                    {QColor(Qt::black).rgb(), settingsWith(30, 60, false, 1.0)}};
    const SettingsResolver byShapeColour = [&](PrintShape shape, int, PrintSettings settings, bool) {
        // A shape without a valid colour, or with one that is not in the table, keeps the settings
        // it was handed. The validity check matters because rgb() of an invalid QColor is black,
        // which is in the table.
        const auto found = byColour.find(shape.color.rgb());
        return shape.color.isValid() && found != byColour.end() ? found->second : settings;
    };
    const float dpi = 600.0f;
    const AssembledJob assembled = assembleBedJob(bed(), byShapeColour, dpi, identity);
    ASSERT_EQ(assembled.device.chunks.size(), 1u);
    const auto* chunk = dynamic_cast<const VectorChunk*>(assembled.device.job.chunks.front());
    ASSERT_NE(chunk, nullptr);
    const std::vector<CutRun> runs = cutRuns(*chunk);
    // One run per leaf: nothing is cut twice and nothing left out. The group itself adds no run.
    ASSERT_EQ(runs.size(), leaves.size());

    double drawnLengthMm = 0.0;
    for (const LayoutItem* leaf : leaves) {
        const std::vector<QPointF> drawn = drawnOutlineDots(leaf, dpi);
        for (std::size_t k = 1; k < drawn.size(); ++k)
            drawnLengthMm += std::hypot(drawn[k].x() - drawn[k - 1].x(), drawn[k].y() - drawn[k - 1].y()) * 25.4 / dpi;
        // The run whose points all lie on this outline, and cover it.
        const CutRun* match = nullptr;
        for (const CutRun& run : runs) {
            // Equal counts and closeness in both directions are all needed: a run that visits one
            // corner again and again would pass the first loop and fail the second. The order of
            // the points is left free, so the planner may start an outline anywhere or run it
            // backwards.
            bool onOutline = run.pointsDots.size() == drawn.size();
            for (const QPointF& p : run.pointsDots)
                onOutline = onOutline && nearestDistance(p, drawn) <= 1.0;
            for (const QPointF& p : drawn)
                onOutline = onOutline && nearestDistance(p, run.pointsDots) <= 1.0;
            if (onOutline)
                match = &run;
        }
        ASSERT_NE(match, nullptr) << "no cut runs through item " << leaf->id;
        const PrintSettings& expected = byColour.at(leaf->shape.color.rgb());
        EXPECT_EQ(match->power, expected.power) << "item " << leaf->id;
        EXPECT_EQ(match->speed, expected.speed) << "item " << leaf->id;
        EXPECT_EQ(match->extraValue, expected.extraValue) << "item " << leaf->id;
    }
    // Allows four dots of rounding per leaf: 4 * 4 * 25.4 / 600 is about 0.68 mm for the whole
    // job.
    EXPECT_NEAR(jobFigures(assembled.device.job).cutLengthMm, drawnLengthMm, 4 * leaves.size() * 25.4 / dpi);
    EXPECT_EQ(jobFigures(assembled.device.job).chunkCount, 1u);
    EXPECT_EQ(jobFigures(assembled.device.job).rasterDots, 0u);
}

// Whether a leaf is burned as raster follows its bitmap, never the
// resolved `rasterize` flag (which the hub's resolver always clears); the
// resolved alsoCut adds the cut of a bitmap's outline.
TEST_F(BedJobAssemblyTest, RasterOrCutFollowsTheBitmapAndAlsoCut)
{
    struct Case {
        const char* name;
        bool bitmap;
        bool ownSettings;        // the shape's settings win over the resolver
        PrintSettings settings;  // the shape's own, or what the resolver gives
        std::size_t rasterChunks;
        bool cut;
        const char* skipped;     // a part of the reason, or null for none
    };
    const auto flags = [](bool rasterize, bool alsoCut) {
        PrintSettings settings = settingsWith(40, 50, rasterize);
        settings.alsoCut = alsoCut;
        return settings;
    };
    // The first and the last case carry the same flags and the same outline; they differ only in
    // whether the settings are the shape's own. From the resolver, the raster flag is ignored and
    // the outline is cut. As the shape's own, the flag counts, and an outline without a bitmap is
    // left out with a note.
    const Case cases[] = {
        {"an outline the resolver marks raster is cut", false, false, flags(true, false), 0, true, nullptr},
        {"an outline the resolver marks raster and cut is cut only", false, false, flags(true, true), 0, true, nullptr},
        {"a bitmap the resolver leaves unmarked is burned", true, false, flags(false, false), 1, false, nullptr},
        {"a bitmap whose profile also cuts is burned and cut", true, false, flags(false, true), 1, true, nullptr},
        {"a bitmap whose own settings do not rasterize is burned", true, true, flags(false, false), 1, false, nullptr},
        {"a bitmap whose own settings also cut is burned and cut", true, true, flags(true, true), 1, true, nullptr},
        {"an outline whose own settings say raster only is left out", false, true, flags(true, false), 0, false,
         "carries no bitmap"},
    };
    for (const Case& c : cases) {
        testsupport::TestScene scene;
        PrintShape shape = polygonShape(rectangle(10, 10), {50, 50}, Qt::blue);
        if (c.bitmap)
            shape.imageUri = rampPngUri();
        // hasSettings marks the settings as the shape's own. The resolver below returns the same
        // values, so nothing else changes between the two kinds of case.
        shape.hasSettings = c.ownSettings;
        shape.settings = c.settings;
        const LayoutItem* item = scene.scene.createItems(shape, false).front();
        const SettingsResolver resolver = [&c](PrintShape, int, PrintSettings, bool) { return c.settings; };
        // 254 dpi: ten dots a millimetre, so the square holds 100 x 100 dots.
        const AssembledJob assembled = assembleBedJob(*scene.scene.currentJob(), resolver, 254.0f, identity);
        std::size_t rasters = 0;
        std::size_t vectors = 0;
        for (const Lumbra::Job::Chunk* chunk : assembled.device.job.chunks) {
            rasters += dynamic_cast<const RasterChunk*>(chunk) != nullptr;
            vectors += dynamic_cast<const VectorChunk*>(chunk) != nullptr;
        }
        EXPECT_EQ(rasters, c.rasterChunks) << c.name;
        EXPECT_EQ(vectors, c.cut ? 1u : 0u) << c.name;
        if (!assembled.device.job.chunks.empty() && c.rasterChunks > 0) {
            EXPECT_NE(dynamic_cast<const RasterChunk*>(assembled.device.job.chunks.front()), nullptr)
                << c.name << ": the raster chunks come first";
        }
        if (c.cut) {
            // The outline of the 10 mm square is 40 mm long; 0.4 mm is four dots at 254 dpi.
            EXPECT_NEAR(jobFigures(assembled.device.job).cutLengthMm, 40.0, 0.4) << c.name;
        }
        // Neither a silent omission nor a needless note may pass: a skipped item gives exactly one
        // note, anything else gives none.
        if (c.skipped) {
            ASSERT_EQ(assembled.notes.size(), 1u) << c.name;
            EXPECT_EQ(assembled.notes[0].itemId, item->id) << c.name;
            EXPECT_NE(assembled.notes[0].text.find(c.skipped), std::string::npos)
                << c.name << ": " << assembled.notes[0].text;
        } else {
            EXPECT_TRUE(assembled.notes.empty()) << c.name;
        }
    }
}

// A profile's raster options reach the rasterizer: the chunk is the one the
// rasterizer makes of the same leaf carrying those settings as its own.
TEST_F(BedJobAssemblyTest, TheResolvedRasterOptionsAreTheChunksOptions)
{
    struct Case {
        const char* name;
        int rasterizationMode;
        int ditheringMode;
        bool invertColors;
    };
    const Case cases[] = {
        {"levels, inverted", PrintSettings::Levels, PrintSettings::Threshold, true},
        {"one bit, ordered dithering", PrintSettings::OneBitPerPixel, PrintSettings::Ordered8x8, false},
        {"one bit, error diffusion, inverted", PrintSettings::OneBitPerPixel, PrintSettings::ErrorDiffusion, true},
    };
    for (const Case& c : cases) {
        testsupport::TestScene scene;
        PrintShape shape = polygonShape(rectangle(20, 12), {30, 40}, Qt::blue, 10.0f);
        shape.imageUri = rampPngUri();
        LayoutItem* item = scene.scene.createItems(shape, false).front();
        // rasterize stays false and a raster chunk is expected all the same, because the bitmap
        // decides.
        PrintSettings profile = settingsWith(70, 30, false);
        profile.rasterizationMode = c.rasterizationMode;
        profile.ditheringMode = c.ditheringMode;
        profile.invertColors = c.invertColors;
        const SettingsResolver resolver = [&](PrintShape, int, PrintSettings, bool) { return profile; };
        const AssembledJob assembled = assembleBedJob(*scene.scene.currentJob(), resolver, 300.0f, identity);
        ASSERT_EQ(assembled.device.chunks.size(), 1u) << c.name;
        const auto* chunk = dynamic_cast<const RasterChunk*>(assembled.device.job.chunks.front());
        ASSERT_NE(chunk, nullptr) << c.name;

        // Set only after the job is assembled, so the assembled chunk can have got these options
        // from the resolver alone. The rasterizer is then called directly on the same item, at the
        // same 300 dpi, for the comparison.
        item->settings = profile;
        const std::unique_ptr<RasterChunk> expected = rasterizeItem(item, 300.0f, 1.0f);
        EXPECT_EQ(chunk->mode, expected->mode) << c.name;
        EXPECT_EQ(chunk->rows, expected->rows) << c.name;
        EXPECT_EQ(chunk->power, 70) << c.name;
        EXPECT_EQ(chunk->speed, 30) << c.name;
    }
}

TEST_F(BedJobAssemblyTest, ItemsWithoutUsableSettingsAreListedNotSent)
{
    const LayoutItem* cut = add(polygonShape(rectangle(10, 10), {10, 10}, Qt::black));
    const LayoutItem* unpowered = add(polygonShape(rectangle(10, 10), {40, 10}, Qt::red));
    PrintShape bitmap = polygonShape(rectangle(10, 10), {70, 10}, Qt::green);
    bitmap.imageUri = rampPngUri();
    const LayoutItem* tooFast = add(bitmap);
    const SettingsResolver resolver = [&](PrintShape shape, int, PrintSettings, bool) {
        if (shape.color == QColor(Qt::red))
            return settingsWith(0, 50, false);
        if (shape.color == QColor(Qt::green))
            return settingsWith(50, 150, true);
        return settingsWith(50, 50, false);
    };
    const AssembledJob assembled = assembleBedJob(bed(), resolver, 600.0f, identity);
    // One vector chunk and no raster chunk: the bitmap with the speed of 150 is left out, and of
    // the two outlines only the one with a power above 0 is cut.
    ASSERT_EQ(assembled.device.chunks.size(), 1u);
    EXPECT_EQ(cutRuns(*dynamic_cast<const VectorChunk*>(assembled.device.job.chunks[0])).size(), 1u);
    // The notes come in the order in which the items were added. The size is asserted first
    // because the lines below index into the list.
    ASSERT_EQ(assembled.notes.size(), 2u);
    EXPECT_EQ(assembled.notes[0].itemId, unpowered->id);
    EXPECT_EQ(assembled.notes[1].itemId, tooFast->id);
    EXPECT_NE(assembled.notes[0].text.find("power 0"), std::string::npos)
        << assembled.notes[0].text;
    EXPECT_NE(cut, nullptr);
}

// The planner cuts nothing off the bed; an outline reaching past its edge is
// cut only in part, and said so, while one flush with the edge is cut whole.
TEST_F(BedJobAssemblyTest, AnOutlineReachingPastTheBedIsCutOnlyInPart)
{
    // 600 + 10 = 610 and 510 + 10 = 520: the square ends exactly on the corner of the 610 x 520 mm
    // bed and counts as lying on it.
    const LayoutItem* flush = add(polygonShape(rectangle(10, 10), {600, 510}, Qt::red));
    // 605 + 10 = 615 lies past 610, so the two right-hand points are off the bed. The closing
    // point is counted as the fifth.
    const LayoutItem* past = add(polygonShape(rectangle(10, 10), {605, 20}, Qt::red));
    const SettingsResolver cut = [](PrintShape, int, PrintSettings, bool) { return settingsWith(80, 20, false); };
    const AssembledJob assembled = assembleBedJob(bed(), cut, 254.0f, identity);
    ASSERT_EQ(assembled.notes.size(), 1u);
    EXPECT_EQ(assembled.notes[0].itemId, past->id);
    EXPECT_EQ(assembled.notes[0].text, "cut only in part: 2 of its 5 points lie off the 610 x 520 mm bed");
    // The whole flush square, and of the other only its left side: its top
    // and bottom edges end off the bed and are dropped whole.
    EXPECT_NEAR(jobFigures(assembled.device.job).cutLengthMm, 40.0 + 10.0, 0.5);
    EXPECT_NE(flush, nullptr);
}

TEST_F(BedJobAssemblyTest, RefusesWhatCannotBecomeAJob)
{
    struct Case {
        const char* name;
        QPointF position;
        float dpi;
        const char* error;
    };
    // At 4.0e6 dpi the 10 mm square would be about 1.57 million dots wide and as many high, some
    // 2.5 million million dots. NaN needs its own case because ordered comparisons with it are
    // false, so a test such as dpi <= 0 alone would let it through.
    const Case cases[] = {
        {"a bitmap beyond the bed", {2000, 10}, 600.0f, "gives no dots at 600 dpi"},
        {"a bitmap too large for the rasterizer", {10, 10}, 4.0e6f, "its bitmap does not rasterize"},
        {"a resolution of 0", {10, 10}, 0.0f, "the resolution"},
        {"a resolution that is not a number", {10, 10}, NAN, "the resolution"},
    };
    const SettingsResolver engrave = [](PrintShape, int, PrintSettings, bool) { return settingsWith(50, 50, true); };
    for (const Case& c : cases) {
        testsupport::TestScene scene;
        PrintShape shape = polygonShape(rectangle(10, 10), c.position, Qt::black);
        shape.imageUri = rampPngUri();
        const LayoutItem* item = scene.scene.createItems(shape, false).front();
        // A case passes only through the catch. No exception is a failure by ADD_FAILURE, and one
        // of another type leaves the test, which GoogleTest reports as a failure too.
        try {
            assembleBedJob(*scene.scene.currentJob(), engrave, c.dpi, identity);
            ADD_FAILURE() << c.name << ": assembled";
        } catch (const BedJobError& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find(c.error), std::string::npos) << c.name << ": " << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
            // A wrong resolution concerns the whole job, so only the other messages have to start
            // with the item, in the form "item 3: ".
            if (std::string(c.error).rfind("the resolution", 0) != 0) {
                EXPECT_EQ(what.rfind("item " + std::to_string(item->id) + ": ", 0), 0u) << what;
            }
        }
    }
}

TEST_F(BedJobAssemblyTest, AnEmptyBedGivesAJobWithoutChunks)
{
    // -1 is no percentage, so the 100 at the end can only come from the callback.
    int lastProgress = -1;
    const AssembledJob assembled = assembleBedJob(
        bed(), [](PrintShape, int, PrintSettings s, bool) { return s; }, 600.0f, identity,
        [&](BedStage stage, int percent) {
            // Other stages are ignored. Planning must end at 100 even without items, so that
            // whoever watches the progress sees it finish.
            if (stage == BedStage::Planning)
                lastProgress = percent;
        });
    EXPECT_TRUE(assembled.device.job.chunks.empty());
    EXPECT_EQ(jobFigures(assembled.device.job).chunkCount, 0u);
    EXPECT_EQ(lastProgress, 100);
}
