// Layout items and groups made from item descriptions: paths, pens, ids,
// settings, placement, bitmap children and the "File Import" messages.
#include "scene/PrintViewScene.h"

#include "DebugMessageCapture.h"
#include "PlacedPoints.h"
#include "QtPrinters.h"
#include "TestScene.h"
#include "TestImages.h"
#include "items/InformationMessage.h"
#include "items/LayoutItem.h"
#include "records/PrintShape.h"
#include "scene/PrintJob.h"

#include <QGraphicsPixmapItem>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using testsupport::TestScene;

struct Message {
    QWidget* parent;
    QString title;
    QString text;
};

// Collects the information messages shown while it lives, in place of the
// modal boxes.
class MessageCapture {
public:
    MessageCapture()
    {
        // The sink captures a raw pointer to this object, so it has to be removed before the
        // object dies. The destructor does that by installing an empty function.
        setInformationMessageSink([this](QWidget* parent, const QString& title, const QString& text) {
            messages.push_back({parent, title, text});
        });
    }
    ~MessageCapture() { setInformationMessageSink({}); }
    // Copying is off because the installed sink writes into one particular object, and a dying
    // copy would clear the sink while the other object still relies on it.
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    std::vector<Message> messages;
};

// Closed outline of five points: the first corner is repeated at the end, so the path made from it
// needs no separate closing step. It starts at the origin and runs along x first, which fixes the
// corner that later bitmap tests treat as the top left.
std::vector<QPointF> rectangle(double w, double h)
{
    return {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
}

// The default id of -1 leaves the choice of id to the scene, while a number such as 17 asks for
// that id. Own settings are not switched on here; a test that wants them sets hasSettings itself.
PrintShape leaf(std::vector<QPointF> outline, QPointF position = {}, int id = -1)
{
    PrintShape shape;
    shape.id = id;
    shape.position = position;
    shape.color = QColor(Qt::blue);
    shape.outlines = {std::move(outline)};
    return shape;
}

// Walks the whole scene including child items, so a group adds its own id and its members add
// theirs. The cast drops beds and bitmap children, which are other item types.
QList<int> layoutIdsInScene(const PrintViewScene& scene)
{
    QList<int> ids;
    for (QGraphicsItem* item : scene.items()) {
        if (auto* layoutItem = qgraphicsitem_cast<LayoutItem*>(item))
            ids.append(layoutItem->id);
    }
    return ids;
}

class ItemFactory : public ::testing::Test {
protected:
    // A leaf made and put into the current job by createItems.
    LayoutItem* createOne(const PrintShape& shape, bool normalize = false)
    {
        const QList<LayoutItem*> made = f.scene.createItems(shape, normalize);
        EXPECT_EQ(made.size(), 1);
        // The size check above does not end the test. For an empty list value(0) gives a null
        // pointer, where plain indexing would be out of range.
        return made.value(0);
    }

    // Declared before the message capture, so it is built first and destroyed last: the sink is
    // already cleared when the scene goes away.
    TestScene f;
    MessageCapture boxes;
};

TEST_F(ItemFactory, PathFollowsThePolylinesAndSkipsEmptyOnes)
{
    PrintShape shape;
    // Three points, none, and a single one: 3 + 0 + 1 gives the four path elements expected below.
    // The empty polyline must not leave a stray MoveTo, and the single point still starts a
    // subpath of its own.
    shape.outlines = {{{0, 0}, {10, 0}, {10, 5}}, {}, {{3, 3}}};
    LayoutItem* item = f.scene.createLayoutItem(shape);
    const QPainterPath& path = item->path();
    ASSERT_EQ(path.elementCount(), 4);
    const struct {
        QPainterPath::ElementType type;
        QPointF point;
    } expected[] = {{QPainterPath::MoveToElement, {0, 0}},
                    {QPainterPath::LineToElement, {10, 0}},
                    {QPainterPath::LineToElement, {10, 5}},
                    {QPainterPath::MoveToElement, {3, 3}}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(path.elementAt(k).type, expected[k].type);
        EXPECT_EQ(QPointF(path.elementAt(k)), expected[k].point);
    }
    // createLayoutItem hands back an item that is in no scene and no job, so the test owns it and
    // deletes it. Items from createItems belong to the scene and are not deleted by hand.
    EXPECT_EQ(item->scene(), nullptr);
    EXPECT_EQ(item->jobArea, nullptr);
    delete item;
}

TEST_F(ItemFactory, LeafTakesPenSettingsPlacementAndACopyOfTheDescription)
{
    PrintShape shape = leaf(rectangle(40, 20), QPointF(15, 25));
    // These values differ from the plain ones on purpose of the checks: 2.9 shows truncation, and
    // the uneven scale together with a turn shows the order in which the two are applied.
    shape.penWidth = 2.9f;
    shape.rotation = 30.0f;
    shape.scale = QPointF(2, 0.5);
    shape.hasSettings = true;
    shape.settings.power = 55;
    LayoutItem* item = f.scene.createLayoutItem(shape);
    EXPECT_EQ(item->pen().width(), 2);
    EXPECT_TRUE(item->pen().isCosmetic());
    EXPECT_EQ(item->pen().color(), QColor(Qt::blue));
    EXPECT_EQ(item->settings.power, 55);
    EXPECT_TRUE(item->overwriteMatched);
    EXPECT_EQ(item->pos(), QPointF(15, 25));
    EXPECT_EQ(item->shape.position, QPointF(15, 25));
    // In a QTransform product the left factor acts first, so points are scaled along the item's
    // own axes and then turned. The reverse order would shear the outline, because the scale is
    // uneven.
    EXPECT_EQ(item->transform(), QTransform::fromScale(2, 0.5) * QTransform().rotate(30));
    // The base size is that of the untransformed outline: 40 by 20, not the 80 by 10 that the
    // scale of 2 and 0.5 would give.
    EXPECT_FLOAT_EQ(item->baseWidth, 40.0f);
    EXPECT_FLOAT_EQ(item->baseHeight, 20.0f);
    EXPECT_EQ(item->commandProcessor, &f.commandProcessor);
    EXPECT_EQ(item->shape.outlines, shape.outlines);
    EXPECT_FALSE(item->isGroup);
    EXPECT_TRUE(item->recordUndo);
    EXPECT_TRUE(item->flags().testFlag(QGraphicsItem::ItemIsMovable));
    EXPECT_TRUE(item->flags().testFlag(QGraphicsItem::ItemSendsGeometryChanges));
    ASSERT_NE(item->pixmapItem, nullptr) << "every leaf has a pixmap child";
    EXPECT_TRUE(item->pixmapItem->pixmap().isNull());
    EXPECT_FALSE(item->pixmapItem->flags().testFlag(QGraphicsItem::ItemIsSelectable));
    EXPECT_TRUE(item->loadedImage.isNull());
    // The item reports geometry changes and has a command processor, so placing it during setup
    // must not end up as an undoable move.
    EXPECT_TRUE(f.commandProcessor.history.isEmpty()) << "setting the item up records nothing";
    delete item;
}

TEST_F(ItemFactory, WithoutOwnSettingsALeafHasTheDefaults)
{
    PrintShape shape = leaf(rectangle(5, 5));
    // Set without hasSettings, so the 99 must be ignored. It makes the test fail if the settings
    // were copied regardless of the flag.
    shape.settings.power = 99;
    LayoutItem* item = f.scene.createLayoutItem(shape);
    EXPECT_EQ(item->settings.power, PrintSettings().power);
    EXPECT_EQ(item->settings.frequency, 1600);
    EXPECT_FALSE(item->overwriteMatched);
    delete item;
}

TEST_F(ItemFactory, PenWidthIsTruncatedTowardZero)
{
    const struct {
        float width;
        int pen;
    } rows[] = {{2.9f, 2}, {0.99f, 0}, {1.0f, 1}, {-3.5f, 0}, {1e20f, 32767}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.width);
        PrintShape shape = leaf(rectangle(5, 5));
        shape.penWidth = row.width;
        LayoutItem* item = f.scene.createLayoutItem(shape);
        EXPECT_EQ(item->pen().width(), row.pen);
        delete item;
    }
}

TEST_F(ItemFactory, RequestedIdIsKeptAndLiftsTheCounter)
{
    // The counter starts well below the requested 17, so the test can tell whether an explicit id
    // pushes it up. Otherwise later automatic ids would climb towards 17 and meet the id in use.
    f.scene.nextItemId = 3;
    LayoutItem* explicitId = createOne(leaf(rectangle(5, 5), {}, 17));
    EXPECT_EQ(explicitId->id, 17);
    EXPECT_GE(f.scene.nextItemId, 18);
    LayoutItem* automatic = createOne(leaf(rectangle(5, 5)));
    // After an automatic id is given out, the counter holds that same id: it names the last one
    // issued, not the next one to issue.
    EXPECT_EQ(automatic->id, f.scene.nextItemId);
    EXPECT_GT(automatic->id, 17);
    EXPECT_EQ(automatic->shape.id, -1) << "the description keeps what was asked for";
}

TEST_F(ItemFactory, AnIdThatALiveItemHoldsIsReplacedByTheNextFreeOne)
{
    LayoutItem* first = createOne(leaf(rectangle(5, 5), {}, 17));
    // Capture starts after the first item is made, so the single message expected below comes from
    // the clash alone.
    DebugMessageCapture debug;
    LayoutItem* second = createOne(leaf(rectangle(5, 5), {}, 17));
    EXPECT_EQ(first->id, 17);
    EXPECT_NE(second->id, 17);
    EXPECT_EQ(second->id, f.scene.nextItemId);
    // The description still says 17 although the item got another id. Lookups therefore have to go
    // by the item's id, not by the one in its shape.
    EXPECT_EQ(second->shape.id, 17);
    EXPECT_EQ(debug.messages().size(), 1);
    EXPECT_EQ(f.scene.itemById(17), first);
    EXPECT_EQ(f.scene.itemById(second->id), second);
}

TEST_F(ItemFactory, ImportingADesignTwiceGivesEveryItemItsOwnId)
{
    // One import makes five items: two groups, 30 and 31, and three leaves, 32 to 34. The second
    // import asks for the same five ids while the first set is still alive, so each of them has to
    // be replaced, in nested groups too.
    PrintShape inner;
    inner.id = 31;
    inner.children = {leaf(rectangle(4, 4), {0, 0}, 32), leaf(rectangle(4, 4), {10, 0}, 33)};
    PrintShape design;
    design.id = 30;
    design.children = {inner, leaf(rectangle(4, 4), {40, 0}, 34)};
    createOne(design, true);
    createOne(design, true);
    const QList<int> ids = layoutIdsInScene(f.scene);
    // Ten items are checked first, so a set of ten distinct ids cannot come about through items
    // that were never made.
    EXPECT_EQ(ids.size(), 10);
    EXPECT_EQ(QSet<int>(ids.begin(), ids.end()).size(), ids.size()) << "no id is held twice";
}

TEST_F(ItemFactory, ThreeChildrenMakeOneGroupInTheCurrentJob)
{
    PrintShape shape;
    shape.id = -1;
    shape.position = QPointF(100, 50);
    shape.children = {leaf(rectangle(10, 10), {0, 0}), leaf(rectangle(10, 10), {20, 0}),
                      leaf(rectangle(10, 10), {40, 0})};
    LayoutItem* group = createOne(shape);
    ASSERT_TRUE(group->isGroup);
    EXPECT_EQ(group->shape.children.size(), 3u);
    EXPECT_EQ(group->pos(), QPointF(100, 50));
    // Members come back in the order of the description's children, which the check on members[1]
    // further down relies on.
    const QList<LayoutItem*> members = group->leafItems();
    ASSERT_EQ(members.size(), 3);
    PrintJob* job = f.scene.currentJob();
    EXPECT_EQ(group->jobArea, job->bedRect);
    EXPECT_EQ(job->item(group->id), group);
    for (LayoutItem* member : members) {
        EXPECT_EQ(member->parentItem(), group);
        // Members are registered in the job under their own ids beside the group, so a lookup by
        // id finds a leaf even when it is part of a group.
        EXPECT_EQ(job->item(member->id), member);
        EXPECT_TRUE(member->recordUndo);
        EXPECT_FALSE(member->flags().testFlag(QGraphicsItem::ItemIsMovable)) << "members move with the group";
    }
    // The second child lies at (20, 0) in a group at (100, 50), which gives (120, 50).
    EXPECT_EQ(members[1]->scenePos(), QPointF(120, 50));
    EXPECT_TRUE(group->recordUndo);
    EXPECT_FALSE(group->overwriteMatched);
    EXPECT_EQ(group->settings.power, PrintSettings().power);
    EXPECT_TRUE(f.commandProcessor.history.isEmpty());
}

TEST_F(ItemFactory, AGroupTakesTheDescriptionsOwnSettings)
{
    PrintShape shape;
    // This flag decides between the description's settings and the defaults, for a group as for a
    // leaf. The overwriteMatched flag of the new item follows it.
    shape.hasSettings = true;
    shape.settings.speed = 77;
    shape.children = {leaf(rectangle(10, 10)), leaf(rectangle(10, 10), {20, 0})};
    LayoutItem* group = createOne(shape);
    EXPECT_EQ(group->settings.speed, 77);
    EXPECT_TRUE(group->overwriteMatched);
}

// Where a description draws the outline points of its leaves, in its
// parent's coordinates: placed by each shape, then by every shape above it.
using Polylines = std::vector<std::vector<QPointF>>;

// Works from the description alone, without layout items, so it can serve as the expected side of
// the comparison. A shape with children contributes only what its children draw. An empty polyline
// would add an empty entry here but none in drawnOutlines, so the designs compared must not
// contain one.
void collectDesignOutlines(const PrintShape& shape, const std::function<QPointF(QPointF)>& toParent, Polylines& out)
{
    // Applies this shape's placement first and then the parents' mapping. With scale, turn and
    // move in that order, a child origin at (7, 7) in a group at (30, 40), turned by 90 and scaled
    // by 2, goes to (14, 14), then (-14, 14), then (16, 54). The references it holds stay valid
    // because the recursion ends before this call returns.
    const auto toTop = [&](QPointF p) { return toParent(placedInParent(shape, p)); };
    if (shape.children.empty()) {
        for (const std::vector<QPointF>& polyline : shape.outlines) {
            std::vector<QPointF> points;
            for (const QPointF& p : polyline)
                points.push_back(toTop(p));
            out.push_back(points);
        }
        return;
    }
    for (const PrintShape& child : shape.children)
        collectDesignOutlines(child, toTop, out);
}

Polylines designOutlines(const PrintShape& shape)
{
    Polylines out;
    // The topmost shape has nothing above it, so the chain of mappings starts with one that leaves
    // points alone.
    collectDesignOutlines(shape, [](QPointF p) { return p; }, out);
    return out;
}

// The leaves' outlines as drawn: their path points mapped to their bed.
Polylines drawnOutlines(LayoutItem* top)
{
    Polylines out;
    // The result of a one-child design is a leaf, not a group, and this call has to yield that
    // leaf itself for the polyline counts to agree.
    for (LayoutItem* leafItem : top->leafItems()) {
        const QPainterPath& path = leafItem->path();
        for (int k = 0; k < path.elementCount(); ++k) {
            // Each MoveTo opens a new polyline. A path with elements begins with one, so back()
            // has an entry to append to.
            if (path.elementAt(k).isMoveTo())
                out.emplace_back();
            // Mapping to the bed instead of the scene keeps the bed's own position out of the
            // result, which makes it comparable with the description's coordinates. The path
            // points themselves are in the leaf's local coordinates.
            out.back().push_back(leafItem->mapToItem(leafItem->jobArea, QPointF(path.elementAt(k))));
        }
    }
    return out;
}

void expectSameOutlines(const Polylines& drawn, const Polylines& design)
{
    // The sizes are asserted because the loops index both sides together. Polylines are matched by
    // position, so the leaves must come out in the order of the description.
    ASSERT_EQ(drawn.size(), design.size());
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        ASSERT_EQ(drawn[k].size(), design[k].size()) << "polyline " << k;
        for (std::size_t j = 0; j < drawn[k].size(); ++j) {
            EXPECT_NEAR(drawn[k][j].x(), design[k][j].x(), 1e-4) << "polyline " << k << ", point " << j;
            EXPECT_NEAR(drawn[k][j].y(), design[k][j].y(), 1e-4) << "polyline " << k << ", point " << j;
        }
    }
}

PrintShape placedLeaf(std::vector<QPointF> outline, QPointF position, float rotation, QPointF scale)
{
    PrintShape shape = leaf(std::move(outline), position);
    shape.rotation = rotation;
    shape.scale = scale;
    return shape;
}

// Gives a shape without outlines of its own. With a single child the scene makes no group from it,
// so the placement given here has to end up in the child's item.
PrintShape groupOf(std::vector<PrintShape> children, QPointF position = {}, float rotation = 0.0f,
                   QPointF scale = {1, 1})
{
    PrintShape shape;
    shape.position = position;
    shape.rotation = rotation;
    shape.scale = scale;
    shape.children = std::move(children);
    return shape;
}

struct PlacementCase {
    const char* name;
    PrintShape design;
    bool normalize;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures. Without
// it the struct would be shown as raw bytes, so it has to stay in the namespace of PlacementCase.
void PrintTo(const PlacementCase& row, std::ostream* out)
{
    *out << row.name;
}

// Adds the parameter to the shared fixture, so the plain tests on ItemFactory need none.
class ItemFactoryPlacement : public ItemFactory, public ::testing::WithParamInterface<PlacementCase> {};

// Every leaf is drawn where the description puts it, whatever the turns,
// scales and mirrors of the leaf and its groups, with or without normalising.
TEST_P(ItemFactoryPlacement, LeavesAreDrawnWhereTheDescriptionPutsThem)
{
    const PlacementCase& row = GetParam();
    LayoutItem* top = createOne(row.design, row.normalize);
    expectSameOutlines(drawnOutlines(top), designOutlines(row.design));
}

// This outline does not start at the local origin, so a turn moves its first corner as well:
// turned by 30 degrees, (15, 25) goes to about (0.49, 29.15). Code that takes the outline's corner
// for the origin gives wrong places here, while rectangle() would hide the mistake.
const std::vector<QPointF> kOffsetRectangle{{15, 25}, {55, 25}, {55, 35}, {15, 35}, {15, 25}};
// A second child, so that the design becomes a real group instead of being reduced to its one
// child. It is unturned and lies far out, which leaves the tested child to decide the group's
// top-left corner.
const PrintShape kPlainSibling = leaf(rectangle(10, 10), {300, 200});

// The cases cover designs reduced to a single leaf, groups with turned, mirrored or unevenly
// scaled children, and a group inside a group. The case names become part of the test names, so
// they must be unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Designs, ItemFactoryPlacement,
    ::testing::Values(
        PlacementCase{"one_child_turned_and_scaled",
                      groupOf({placedLeaf(rectangle(40, 10), {100, 50}, 45.0f, {2, 1})}), true},
        PlacementCase{"one_child_turned_and_scaled_not_normalized",
                      groupOf({placedLeaf(rectangle(40, 10), {100, 50}, 45.0f, {2, 1})}), false},
        PlacementCase{"one_child_in_a_placed_group",
                      groupOf({leaf(rectangle(10, 5), {7, 7}, 12)}, {30, 40}, 90.0f, {2, 2}), false},
        PlacementCase{"one_turned_child_in_a_turned_evenly_scaled_group",
                      groupOf({placedLeaf(kOffsetRectangle, {5, 3}, 20.0f, {2, 1})}, {30, 40}, 30.0f, {1.5, 1.5}),
                      false},
        PlacementCase{"one_child_of_one_child",
                      groupOf({groupOf({placedLeaf(kOffsetRectangle, {5, 5}, 30.0f, {1, 1})}, {60, 70}, 15.0f),
                               kPlainSibling}),
                      true},
        PlacementCase{"turned_child_from_the_origin",
                      groupOf({placedLeaf(rectangle(40, 10), {100, 100}, 30.0f, {1, 1}), kPlainSibling}), true},
        PlacementCase{"turned_child_away_from_the_origin",
                      groupOf({placedLeaf(kOffsetRectangle, {100, 100}, 30.0f, {1, 1}), kPlainSibling}), true},
        PlacementCase{"mirrored_child",
                      groupOf({placedLeaf(kOffsetRectangle, {100, 100}, 0.0f, {-1, 1}), kPlainSibling}), true},
        PlacementCase{"turned_unevenly_scaled_child",
                      groupOf({placedLeaf(kOffsetRectangle, {120, 90}, -45.0f, {2, 0.5}), kPlainSibling}), true},
        PlacementCase{"turned_children_of_a_placed_group",
                      groupOf({placedLeaf(kOffsetRectangle, {5, 5}, 30.0f, {1, 1}), leaf(rectangle(10, 10), {60, 0})},
                              {30, 40}, 90.0f, {2, 0.5}),
                      false},
        PlacementCase{"turned_group_inside_a_group",
                      groupOf({groupOf({placedLeaf(kOffsetRectangle, {5, 5}, 30.0f, {1, -1}),
                                        leaf(rectangle(10, 10), {60, 0})},
                                       {40, 30}, 20.0f, {1.5, 1.5}),
                               kPlainSibling}),
                      true}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST_F(ItemFactory, OneChildStandsForTheDescriptionWithoutAGroup)
{
    // The enclosing shape has no turn, scale or offset, so the item should show exactly the
    // child's values. Normalising is on and must not change them.
    LayoutItem* item = createOne(groupOf({placedLeaf(rectangle(40, 10), {100, 50}, 45.0f, {2, 1})}), true);
    EXPECT_FALSE(item->isGroup);
    EXPECT_EQ(item->shape.rotation, 45.0f);
    EXPECT_EQ(item->shape.scale, QPointF(2, 1));
    EXPECT_EQ(item->transform(), QTransform::fromScale(2, 1) * QTransform().rotate(45));
    EXPECT_EQ(item->pos(), QPointF(100, 50));
    EXPECT_EQ(item->jobArea, f.scene.currentJob()->bedRect);
}

TEST_F(ItemFactory, NormalizingKeepsTheChildrenWhereTheyWere)
{
    PrintShape shape;
    // Both leaves have position (0, 0) and carry their place in the outline points. Normalising
    // moves that offset into the positions: the group goes to the common corner (50, 60), and the
    // second member to (30, 0) inside it, which is (80, 60) on the scene.
    shape.children = {leaf({{50, 60}, {60, 60}, {60, 70}, {50, 70}, {50, 60}}),
                      leaf({{80, 60}, {90, 60}, {90, 70}, {80, 70}, {80, 60}})};
    LayoutItem* group = createOne(shape, true);
    EXPECT_EQ(group->pos(), QPointF(50, 60));
    const QList<LayoutItem*> members = group->leafItems();
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[0]->scenePos(), QPointF(50, 60));
    EXPECT_EQ(members[1]->scenePos(), QPointF(80, 60));
}

TEST_F(ItemFactory, EmbeddedPngBecomesABitmapFittedOntoTheOutline)
{
    PrintShape shape = leaf(rectangle(8, 6));
    shape.imageUri = pngDataUri(QSize(16, 12));
    LayoutItem* item = f.scene.createLayoutItem(shape);
    ASSERT_NE(item->pixmapItem, nullptr);
    EXPECT_EQ(item->pixmapItem->pixmap().size(), QSize(16, 12));
    EXPECT_EQ(item->loadedImage.size(), QSize(16, 12));
    EXPECT_EQ(item->pixmapItem->transform(), item->pixmapTransform);
    // The fitting lives entirely in the transform. A rotation or position on the bitmap child as
    // well would be applied on top of it.
    EXPECT_EQ(item->pixmapItem->rotation(), 0.0);
    EXPECT_EQ(item->pixmapItem->pos(), QPointF(0, 0));
    // 16 by 12 pixels on an outline of 8 by 6 means a factor of 0.5 both ways, so the bottom-right
    // pixel corner lands on (8, 6).
    EXPECT_EQ(item->pixmapItem->mapToParent(QPointF(16, 12)), QPointF(8, 6));
    EXPECT_TRUE(boxes.messages.empty());
    delete item;
}

// The bitmap child as drawn on the item: its top-left, top-right and
// bottom-left corners land on the outline's corners, whatever the turn, the
// uneven scale and the order in which the outline's points are given.
TEST_F(ItemFactory, BitmapCornersLandOnTheOutlineCorners)
{
    const QTransform minus30 = QTransform().rotate(-30);
    // Takes the points by value, so the turned outline is a copy and the caller's points are left
    // as they were.
    const auto turned = [&](std::vector<QPointF> points) {
        for (QPointF& p : points)
            p = minus30.map(p);
        return points;
    };
    // The outline's first point gets the image's top left. In the two uneven rows that is (10, 0),
    // and the image's 16-pixel width runs along the 3-long side to (10, 3) in both, whichever way
    // round the points are given. The last row starts down the 6-long side, yet the width still
    // goes to (8, 0). Going by point order alone would mirror the image there.
    const struct {
        const char* name;
        std::vector<QPointF> outline;
        QPointF topLeft, topRight, bottomLeft;
    } rows[] = {
        {"turned_minus_30", turned(rectangle(8, 6)), {0, 0}, minus30.map(QPointF(8, 0)), minus30.map(QPointF(0, 6))},
        {"uneven_from_the_top_right", {{10, 0}, {10, 3}, {0, 3}, {0, 0}, {10, 0}}, {10, 0}, {10, 3}, {0, 0}},
        {"uneven_given_the_other_way_round", {{10, 0}, {0, 0}, {0, 3}, {10, 3}, {10, 0}}, {10, 0}, {10, 3}, {0, 0}},
        {"given_the_other_way_round", {{0, 0}, {0, 6}, {8, 6}, {8, 0}, {0, 0}}, {0, 0}, {8, 0}, {0, 6}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PrintShape shape = leaf(row.outline);
        shape.imageUri = pngDataUri(QSize(16, 12));
        LayoutItem* item = f.scene.createLayoutItem(shape);
        // Three corners that do not lie on one line fix an affine mapping completely, so the
        // fourth needs no check.
        const struct {
            QPointF pixel;
            QPointF expected;
        } corners[] = {{{0, 0}, row.topLeft}, {{16, 0}, row.topRight}, {{0, 12}, row.bottomLeft}};
        for (const auto& corner : corners) {
            const QPointF drawn = item->pixmapItem->mapToParent(corner.pixel);
            EXPECT_NEAR(drawn.x(), corner.expected.x(), 1e-5) << "pixel " << corner.pixel.x() << ", " << corner.pixel.y();
            EXPECT_NEAR(drawn.y(), corner.expected.y(), 1e-5) << "pixel " << corner.pixel.x() << ", " << corner.pixel.y();
        }
        delete item;
    }
}

TEST_F(ItemFactory, AnImageWithoutACornerStillGetsAVisibleBitmap)
{
    // All three points lie on one line, so the outline has a width of 8 but no height to fit the
    // image to. The height comes from the image's proportions instead: 8 * 12 / 16 = 6.
    PrintShape shape = leaf({{0, 0}, {4, 0}, {8, 0}});
    shape.imageUri = pngDataUri(QSize(16, 12));
    LayoutItem* item = f.scene.createLayoutItem(shape);
    const QRectF drawn = item->pixmapItem->mapRectToParent(item->pixmapItem->boundingRect());
    EXPECT_DOUBLE_EQ(drawn.width(), 8.0);
    EXPECT_DOUBLE_EQ(drawn.height(), 6.0);
    delete item;
}

struct ImageFailureCase {
    const char* name;
    QString uri;
    QString message; // empty: no message
};

TEST_F(ItemFactory, ImagesThatDoNotLoadLeaveAnEmptyPixmapAndAtMostOneMessage)
{
    // A fresh directory of its own guarantees that the file named below does not exist.
    QTemporaryDir dir;
    const QString missing = dir.path() + "/missing.png";
    const ImageFailureCase rows[] = {
        {"other encoding", "data:image/png;charset=x,iVBORw0KGgo=", {}},
        {"garbage", "data:image/png;base64,Z2FyYmFnZSBieXRlcw==", "Could not load embedded image."},
        {"missing file", "file://" + missing, "Could not load linked image: " + missing},
    };
    for (const ImageFailureCase& row : rows) {
        SCOPED_TRACE(row.name);
        // The capture lives for the whole test, so messages of the previous row have to go before
        // the next one is counted.
        boxes.messages.clear();
        PrintShape shape = leaf(rectangle(8, 6));
        shape.imageUri = row.uri;
        LayoutItem* item = f.scene.createLayoutItem(shape);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->pixmapItem, nullptr);
        EXPECT_TRUE(item->pixmapItem->pixmap().isNull());
        EXPECT_TRUE(item->loadedImage.isNull());
        if (row.message.isEmpty()) {
            EXPECT_TRUE(boxes.messages.empty());
        } else {
            // Asserted, because the lines below read the first entry.
            ASSERT_EQ(boxes.messages.size(), 1u);
            EXPECT_EQ(boxes.messages[0].title, "File Import");
            EXPECT_EQ(boxes.messages[0].text, row.message);
            EXPECT_EQ(boxes.messages[0].parent, &f.window);
        }
        delete item;
    }
}

} // namespace
