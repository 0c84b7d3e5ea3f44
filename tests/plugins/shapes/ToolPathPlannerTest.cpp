// The tool-path planner on real layout items in a scene: which items it
// plans, how it resolves and checks their settings, and how it writes their
// paths in dots clipped to the bed.
#include "ToolPathPlanner.h"

#include "DebugMessageCapture.h"
#include "TestScene.h"
#include "items/LayoutItem.h"
#include "scene/PrintJob.h"

#include <QGraphicsRectItem>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <vector>

using Lumbra::Job::VectorCommand;

namespace {

constexpr float kDpi = 600.0f;
const QSize kBed(610, 520);

// Hands the settings back unchanged, so the commands carry the item's own values and a test can
// set them directly on the item.
SettingsResolver keepSettings()
{
    return [](PrintShape, int, PrintSettings settings, bool) { return settings; };
}

// The coordinates are compared exactly. That works because the planner rounds to whole dots, which
// a double holds without error.
struct Move {
    int type;
    double a;
    double b;
    bool operator==(const Move& other) const { return type == other.type && a == other.a && b == other.b; }
};

// GoogleTest finds this operator through the type's namespace and prints both moves with it when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const Move& move)
{
    return out << "{" << move.type << ", " << move.a << ", " << move.b << "}";
}

// The move commands only, in order.
std::vector<Move> movesOf(const QList<VectorCommand>& commands)
{
    std::vector<Move> moves;
    for (const VectorCommand& command : commands)
        if (command.type == VectorCommand::MoveTo || command.type == VectorCommand::LineTo)
            moves.push_back({command.type, command.a, command.b});
    return moves;
}

// Relies on the order of the command types: the settings commands must have values up to and
// including SetExtraValue, and the move commands values above it. A type inserted on the wrong
// side of that border would change this count.
int settingsCommandCount(const QList<VectorCommand>& commands)
{
    int count = 0;
    for (const VectorCommand& command : commands)
        count += command.type <= VectorCommand::SetExtraValue ? 1 : 0;
    return count;
}

class ToolPathPlannerTest : public ::testing::Test {
protected:
    // A 10 x 10 mm square at `topLeft`, added to the current job (job 0).
    LayoutItem* squareInJob(QPointF topLeft)
    {
        // The square sits at `topLeft` in the job, so its first planned point is that corner and
        // the path closes there again.
        LayoutItem* item = fixture.makeItem(QRectF(topLeft, QSizeF(10, 10)));
        fixture.scene.addItem(item);
        return item;
    }

    // An item in job 0 at the origin whose path is the given polyline.
    LayoutItem* polylineInJob(const QList<QPointF>& points)
    {
        // The 1 x 1 rectangle only places the item at the origin; setPath() below replaces its
        // outline. With the item at the origin, the given points are also job coordinates in mm.
        // The path stays open, so a test that wants a closed ring repeats its first point, and
        // `points` must not be empty.
        LayoutItem* item = fixture.makeItem(QRectF(0, 0, 1, 1));
        QPainterPath path;
        path.moveTo(points.front());
        for (int i = 1; i < points.size(); ++i)
            path.lineTo(points[i]);
        item->setPath(path);
        fixture.scene.addItem(item);
        return item;
    }

    testsupport::TestScene fixture;
};

} // namespace

// A raster item is planned only when it is also cut, and a group is never planned itself although
// its member is. Callers therefore have to pass leaves to the planner, as a group in the list adds
// nothing.
TEST_F(ToolPathPlannerTest, FilterKeepsOnlyItemsCutAsVectors)
{
    LayoutItem* plain = squareInJob({10, 10});
    LayoutItem* rasterOnly = squareInJob({30, 10});
    rasterOnly->settings.rasterize = true;
    LayoutItem* rasterAndCut = squareInJob({50, 10});
    rasterAndCut->settings.rasterize = true;
    rasterAndCut->settings.alsoCut = true;
    LayoutItem* emptyPath = squareInJob({70, 10});
    emptyPath->setPath(QPainterPath());
    LayoutItem* member = fixture.makeItem(QRectF(90, 10, 10, 10));
    LayoutItem* group = fixture.makeGroup({member});
    fixture.scene.addItem(group);
    LayoutItem* noJob = fixture.makeItem(QRectF(110, 10, 10, 10));

    const struct {
        const char* name;
        const LayoutItem* item;
        bool planned;
    } rows[] = {
        {"plain", plain, true},
        {"raster only", rasterOnly, false},
        {"raster and cut", rasterAndCut, true},
        {"empty path", emptyPath, false},
        {"group", group, false},
        {"group member", member, true},
        {"no job", noJob, false},
        {"null", nullptr, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(isCutAsVector(row.item), row.planned) << row.name;

    // The refused items go through the whole planner as well, including the null pointer, so it
    // must filter before it touches an item. An empty list shows that not even settings commands
    // were written for them.
    const QList<VectorCommand> commands = buildVectorCommands(
        {rasterOnly, emptyPath, group, noJob, nullptr}, kDpi, keepSettings(), kBed);
    EXPECT_TRUE(commands.isEmpty());
    // This item was never added to the scene, so the test deletes it itself.
    delete noJob;
}

// Only the innermost group is asked, not the outer one, and the member is asked after it with the
// group flag set. An item outside any group is asked once with the flag clear.
TEST_F(ToolPathPlannerTest, ResolverIsAskedForTheGroupFirstThenTheMember)
{
    LayoutItem* member = fixture.makeItem(QRectF(10, 10, 5, 5));
    LayoutItem* inner = fixture.makeGroup({member});
    LayoutItem* outer = fixture.makeGroup({inner});
    fixture.scene.addItem(outer);
    LayoutItem* loose = squareInJob({40, 40});

    std::vector<std::pair<int, bool>> calls;
    // Each call adds 1 to the power, so the result shows how often the resolver ran and that its
    // answers are chained. Starting from 10, the member gets 10 + 1 for its group + 1 for itself =
    // 12, while the loose item gets 11.
    const SettingsResolver recording = [&calls](PrintShape, int id, PrintSettings settings, bool inGroup) {
        calls.emplace_back(id, inGroup);
        settings.power += 1.0;
        return settings;
    };

    EXPECT_EQ(resolveItemSettings(member, recording).power, 12.0);
    const std::vector<std::pair<int, bool>> memberCalls{{inner->id, false}, {member->id, true}};
    EXPECT_EQ(calls, memberCalls);

    calls.clear();
    EXPECT_EQ(resolveItemSettings(loose, recording).power, 11.0);
    const std::vector<std::pair<int, bool>> looseCalls{{loose->id, false}};
    EXPECT_EQ(calls, looseCalls);

    calls.clear();
    // With overwriteMatched set, the item's own settings are final: the power stays 42 and the
    // resolver is not called at all.
    loose->overwriteMatched = true;
    loose->settings.power = 42.0;
    EXPECT_EQ(resolveItemSettings(loose, recording).power, 42.0);
    EXPECT_TRUE(calls.empty());
}

// Speed and power must be above 0 and at most 100. Frequency must be above 0 and finite, and the
// extra value may be 0 but not negative. NaN fails for each of them, which needs care in the
// check, since every ordered comparison with NaN is false: a test written as "reject if below or
// above" would let it through.
TEST(PlannerSettings, SkipTableAtTheBoundaries)
{
    const struct {
        const char* name;
        void (*change)(PrintSettings&);
        bool usable;
    } rows[] = {
        {"defaults", [](PrintSettings&) {}, true},
        {"speed 0", [](PrintSettings& s) { s.speed = 0.0; }, false},
        {"speed just above 0", [](PrintSettings& s) { s.speed = 1e-9; }, true},
        {"speed 100", [](PrintSettings& s) { s.speed = 100.0; }, true},
        {"speed just above 100", [](PrintSettings& s) { s.speed = std::nextafter(100.0, 200.0); }, false},
        {"speed negative", [](PrintSettings& s) { s.speed = -5.0; }, false},
        {"speed NaN", [](PrintSettings& s) { s.speed = std::nan(""); }, false},
        {"power 0", [](PrintSettings& s) { s.power = 0.0; }, false},
        {"power 100", [](PrintSettings& s) { s.power = 100.0; }, true},
        {"power 101", [](PrintSettings& s) { s.power = 101.0; }, false},
        {"power NaN", [](PrintSettings& s) { s.power = std::nan(""); }, false},
        {"power infinite", [](PrintSettings& s) { s.power = INFINITY; }, false},
        {"frequency 0", [](PrintSettings& s) { s.frequency = 0.0; }, false},
        {"frequency negative", [](PrintSettings& s) { s.frequency = -1600.0; }, false},
        {"frequency NaN", [](PrintSettings& s) { s.frequency = std::nan(""); }, false},
        {"frequency infinite", [](PrintSettings& s) { s.frequency = INFINITY; }, false},
        {"frequency tiny", [](PrintSettings& s) { s.frequency = 1e-9; }, true},
        {"extra value 0", [](PrintSettings& s) { s.extraValue = 0.0; }, true},
        {"extra value negative", [](PrintSettings& s) { s.extraValue = -1.0; }, false},
        {"extra value NaN", [](PrintSettings& s) { s.extraValue = std::nan(""); }, false},
        {"extra value infinite", [](PrintSettings& s) { s.extraValue = -INFINITY; }, false},
    };
    for (const auto& row : rows) {
        // Fresh defaults for each row, so only the one changed field can decide the result. The
        // "defaults" row proves that the starting point is usable.
        PrintSettings settings;
        row.change(settings);
        EXPECT_EQ(hasUsableSettings(settings), row.usable) << row.name;
    }
}

// An item with unusable settings must leave no trace, neither settings nor moves. This differs
// from an item that is merely off the bed, which still writes its four settings commands.
TEST_F(ToolPathPlannerTest, SkippedItemWritesNoCommandAtAll)
{
    LayoutItem* item = squareInJob({10, 10});
    item->overwriteMatched = true;
    for (const double speed : {0.0, std::nan(""), -3.0}) {
        item->settings.speed = speed;
        EXPECT_TRUE(buildVectorCommands({item}, kDpi, keepSettings(), kBed).isEmpty()) << speed;
    }
}

TEST_F(ToolPathPlannerTest, SettingsCommandsComeFirstInTheirOrder)
{
    LayoutItem* item = squareInJob({10, 10});
    // Starts from the defaults and gives the four fields different values, so that two swapped
    // commands would show up in the comparison below.
    item->settings = PrintSettings{};
    item->settings.extraValue = 2.0;
    item->settings.frequency = 500.0;
    item->settings.power = 30.0;
    item->settings.speed = 40.0;
    const QList<VectorCommand> commands = buildVectorCommands({item}, kDpi, keepSettings(), kBed);
    // Four settings commands, then five moves: one MoveTo to the first corner and four LineTo, the
    // last of them back to the start.
    ASSERT_EQ(commands.size(), 4 + 5);
    const std::pair<int, double> expected[] = {{VectorCommand::SetExtraValue, 2.0},
                                               {VectorCommand::SetFrequency, 500.0},
                                               {VectorCommand::SetPower, 30.0},
                                               {VectorCommand::SetSpeed, 40.0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(commands[i].type, expected[i].first) << i;
        EXPECT_EQ(commands[i].a, expected[i].second) << i;
    }
    // At 600 dpi there are 600 / 25.4 = 23.622 dots per mm, so 10 mm is 236.22, rounded to 236,
    // and 20 mm is 472.44, rounded to 472.
    const std::vector<Move> square{{VectorCommand::MoveTo, 236, 236},
                                   {VectorCommand::LineTo, 472, 236},
                                   {VectorCommand::LineTo, 472, 472},
                                   {VectorCommand::LineTo, 236, 472},
                                   {VectorCommand::LineTo, 236, 236}};
    EXPECT_EQ(movesOf(commands), square);
}

// Points off the bed are dropped, not moved to the edge, and the next point on the bed starts a
// new stroke with MoveTo. Here (610, 520) is the far corner and stays, (610.5, 10) and (700, 600)
// go, and (20, 20) therefore becomes a MoveTo. A LineTo there would cut a line across the gap that
// the drawing does not contain.
TEST_F(ToolPathPlannerTest, BedClippingOnTheEngraverBed)
{
    LayoutItem* item =
        polylineInJob({{10, 10}, {610, 520}, {609.5, 10}, {610.5, 10}, {700, 600}, {20, 20}, {30, 30}});
    const double f = 600.0 / 25.4;
    const std::vector<Move> expected{{VectorCommand::MoveTo, std::round(10 * f), std::round(10 * f)},
                                     {VectorCommand::LineTo, std::round(610 * f), std::round(520 * f)},
                                     {VectorCommand::LineTo, std::round(609.5 * f), std::round(10 * f)},
                                     {VectorCommand::MoveTo, std::round(20 * f), std::round(20 * f)},
                                     {VectorCommand::LineTo, std::round(30 * f), std::round(30 * f)}};
    EXPECT_EQ(movesOf(buildVectorCommands({item}, kDpi, keepSettings(), kBed)), expected);
}

TEST_F(ToolPathPlannerTest, ASquareTurnedFlushWithTheEdgeIsCutWhole)
{
    // A turned corner computed flush with the bed lands a rounding error
    // outside; the planner used to drop it and with it two of the edges.
    LayoutItem* item = polylineInJob({{-1.7763568394002505e-15, 10}, {17.32, 0}, {27.32, 17.32}, {10, 27.32},
                                      {-1.7763568394002505e-15, 10}});
    const std::vector<Move> moves = movesOf(buildVectorCommands({item}, kDpi, keepSettings(), kBed));
    // The tiny negative x occurs in both the first and the last point. If it were dropped, only
    // the three other corners would remain and give three moves instead of five.
    ASSERT_EQ(moves.size(), 5u);
    // The x just below 0 is moved onto the edge and becomes dot 0; y = 10 mm becomes 236.
    EXPECT_EQ(moves.front(), (Move{VectorCommand::MoveTo, 0, 236}));
    EXPECT_EQ(moves.back(), (Move{VectorCommand::LineTo, 0, 236}));
}

// Each coordinate is corrected by itself, and a distance of exactly the tolerance still counts as
// on the bed. In the far corner row both coordinates are over, by 0.004 and 0.009 mm, and both are
// pulled back. One and a half tolerances past the edge gives no point at all, as does NaN.
TEST(PlannerBed, PointsWithinTheToleranceAreMovedOntoTheEdge)
{
    const QRectF bed = plannerBedRect(kBed);
    const struct {
        const char* name;
        QPointF point;
        std::optional<QPointF> cut;
    } rows[] = {
        {"inside", {300, 200}, QPointF(300, 200)},
        {"on the corner", {0, 0}, QPointF(0, 0)},
        {"a rounding error left", {-1e-15, 5}, QPointF(0, 5)},
        {"the tolerance above", {5, -kBedEdgeToleranceMm}, QPointF(5, 0)},
        {"within it past the far corner", {610.004, 520.009}, QPointF(610, 520)},
        {"just past the tolerance", {610 + 1.5 * kBedEdgeToleranceMm, 5}, std::nullopt},
        {"far off", {-3, 5}, std::nullopt},
        {"not a number", {std::nan(""), 5}, std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(pointOnPlannerBed(row.point, bed), row.cut) << row.name;
    // A bed without width accepts nothing, not even the origin.
    EXPECT_EQ(pointOnPlannerBed(QPointF(0, 0), plannerBedRect(QSize(0, 520))), std::nullopt);
}

// Both points lie beyond x = 610, so no move is left. The settings are usable, though, and their
// commands do not depend on whether a point survives the clipping.
TEST_F(ToolPathPlannerTest, ItemWhollyOffTheBedWritesItsSettingsOnly)
{
    LayoutItem* item = polylineInJob({{650, 10}, {660, 20}});
    const QList<VectorCommand> commands = buildVectorCommands({item}, kDpi, keepSettings(), kBed);
    EXPECT_EQ(commands.size(), 4);
    EXPECT_EQ(settingsCommandCount(commands), 4);
}

// Halves round away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. Values too large for
// 32 bits stop at the limits of the type, because converting such a double directly to an integer
// is undefined behaviour.
TEST(PlannerDots, SixHundredDpi)
{
    const double f = 600.0 / 25.4;
    EXPECT_EQ(mmToDots(10.0, f), 236);
    EXPECT_EQ(mmToDots(25.4, f), 600);
    EXPECT_EQ(mmToDots(2.5, 1.0), 3);
    EXPECT_EQ(mmToDots(-2.5, 1.0), -3);
    EXPECT_EQ(mmToDots(1e300, 1.0), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(mmToDots(-1e300, 1.0), std::numeric_limits<std::int32_t>::min());
}

TEST(PlannerBed, RectangleIsTheWholeBedEdgesIncluded)
{
    const QRectF bed = plannerBedRect(kBed);
    EXPECT_EQ(bed, QRectF(0, 0, 610, 520));
    EXPECT_TRUE(bed.contains(QPointF(610, 520)));
    EXPECT_TRUE(bed.contains(QPointF(0, 0)));
    EXPECT_TRUE(bed.contains(QPointF(609.5, 10)));
    EXPECT_FALSE(bed.contains(QPointF(610.01, 10)));
    EXPECT_FALSE(bed.contains(QPointF(10, -0.01)));
    // QRectF::isNull() needs both width and height to be 0, so a bed of 0 x 520 must come back as
    // a null rectangle and not as one that is 520 high.
    EXPECT_TRUE(plannerBedRect(QSize(0, 520)).isNull());
}

// The items come out in the reverse of the order they were passed in. Sorting by y alone would
// fail here, as it would put the item at y = 0.2 before the one at y = 1.9.
TEST_F(ToolPathPlannerTest, TwoItemsComeOutInMortonOrder)
{
    LayoutItem* first = squareInJob({3.7, 0.2});
    LayoutItem* second = squareInJob({0.4, 1.9});
    const std::vector<Move> moves = movesOf(buildVectorCommands({first, second}, kDpi, keepSettings(), kBed));
    // Five moves per square, so index 5 is where the second square starts.
    ASSERT_EQ(moves.size(), 10u);
    EXPECT_EQ(moves[0], (Move{VectorCommand::MoveTo, 9, 45}));  // (0.4, 1.9) mm
    EXPECT_EQ(moves[5], (Move{VectorCommand::MoveTo, 87, 5})); // (3.7, 0.2) mm
}

TEST_F(ToolPathPlannerTest, PointsAreInTheirJobAreaAwayFromTheSceneOrigin)
{
    PrintJob* job = fixture.scene.createJob(1, 1, -1);
    // The test proves nothing if the new bed lies at the scene's origin, because scene and job
    // coordinates would then be equal.
    ASSERT_NE(job->bedRect->pos(), QPointF(0, 0));
    LayoutItem* item = squareInJob({25.4, 50.8});
    fixture.scene.moveItemToJob(item, job->id);
    ASSERT_EQ(item->jobArea, job->bedRect);
    const std::vector<Move> moves = movesOf(buildVectorCommands({item}, kDpi, keepSettings(), kBed));
    ASSERT_FALSE(moves.empty());
    // 25.4 mm is one inch, or 600 dots, and 50.8 mm is 1200. The bed's offset in the scene must
    // not appear in these numbers.
    EXPECT_EQ(moves[0], (Move{VectorCommand::MoveTo, 600, 1200}));
}

// Without a resolver the planner returns an empty list and writes exactly one debug message,
// although the item itself could be planned.
TEST_F(ToolPathPlannerTest, EmptyResolverIsReportedNotCalled)
{
    LayoutItem* item = squareInJob({10, 10});
    DebugMessageCapture capture;
    EXPECT_TRUE(buildVectorCommands({item}, kDpi, SettingsResolver(), kBed).isEmpty());
    ASSERT_EQ(capture.messages().size(), 1);
    EXPECT_TRUE(capture.messages().front().contains("no settings resolver")) << capture.messages().front().toStdString();
}

TEST_F(ToolPathPlannerTest, UnusableResolutionGivesNoCommands)
{
    LayoutItem* item = squareInJob({10, 10});
    for (const float dpi : {0.0f, -600.0f, std::nanf("")}) {
        // A new capture for each resolution, so the count of one message applies to that call
        // alone.
        DebugMessageCapture capture;
        EXPECT_TRUE(buildVectorCommands({item}, dpi, keepSettings(), kBed).isEmpty()) << dpi;
        EXPECT_EQ(capture.messages().size(), 1) << dpi;
    }
}

TEST_F(ToolPathPlannerTest, ManyItemsAreEachPlannedOnce)
{
    QList<LayoutItem*> items;
    // Six columns and five rows at a pitch of 40 mm, from (5, 5) to (215, 175), so each square
    // lies wholly on the bed and none is clipped.
    for (int i = 0; i < 30; ++i)
        items.append(squareInJob({double(i % 6) * 40 + 5, double(i / 6) * 40 + 5}));
    const QList<VectorCommand> commands = buildVectorCommands(items, kDpi, keepSettings(), kBed);
    // Each square writes four settings commands and five moves, nine in all.
    EXPECT_EQ(commands.size(), 30 * 9);
    std::set<std::pair<double, double>> starts;
    // Entry k + 4 is the MoveTo after the four settings commands of a block. Thirty different
    // starting points together with the exact total mean that no square was left out or planned
    // twice, whatever order they come in.
    for (int k = 0; k + 4 < commands.size(); k += 9)
        starts.insert({commands[k + 4].a, commands[k + 4].b});
    EXPECT_EQ(starts.size(), 30u);
}
