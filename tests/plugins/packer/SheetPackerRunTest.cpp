// The packing plug-in through a real dynamic load: its description, and runs
// on a scene whose recorded commands are then executed and judged by the
// items' drawn outlines in job coordinates.
#include "DebugMessageCapture.h"
#include "DrawnOutlineOracle.h"
#include "NfpOracle.h"
#include "NfpTestShapes.h"
#include "SheetPackerFixture.h"

#include "commands/CreateJobCommand.h"
#include "geometry/PolygonBasics.h"
#include "items/LayoutItem.h"
#include "platform/DynamicLibrary.h"
#include "scene/PrintJob.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace nfporacle;

using SheetPackerRun = SheetPackerFixture;

TEST_F(SheetPackerRun, DescriptorAndDefaults)
{
    // The fields of the description are one row of the plug-in contract
    // (tests/plugins/shapes/AlgorithmPluginContractTest.cpp).
    // A second description is equal but holds a default of its own, which
    // the library keeps (nothing leaks) and no conversion ever hands out.
    const AlgorithmPlugin again = getPlugin();
    // The holder class lives inside the plug-in; compare the pointers held.
    const auto heldPointer = [](const QVariant& value) { return *static_cast<void* const*>(value.constData()); };
    // heldPointer reads the variant's storage as a pointer, which is valid only for a variant that
    // holds one. Entry 2 does; using the lambda on a number would read the wrong bytes.
    const void* firstDefault = heldPointer(plugin.descriptor.parameters[2].value);
    const void* secondDefault = heldPointer(again.descriptor.parameters[2].value);
    QVariant converted = QVariant(0);
    // The type is looked up by its registered name, as the class cannot be named here. An
    // unregistered name gives type 0, and the conversion would fail.
    ASSERT_TRUE(converted.convert(QMetaType::type("NestingInitialSort*")));
    ASSERT_NE(firstDefault, nullptr);
    EXPECT_NE(firstDefault, secondDefault);
    EXPECT_NE(heldPointer(converted), firstDefault);
    EXPECT_NE(heldPointer(converted), secondDefault);
    ASSERT_EQ(again.descriptor.parameters.size(), 6);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(again.descriptor.parameters[k].name, plugin.descriptor.parameters[k].name);
        EXPECT_EQ(again.descriptor.parameters[k].description, plugin.descriptor.parameters[k].description);
    }
    // convert changes a variant in place, so the check works on a copy and leaves the descriptor's
    // own value alone.
    QVariant againOrder = again.descriptor.parameters[2].value;
    EXPECT_TRUE(againOrder.convert(QMetaType::Int));
    EXPECT_EQ(againOrder.toInt(), 0);
    // The holder reads as the enumeration through the registered converter.
    QVariant smallest = QVariant(1);
    // A round trip from 1 to the holder and back to 1: a nonzero value shows that the number is
    // carried over, which the default of 0 could not show.
    EXPECT_TRUE(smallest.convert(QMetaType::type("NestingInitialSort*")));
    QVariant smallestAsInt = smallest;
    EXPECT_TRUE(smallestAsInt.convert(QMetaType::Int));
    EXPECT_EQ(smallestAsInt.toInt(), 1);
}

TEST_F(SheetPackerRun, TwoSquaresInABed)
{
    LayoutItem* a = addItem(nfpshapes::rectangle(20, 20), QPointF(300, 300));
    LayoutItem* b = addItem(nfpshapes::rectangle(20, 20), QPointF(400, 300));
    auto algorithm = packer({{"BedWidth", 100}, {"BedHeight", 50}});
    EXPECT_TRUE(algorithm->run());
    // Three commands for each packed item: two items give 6 here, and the single packed part in
    // OversizePartStays gives 3.
    EXPECT_EQ(algorithm->children.size(), 6);
    EXPECT_EQ(countOf(*algorithm, "CreateJobCommand"), 0);
    // run only records the commands; the items take their new places in redo, so the outlines can
    // be judged only after it.
    algorithm->redo();
    EXPECT_TRUE(problems({a, b}, QSizeF(100, 50)).empty());
    algorithm->undo();
    EXPECT_EQ(a->pos(), QPointF(300, 300));
    EXPECT_EQ(b->pos(), QPointF(400, 300));
}

// An open zig-zag read as one closed outline crosses itself; both of its
// lobes are packed, so every point of its path stays on the bed and off the
// squares packed beside it.
TEST_F(SheetPackerRun, SelfCrossingOutlineStaysOnTheBedAndClear)
{
    // The closing edge from (60, 10) back to (0, 0) follows y = x / 6 and meets the middle stroke
    // y = 20 - x / 2 at (30, 5). That crossing splits the outline into two triangles of opposite
    // direction.
    const QPolygonF zigzag({{0, 0}, {20, 10}, {40, 0}, {60, 10}});
    LayoutItem* line = addItem(zigzag, QPointF(300, 300));
    QList<LayoutItem*> squares;
    for (int k = 0; k < 6; ++k)
        squares << addItem(nfpshapes::rectangle(15, 15), QPointF(400, 40 * k));
    auto algorithm = packer({{"BedWidth", 70}, {"BedHeight", 60}});
    DebugMessageCapture quiet;
    algorithm->run();
    algorithm->redo();
    // Being in job 0 does not prove that the line was packed, since it started there. If it were
    // still at (300, 300), the bed check below would fail.
    ASSERT_EQ(fixture.scene.jobIdOfItem(line), 0);
    QPolygonF pathInJob;
    // Samples the three drawn strokes but not the closing edge. Each stroke is about 22.4 mm long
    // and gets 51 points, so neighbours lie about 0.45 mm apart.
    for (int k = 0; k + 1 < zigzag.size(); ++k) {
        for (int step = 0; step <= 50; ++step)
            pathInJob << line->mapToParent(zigzag[k] + (zigzag[k + 1] - zigzag[k]) * (step / 50.0));
    }
    for (const QPointF& point : pathInJob) {
        EXPECT_TRUE(point.x() > -1e-6 && point.x() < 70 + 1e-6 && point.y() > -1e-6 && point.y() < 60 + 1e-6)
            << point.x() << ", " << point.y();
    }
    for (LayoutItem* square : squares) {
        // A square that went to another job has coordinates in that job, which cannot be compared
        // with the line's.
        if (fixture.scene.jobIdOfItem(square) != 0)
            continue;
        // Taking 0.01 mm off each side lets the line touch a square without counting as inside it.
        // mapRectToParent returns the bounding rectangle, which equals the square as long as it is
        // turned by right angles only.
        const QRectF inside = square->mapRectToParent(QRectF(0, 0, 15, 15)).adjusted(0.01, 0.01, -0.01, -0.01);
        for (const QPointF& point : pathInJob)
            EXPECT_FALSE(inside.contains(point)) << "square " << square->id << " holds " << point.x() << ", " << point.y();
    }
}

TEST_F(SheetPackerRun, OversizePartStays)
{
    // At 200 mm the part is longer than the bed's diagonal of about 112 mm, so no rotation could
    // make it fit.
    LayoutItem* big = addItem(nfpshapes::rectangle(200, 10), QPointF(5, 5));
    LayoutItem* small = addItem(nfpshapes::rectangle(10, 10), QPointF(300, 300));
    auto algorithm = packer({{"BedWidth", 100}, {"BedHeight", 50}});
    DebugMessageCapture capture;
    algorithm->run();
    EXPECT_EQ(algorithm->children.size(), 3);
    algorithm->redo();
    EXPECT_EQ(big->pos(), QPointF(5, 5));
    // Only the small part is judged: the big one still lies at (5, 5) and reaches far beyond the
    // bed's right edge.
    EXPECT_TRUE(problems({small}, QSizeF(100, 50)).empty());
}

// Two squares side by side take 80 of the 100 mm, and a height of 50 leaves no room for a second
// row. Four squares therefore need exactly two jobs.
TEST_F(SheetPackerRun, SpillsToTheNextCell)
{
    // The round without a job has to come first, because nothing here removes the job that the
    // other round creates, and it would still occupy the cell.
    for (bool jobThere : {false, true}) {
        SCOPED_TRACE(jobThere ? "job in the next cell" : "no job in the next cell");
        fixture.scene.clearSelection();
        if (jobThere)
            fixture.scene.createJob(1, 0, -1);
        QList<LayoutItem*> items;
        for (int k = 0; k < 4; ++k)
            items << addItem(nfpshapes::rectangle(40, 40), QPointF(200 + 50 * k, 200));
        auto algorithm = packer({{"BedWidth", 100}, {"BedHeight", 50}});
        algorithm->run();
        // A job already in the next cell must be reused, so a new one is recorded only when that
        // cell is empty.
        EXPECT_EQ(countOf(*algorithm, "CreateJobCommand"), jobThere ? 0 : 1);
        algorithm->redo();
        QSet<int> jobs;
        for (LayoutItem* item : items)
            jobs.insert(fixture.scene.jobIdOfItem(item));
        EXPECT_EQ(jobs.size(), 2);
        EXPECT_TRUE(problems(items, QSizeF(100, 50)).empty());
        algorithm->undo();
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(items[k]->pos(), QPointF(200 + 50 * k, 200));
            EXPECT_EQ(fixture.scene.jobIdOfItem(items[k]), 0);
        }
        // The items stay in the scene, so they are deselected to leave only the next round's four
        // squares selected.
        for (LayoutItem* item : items)
            item->setSelected(false);
    }
}

TEST_F(SheetPackerRun, NothingToPackIntoRecordsNothing)
{
    addItem(nfpshapes::rectangle(10, 10));
    struct Row {
        const char* name;
        int binId;
        int currentJobId;
    };
    // Each row breaks one thing only: the first names a missing bin while the current job is
    // valid, the second uses no bin (-1) but a job that does not exist.
    for (const Row row : {Row{"BinId naming no item", 12345, 0}, Row{"no current job", -1, 777}}) {
        // Set after addItem, which needs a valid current job to put its item into.
        fixture.scene.currentJobId = row.currentJobId;
        auto algorithm = packer({{"BinId", row.binId}});
        DebugMessageCapture capture;
        // Having nothing to pack into is not a failed run: it returns true, records no command and
        // reports the reason in exactly one message.
        EXPECT_TRUE(algorithm->run()) << row.name;
        EXPECT_TRUE(algorithm->children.isEmpty()) << row.name;
        EXPECT_EQ(capture.messages().size(), 1) << row.name;
    }
    fixture.scene.currentJobId = 0;
}

TEST_F(SheetPackerRun, LockedItemStaysAndIsAvoided)
{
    // The locked part covers the full height of the bed at its left end, so the three squares must
    // share the remaining 70 x 50. It is listed in items as well, so an overlap with it is
    // reported.
    LayoutItem* locked = addItem(nfpshapes::rectangle(30, 50), QPointF(0, 0));
    locked->positionLocked = true;
    QList<LayoutItem*> items{locked};
    for (int k = 0; k < 3; ++k)
        items << addItem(nfpshapes::rectangle(20, 20), QPointF(300 + 30 * k, 300));
    auto algorithm = packer({{"BedWidth", 100}, {"BedHeight", 50}});
    algorithm->run();
    algorithm->redo();
    EXPECT_EQ(locked->pos(), QPointF(0, 0));
    EXPECT_TRUE(problems(items, QSizeF(100, 50)).empty());
}

TEST_F(SheetPackerRun, NegativeMinDistPacksAsZero)
{
    // Two 50 x 50 squares fill the 100 x 50 bed exactly. Any positive distance would push one of
    // them into another job, and a distance really taken as -3 could let them overlap; only zero
    // passes both checks.
    LayoutItem* a = addItem(nfpshapes::rectangle(50, 50), QPointF(300, 300));
    LayoutItem* b = addItem(nfpshapes::rectangle(50, 50), QPointF(400, 300));
    auto algorithm = packer({{"BedWidth", 100}, {"BedHeight", 50}, {"MinDist", -3.0f}});
    algorithm->run();
    algorithm->redo();
    EXPECT_EQ(fixture.scene.jobIdOfItem(a), fixture.scene.jobIdOfItem(b));
    EXPECT_TRUE(problems({a, b}, QSizeF(100, 50)).empty());
}

TEST_F(SheetPackerRun, RandomSetsNeverOverlap)
{
    // The fixed seed makes a failure repeatable. The generator runs on through the rounds, so each
    // round draws new shapes as well as using its own MinDist of 0, 0.5 or 1.
    std::mt19937 rng(99);
    for (int round = 0; round < 3; ++round) {
        QList<LayoutItem*> items;
        for (int k = 0; k < 12; ++k) {
            QPolygonF outline;
            switch (k % 3) {
            case 0: outline = nfpshapes::randomConvex(rng, 7, 25); break;
            case 1: outline = nfpshapes::randomStar(rng, 8, 25); break;
            default: outline = nfpshapes::randomOrthogonal(rng, 4); break;
            }
            items << addItem(outline, QPointF(700, 100 * k));
        }
        auto algorithm = packer({{"BedWidth", 200}, {"BedHeight", 150}, {"MinDist", round * 0.5f}});
        DebugMessageCapture quiet;
        algorithm->run();
        algorithm->redo();
        // An item left at x = 700 would lie outside the 200 mm bed and be reported, so this also
        // notices parts that were never placed.
        const std::vector<std::string> found = problems(items, QSizeF(200, 150));
        EXPECT_TRUE(found.empty()) << "round " << round << ": " << drawnoracle::joined(found);
        for (LayoutItem* item : items)
            item->setSelected(false);
    }
}

TEST_F(SheetPackerRun, SquaresBesideAUWithAnExactSlot)
{
    // The U has to be the first item: the slot is derived from items[0], and the count below
    // starts at index 1.
    QList<LayoutItem*> items{addItem(nfpshapes::uShape(30, 30, 10, 10, 10), QPointF(500, 500))};
    for (int k = 0; k < 3; ++k)
        items << addItem(nfpshapes::rectangle(10, 10), QPointF(600 + 20 * k, 500));
    auto algorithm = packer({{"BedWidth", 60}, {"BedHeight", 40}});
    DebugMessageCapture quiet;
    algorithm->run();
    algorithm->redo();
    EXPECT_TRUE(problems(items, QSizeF(60, 40)).empty());
    for (LayoutItem* item : items)
        EXPECT_EQ(fixture.scene.jobIdOfItem(item), 0) << item->id;
    // The slot holds two squares exactly, one above the other.
    const QPolygonF slot = nfpshapes::rectangle(10, 20).translated(items[0]->pos() + QPointF(10, 10));
    int inSlot = 0;
    // A square counts as inside when practically none of its drawn area lies outside the slot. The
    // slot is only translated with the U, so this relies on the U not being turned.
    for (int k = 1; k < items.size(); ++k)
        inSlot += outsideArea(slot, drawnoracle::drawnInJob(items[k]).first(), QPointF(), 0.0) < 1e-9 ? 1 : 0;
    // Two 10 x 10 squares fill the 10 x 20 slot without any play, so this succeeds only if
    // positions with zero clearance are found.
    EXPECT_EQ(inSlot, 2);
}

TEST_F(SheetPackerRun, PartsFlushWithTheBedAndEachOther)
{
    struct Row {
        const char* name;
        std::vector<QSizeF> parts;
    };
    // The parts of every row add up to the bed's full 60 x 40 = 2400 mm². The last row, for
    // example, has 1800 + 375 + 225. The smallest gap would leave a part without room in job 0.
    const Row rows[] = {
        {"squares beside a part as tall as the bed", {{40, 40}, {20, 20}, {20, 20}}},
        {"strips as wide as the bed", {{60, 10}, {60, 10}, {60, 10}, {60, 10}}},
        {"columns as tall as the bed", {{20, 40}, {20, 40}, {20, 40}}},
        {"a strip over a full-height column", {{45, 40}, {15, 25}, {15, 15}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QList<LayoutItem*> items;
        for (const QSizeF& size : row.parts)
            items << addItem(nfpshapes::rectangle(size.width(), size.height()), QPointF(500, 100 * items.size()));
        auto algorithm = packer({{"BedWidth", 60}, {"BedHeight", 40}});
        DebugMessageCapture quiet;
        algorithm->run();
        algorithm->redo();
        EXPECT_TRUE(problems(items, QSizeF(60, 40)).empty());
        for (LayoutItem* item : items)
            EXPECT_EQ(fixture.scene.jobIdOfItem(item), 0) << item->id;
        for (LayoutItem* item : items)
            item->setSelected(false);
    }
}

namespace {

// The outlines of a strip instance of the public nesting data, one per copy.
std::vector<QPolygonF> stripInstance(const QString& name, double& stripHeight)
{
    QFile file(QStringLiteral(NESTING_DATA_DIR "/strip/") + name + ".json");
    // A missing file gives an empty list and leaves stripHeight untouched; the caller checks for
    // the empty list before it uses the height.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    stripHeight = root.value("strip_height").toDouble();
    std::vector<QPolygonF> outlines;
    for (const QJsonValue& value : root.value("items").toArray()) {
        const QJsonObject item = value.toObject();
        QPolygonF ring;
        for (const QJsonValue& point : item.value("shape").toObject().value("data").toArray())
            ring << QPointF(point.toArray()[0].toDouble(), point.toArray()[1].toDouble());
        // Moves the smallest x and y to 0, so that an item's position is the corner of its
        // outline's box wherever the data placed the shape.
        ring.translate(-ring.boundingRect().topLeft());
        // An item without a demand counts as one copy.
        for (int k = 0; k < item.value("demand").toInt(1); ++k)
            outlines.push_back(ring);
    }
    return outlines;
}

} // namespace

TEST_F(SheetPackerRun, NestingInstancesNeverOverlap)
{
    // Small strips scaled so each fills a few beds.
    struct Row {
        const char* name;
        double scale;
    };
    for (const Row row : {Row{"shapes0", 4.0}, Row{"jakobs1", 2.0}}) {
        double height = 0;
        const std::vector<QPolygonF> outlines = stripInstance(row.name, height);
        ASSERT_FALSE(outlines.empty()) << row.name << " not found in " << NESTING_DATA_DIR;
        QList<LayoutItem*> items;
        for (const QPolygonF& outline : outlines) {
            QPolygonF scaled = outline;
            for (QPointF& p : scaled)
                p *= row.scale;
            items << addItem(scaled, QPointF(2000, 0));
        }
        // The bed is as high as the scaled strip and twice as long. The outlines and the bed must
        // use the same scale: with 4.0, a strip of height h gives a bed of 8h x 4h.
        const QSizeF bed(2 * height * row.scale, height * row.scale);
        auto algorithm = packer({{"BedWidth", float(bed.width())}, {"BedHeight", float(bed.height())}});
        DebugMessageCapture quiet;
        algorithm->run();
        algorithm->redo();
        int packed = 0;
        // All items start stacked at (2000, 0), so a changed position marks an item as packed.
        // They may be spread over several jobs.
        for (LayoutItem* item : items)
            packed += item->pos() != QPointF(2000, 0) ? 1 : 0;
        EXPECT_EQ(packed, items.size()) << row.name;
        const std::vector<std::string> found = problems(items, bed);
        EXPECT_TRUE(found.empty()) << row.name << ": " << drawnoracle::joined(found);
        for (LayoutItem* item : items)
            item->setSelected(false);
    }
}

TEST_F(SheetPackerRun, OutlineBinWithMarkerAndKeptFreeRegion)
{
    // The same bin, plain and mirrored (scale -1 in x, which turns its
    // outlines clockwise before they are oriented).
    for (const double mirror : {1.0, -1.0}) {
        SCOPED_TRACE(mirror < 0 ? "mirrored bin" : "plain bin");
        LayoutItem* outer = fixture.makeItem(QRectF(0, 0, 60, 40));
        // The hole leaves a strip 20 wide and 40 high on either side, enough for two 15 x 15 parts
        // one above the other. The strips above and below it are only 10 high and take none.
        LayoutItem* hole = fixture.makeItem(QRectF(20, 10, 20, 20));
        LayoutItem* bin = fixture.makeGroup({outer, hole});
        bin->shape.scale = QPointF(mirror, 1.0);
        bin->applyShapeTransform();
        // Added directly to the scene and not through addGroup, which would select the bin along
        // with the parts.
        fixture.scene.addItem(bin);
        QList<LayoutItem*> parts;
        for (int k = 0; k < 4; ++k)
            parts << addItem(nfpshapes::rectangle(15, 15), QPointF(300 + 20 * k, 300));
        auto algorithm = packer({{"BinId", bin->id}});
        DebugMessageCapture quiet;
        algorithm->run();
        // Must be fatal: first() below may not be called on an empty list.
        ASSERT_FALSE(algorithm->children.isEmpty());
        EXPECT_EQ(countOf(*algorithm, "CreateCommand"), 1);
        // The single CreateCommand, which adds the marker, has to be recorded before the commands
        // of the parts.
        EXPECT_TRUE(QByteArray(typeid(*algorithm->children.first()).name()).contains("CreateCommand"));
        EXPECT_EQ(countOf(*algorithm, "CreateJobCommand"), 0);
        algorithm->redo();
        QList<LayoutItem*> inBin;
        for (int k = 0; k < parts.size(); ++k) {
            // Parts that found no place are still in job 0, so the job alone does not tell them
            // apart; the position has to have changed too.
            if (fixture.scene.jobIdOfItem(parts[k]) == 0 && parts[k]->pos() != QPointF(300 + 20 * k, 300))
                inBin << parts[k];
        }
        EXPECT_GE(inBin.size(), 2);
        const std::vector<std::string> found = drawnoracle::packingProblems(
            fixture.scene, inBin, drawnoracle::drawnInJob(outer), drawnoracle::drawnInJob(hole));
        EXPECT_TRUE(found.empty()) << drawnoracle::joined(found);
        algorithm->undo();
        for (LayoutItem* part : parts)
            part->setSelected(false);
    }
}

namespace {

// A 40 x 20 rectangle whose top carries teeth 0.15 mm high every 0.3 mm:
// finer than the cleaning's 0.2 mm closeness, which cuts them off.
QPolygonF serratedBlock()
{
    QPolygonF block;
    block << QPointF(0, 0) << QPointF(40, 0);
    // The last tooth, k = 133, has its base at x = 0.1 and its tip at x = -0.05, so the block is
    // 40.05 wide. With 0.15 added on both sides that makes 40.35, which fits the 40.5 mm bed.
    for (int k = 0; k <= 133; ++k) {
        const double x = 40 - 0.3 * k;
        block << QPointF(x, 20) << QPointF(x - 0.15, 20.15);
    }
    return block;
}

// With a height of 0.15 mm the strip is below the cleaning's 0.2 mm closeness, so no area survives
// the cleaning. The first point is repeated at the end, and the ring runs clockwise.
QPolygonF clockwiseStrip()
{
    return QPolygonF({{0, 0}, {0, 0.15}, {50, 0.15}, {50, 0}, {0, 0}});
}

} // namespace

TEST_F(SheetPackerRun, DrawnOutlinesOfGentleBendsStayApartAndOnTheBed)
{
    struct Row {
        const char* name;
        std::vector<QPolygonF> outlines;
        QSizeF bed;
    };
    // The middle vertex of the left edge stands about 0.475 mm outside the chord between its
    // neighbours, over a length of 55.81 mm. Replacing the edge by that chord would let the drawn
    // outline stick out by as much. Two such parts take 300 of the 310 mm.
    const QPolygonF nearlyStraightEdge({{0.43, 72.76}, {0, 44.85}, {0.52, 16.95}, {150, 16.95}, {150, 72.76}});
    const Row rows[] = {
        {"an ellipse of 720 points beside a square",
         {nfpshapes::digitisedEllipse(130.6, 31.6, 720, QPointF(130.6, 31.6)), nfpshapes::rectangle(100, 100)},
         QSizeF(500, 500)},
        {"long, nearly straight left edges side by side", {nearlyStraightEdge, nearlyStraightEdge}, QSizeF(310, 60)},
        // Teeth finer than the cleaning's closeness grow the part by their
        // length all round: 3 x (20.15 + 2 x 0.15) fits in 62.
        {"serrated edges against each other", {serratedBlock(), serratedBlock(), serratedBlock()}, QSizeF(40.5, 62)},
        {"a strip thinner than the closeness and a circle of 20 000 points",
         {clockwiseStrip(), nfpshapes::digitisedEllipse(5, 5, 20000, QPointF(5, 5))}, QSizeF(60, 20)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fixture.scene.clearSelection();
        QList<LayoutItem*> items;
        for (const QPolygonF& outline : row.outlines)
            items << addItem(outline, QPointF(1000, 300 * items.size()));
        auto algorithm = packer({{"BedWidth", float(row.bed.width())}, {"BedHeight", float(row.bed.height())}});
        DebugMessageCapture quiet;
        algorithm->run();
        algorithm->redo();
        for (int k = 0; k < items.size(); ++k) {
            // The start positions differ by 300 per item, so each is compared with its own. An
            // unpacked item is also still in job 0, which is why the job check alone is not
            // enough.
            EXPECT_NE(items[k]->pos(), QPointF(1000, 300 * k)) << "item " << k << " was left where it was";
            EXPECT_EQ(fixture.scene.jobIdOfItem(items[k]), 0) << "item " << k;
        }
        const std::vector<std::string> found = problems(items, row.bed);
        EXPECT_TRUE(found.empty()) << drawnoracle::joined(found);
    }
}

// Ids stop at INT_MAX, so two items can hold the same one; each must still
// go to the place chosen for it.
TEST_F(SheetPackerRun, ItemsSharingAnIdEachGoToTheirOwnPlace)
{
    QList<LayoutItem*> items;
    for (int k = 0; k < 3; ++k)
        items << addItem(nfpshapes::rectangle(30, 20), QPointF(-200, 100 * k), std::numeric_limits<int>::max());
    // Checks the premise: if the scene gave out different ids, the rest would pass without testing
    // anything.
    ASSERT_EQ(items[0]->id, items[1]->id);
    // The bed is exactly as high as the parts, so the three must lie in one row taking 90 of the
    // 100 mm. If moves went by id alone, several could reach the same item and leave another at x
    // = -200, outside the bed.
    auto algorithm = packer({{"BedWidth", 100}, {"BedHeight", 20}});
    algorithm->run();
    EXPECT_EQ(countOf(*algorithm, "MoveCommand"), 3);
    algorithm->redo();
    const std::vector<std::string> found = problems(items, QSizeF(100, 20));
    EXPECT_TRUE(found.empty()) << drawnoracle::joined(found);
    algorithm->undo();
    // Undo must also tell the three apart and return each one to its own start.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(items[k]->pos(), QPointF(-200, 100 * k)) << k;
}

namespace {

// A bin 40 x 20 whose left wall carries notches 0.15 mm deep every 0.3 mm,
// pointing into the bin: the cleaning's closeness smooths them away.
QPolygonF binWithNotchedLeftWall()
{
    QPolygonF bin;
    bin << QPointF(0, 0) << QPointF(40, 0) << QPointF(40, 20);
    // The bases run down the wall from y = 20 to 0.5, each followed by a tip 0.15 lower and 0.15
    // inside. The ring then closes from the last tip at y = 0.35 to (0, 0), which keeps it
    // counter-clockwise.
    for (int k = 0; k < 66; ++k)
        bin << QPointF(0, 20 - 0.3 * k) << QPointF(0.15, 20 - 0.3 * k - 0.15);
    return bin;
}

// A region to keep free, 20 wide and 50 high, whose side facing x = 25
// carries teeth 0.15 mm long every 0.3 mm: on its right side when it lies
// at the left, on its left side when it lies at the right. Both run
// counter-clockwise from a tooth's base, so cleaning keeps the bases and
// drops every tip, which lies within 0.2 mm of its base.
QPolygonF keptFreeWithTeeth(bool onTheLeft)
{
    QPolygonF region;
    if (onTheLeft) {
        region << QPointF(0, 0);
        // The bases climb from y = 0 to 49.5 in steps of 0.3, and the corner at y = 50 follows the
        // last tip at 49.65.
        for (int k = 0; k < 166; ++k)
            region << QPointF(20, 0.3 * k) << QPointF(20.15, 0.3 * k + 0.15);
        return region << QPointF(20, 50) << QPointF(0, 50);
    }
    region << QPointF(30, 0) << QPointF(50, 0) << QPointF(50, 50);
    // Here the toothed side is walked downwards, so that this region runs counter-clockwise too.
    // The last pair has its base at y = 0.5 and its tip at 0.35.
    for (int k = 0; k < 166; ++k)
        region << QPointF(30, 50 - 0.3 * k) << QPointF(29.85, 50 - 0.3 * k - 0.15);
    // The last point is always kept: let it be a base, not a tip.
    region.removeLast();
    return region;
}

} // namespace

TEST_F(SheetPackerRun, BinWallsAndKeptFreeRegionsKeepTheirDrawnDetail)
{
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "a corridor between kept-free regions with teeth" : "a bin wall with notches");
        // The parts of the previous round are still selected when it ends, so the selection is
        // cleared before new ones are added.
        fixture.scene.clearSelection();
        LayoutItem* bin = nullptr;
        QVector<QPolygonF> area;
        QVector<QPolygonF> keptFree;
        QPolygonF part = nfpshapes::rectangle(10, 10);
        if (group) {
            // The corridor is 9.7 wide between the teeth and 10 without them;
            // a part of 9.6 touches teeth wherever the smoothed corridor
            // would let it lie flush.
            LayoutItem* outer = makeLeaf(nfpshapes::rectangle(50, 50));
            LayoutItem* left = makeLeaf(keptFreeWithTeeth(true));
            LayoutItem* right = makeLeaf(keptFreeWithTeeth(false));
            bin = fixture.makeGroup({outer, left, right});
            fixture.scene.addItem(bin);
            // Read only after the group is in the scene, so that the outlines come in the
            // coordinates of the job in which the parts are judged.
            area = drawnoracle::drawnInJob(outer);
            keptFree = drawnoracle::drawnInJob(left) + drawnoracle::drawnInJob(right);
            part = nfpshapes::rectangle(9.6, 10);
        } else {
            // The first part goes to the smallest x, against the notches.
            bin = addItem(binWithNotchedLeftWall());
            // addItem selects what it adds, but the bin is the place to pack into and not one of
            // the parts.
            bin->setSelected(false);
            area = drawnoracle::drawnInJob(bin);
        }
        QList<LayoutItem*> parts;
        for (int k = 0; k < 2; ++k)
            parts << addItem(part, QPointF(500, 100 * k));
        auto algorithm = packer({{"BinId", bin->id}});
        DebugMessageCapture quiet;
        algorithm->run();
        algorithm->redo();
        for (int k = 0; k < parts.size(); ++k)
            EXPECT_NE(parts[k]->pos(), QPointF(500, 100 * k)) << k;
        // Judged against the drawn outlines with all their teeth. In the corridor a 9.6 mm part
        // has only 0.1 mm of play, so lying flush with a smoothed side at x = 20 would put it 0.15
        // mm into the teeth.
        const std::vector<std::string> found = drawnoracle::packingProblems(fixture.scene, parts, area, keptFree);
        EXPECT_TRUE(found.empty()) << drawnoracle::joined(found);
        algorithm->undo();
    }
}
