// The layout report and the job images, on items placed by hand in the
// host's scene: outlines after the whole transform, ids and parents, jobs in
// their cells.
#include "LayoutReport.h"

#include "LayoutCommandRun.h"
#include "TestScene.h"
#include "items/LayoutItem.h"
#include "scene/PrintJob.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using testsupport::TestScene;
using hosttest::pointsOf;

namespace {

// The fatal size check protects the indexing below, but it returns from this helper alone: the
// calling test goes on after a mismatch. The 1e-9 tolerance absorbs the rounding that a turn by 90
// degrees leaves in the coordinates.
void expectNear(const QList<QPointF>& actual, const QList<QPointF>& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (int k = 0; k < actual.size(); ++k) {
        EXPECT_NEAR(actual[k].x(), expected[k].x(), 1e-9) << what << " point " << k;
        EXPECT_NEAR(actual[k].y(), expected[k].y(), 1e-9) << what << " point " << k;
    }
}

// The closed rectangle polyline as the scene's path gives it back.
QList<QPointF> rectangle(QPointF a, QPointF b, QPointF c, QPointF d)
{
    // The first corner is repeated, so a rectangle has five points, and a report that dropped the
    // closing point would fail the size check in expectNear.
    return {a, b, c, d, a};
}

void place(LayoutItem* item, QPointF position, float rotation, QPointF scale)
{
    // Undo recording stays off while the fields change and is switched on at the end, whatever its
    // value was before. The position is written twice, to the shape and to the scene item, so that
    // both agree.
    item->recordUndo = false;
    item->shape.position = position;
    item->shape.rotation = rotation;
    item->shape.scale = scale;
    item->setPos(position);
    item->applyShapeTransform();
    item->recordUndo = true;
}

} // namespace

TEST(LayoutReport, ItemsInBedCoordinatesAfterTheWholeTransform)
{
    TestScene f;
    LayoutItem* single = f.makeItem(QRectF(10, 20, 30, 10));
    f.scene.addItem(single);

    // A group at (100, 50) turned by 90 degrees and scaled by 2 holding a
    // 4 x 2 rectangle at (1, 0) and a 1 x 1 square at (0, 3).
    LayoutItem* wide = f.makeItem(QRectF(1, 0, 4, 2));
    LayoutItem* square = f.makeItem(QRectF(0, 3, 1, 1));
    LayoutItem* group = f.makeGroup({wide, square});
    // The group is placed after it has its children, so the children's outlines must pick up a
    // transform that was set on the parent alone.
    place(group, QPointF(100, 50), 90.0f, QPointF(2, 2));
    f.scene.addItem(group);

    // The arguments are the cell's two coordinates and then the job's id, as the checks on the
    // second job confirm: cell [1, 0], id 1.
    f.scene.createJob(1, 0, 1);
    LayoutItem* other = f.makeItem(QRectF(5, 5, 2, 2));
    f.scene.addItem(other);
    f.scene.moveItemToJob(other, 1);

    const QJsonArray jobs = host::layoutReport(f.scene).object().value("jobs").toArray();
    ASSERT_EQ(jobs.size(), 2);
    const QJsonObject job0 = jobs.at(0).toObject();
    EXPECT_EQ(job0.value("id").toInt(), 0);
    EXPECT_EQ(job0.value("cell").toArray(), (QJsonArray{0, 0}));
    EXPECT_EQ(job0.value("bedMm").toArray(), (QJsonArray{610, 520}));
    const QJsonArray items = job0.value("items").toArray();
    // Four entries are the single item, the group and its two children; the item moved to job 1
    // must not be counted here. A group comes before its children, which the fixed indices below
    // rely on.
    ASSERT_EQ(items.size(), 4);

    const QJsonObject first = items.at(0).toObject();
    EXPECT_EQ(first.value("id").toInt(), single->id);
    EXPECT_EQ(first.value("parentId").toInt(), -1);
    EXPECT_FALSE(first.value("group").toBool());
    ASSERT_EQ(first.value("outlines").toArray().size(), 1);
    expectNear(pointsOf(first.value("outlines").toArray().at(0)),
               rectangle({10, 20}, {40, 20}, {40, 30}, {10, 30}), "single item");

    const QJsonObject groupEntry = items.at(1).toObject();
    EXPECT_EQ(groupEntry.value("id").toInt(), group->id);
    EXPECT_EQ(groupEntry.value("parentId").toInt(), -1);
    EXPECT_TRUE(groupEntry.value("group").toBool());
    // A group draws nothing itself: its geometry appears in the children's entries, already
    // transformed.
    EXPECT_TRUE(groupEntry.value("outlines").toArray().isEmpty());

    // Scaled by 2, then turned by 90 degrees ((x, y) -> (-y, x)), then moved
    // to (100, 50): the child point (1, 0) lands on (100, 52).
    const QJsonObject wideEntry = items.at(2).toObject();
    EXPECT_EQ(wideEntry.value("id").toInt(), wide->id);
    EXPECT_EQ(wideEntry.value("parentId").toInt(), group->id);
    // The corner (5, 2) traced through: scaled to (10, 4), turned to (-4, 10), moved to (96, 60),
    // which is the third point.
    expectNear(pointsOf(wideEntry.value("outlines").toArray().at(0)),
               rectangle({100, 52}, {100, 60}, {96, 60}, {96, 52}), "wide child");
    const QJsonObject squareEntry = items.at(3).toObject();
    EXPECT_EQ(squareEntry.value("parentId").toInt(), group->id);
    // The corner (0, 3) becomes (0, 6), then (-6, 0), then (94, 50).
    expectNear(pointsOf(squareEntry.value("outlines").toArray().at(0)),
               rectangle({94, 50}, {94, 52}, {92, 52}, {92, 50}), "square child");

    const QJsonObject job1 = jobs.at(1).toObject();
    EXPECT_EQ(job1.value("id").toInt(), 1);
    EXPECT_EQ(job1.value("cell").toArray(), (QJsonArray{1, 0}));
    const QJsonArray otherItems = job1.value("items").toArray();
    ASSERT_EQ(otherItems.size(), 1);
    expectNear(pointsOf(otherItems.at(0).toObject().value("outlines").toArray().at(0)),
               rectangle({5, 5}, {7, 5}, {7, 7}, {5, 7}), "item in the second job, in its own bed's coordinates");
}

TEST(LayoutReport, AnEmptyLayoutHasJobZeroWithoutItems)
{
    TestScene f;
    const QJsonDocument report = host::layoutReport(f.scene);
    // The text can be compared byte for byte because QJsonObject keeps its keys sorted, so "bedMm"
    // comes before "cell" whatever the order of insertion.
    EXPECT_EQ(report.toJson(QJsonDocument::Compact),
              QByteArray(R"({"jobs":[{"bedMm":[610,520],"cell":[0,0],"id":0,"items":[]}]})"));
}

TEST(LayoutReport, WritesTheReportAndOneImagePerJob)
{
    TestScene f;
    LayoutItem* item = f.makeItem(QRectF(100, 100, 200, 100), Qt::red, 3.0f);
    f.scene.addItem(item);
    // The id 4 leaves a gap after job 0, which shows that images are named after the job's id and
    // not after its index.
    f.scene.createJob(1, 0, 4);
    QTemporaryDir folder;
    // Neither "images" nor "nested" exists yet, so writing the images has to create both levels.
    const QString images = folder.path() + "/images/nested";
    host::writeJobImages(f.scene, images);
    EXPECT_EQ(QDir(images).entryList(QDir::Files, QDir::Name), (QStringList{"job-0.png", "job-4.png"}));

    const QImage bed(images + "/job-0.png");
    ASSERT_FALSE(bed.isNull());
    // The bed of 610 x 520 mm is drawn at 4 pixels per mm: 610 * 4 = 2440 and 520 * 4 = 2080.
    EXPECT_EQ(bed.size(), QSize(2440, 2080));
    // The red outline runs along y = 100 mm from x = 100 to 300 mm, 400 px down.
    const QColor onOutline = bed.pixelColor(800, 400);
    EXPECT_GT(onOutline.red(), 150) << onOutline.name().toStdString();
    EXPECT_LT(onOutline.green(), 100) << onOutline.name().toStdString();
    // Pixel (800, 600) is the point (200, 150) mm, the middle of the item.
    EXPECT_NE(bed.pixelColor(800, 600), onOutline) << "inside the item the bed shows";

    const QString reportPath = folder.path() + "/report.json";
    host::writeLayoutReport(f.scene, reportPath);
    QFile written(reportPath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Comparing parsed documents leaves the file's whitespace and indentation free.
    EXPECT_EQ(QJsonDocument::fromJson(written.readAll()), host::layoutReport(f.scene));
}

TEST(LayoutReport, ImagesLeaveOutTheSelectionFramesAndKeepTheSelection)
{
    TestScene f;
    LayoutItem* item = f.makeItem(QRectF(100, 100, 200, 100), Qt::red, 3.0f);
    f.scene.addItem(item);
    QTemporaryDir folder;
    host::writeJobImages(f.scene, folder.path() + "/plain");
    item->setSelected(true);
    // The same scene is drawn again with only the selection changed, so a difference between the
    // two images can come only from that.
    host::writeJobImages(f.scene, folder.path() + "/selected");
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(QImage(folder.path() + "/selected/job-0.png"), QImage(folder.path() + "/plain/job-0.png"));
}

TEST(LayoutReport, UnwritablePlacesAreReported)
{
    TestScene f;
    QTemporaryDir folder;
    const QString file = folder.path() + "/plain";
    // This leaves an empty regular file, under which no folder can be created.
    QFile(file).open(QIODevice::WriteOnly);
    // Unlike the image writer, the report writer does not create a missing parent folder.
    EXPECT_THROW(host::writeLayoutReport(f.scene, folder.path() + "/missing/report.json"), host::OutputError);
    EXPECT_THROW(host::writeJobImages(f.scene, file + "/images"), host::OutputError);
}
