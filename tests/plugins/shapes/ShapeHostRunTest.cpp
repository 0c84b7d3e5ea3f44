// The shape plug-ins run as a user runs them: `layouthost run` on a design
// file, with the new item read back from the layout report and seen in the
// job's image.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPolygonF>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

constexpr double kPixelsPerMm = 4.0; // of the host's job images

struct HostRun {
    int exitCode = -1;
    QString errors;
};

// One leaf of the report: its id, group flag and outlines in bed millimetres.
struct ReportItem {
    int id = -1;
    // -1 means no parent; newItems() also falls back to it when the report has no usable parentId.
    int parentId = -1;
    bool group = false;
    QList<QPolygonF> outlines;
};

// run() writes the report and the images into the temporary folder, and newItems() and
// imageHasNear() read them back from there, so a test has to call run() first.
class ShapeHostRunTest : public ::testing::Test {
protected:
    HostRun run(const QStringList& arguments)
    {
        // setProcessEnvironment() replaces the whole environment, so the copy of the system's
        // keeps entries such as library search paths, which the host may need to start.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", output.path());
        // Qt's offscreen platform needs no display, so the test also runs on a machine without
        // one.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess process;
        process.setProcessEnvironment(environment);
        // The arguments go to the process as a list without a shell, so commas and paths need no
        // quoting. The report and image options are appended after the test's own.
        process.start(LAYOUTHOST_PATH, QStringList{"run"} + arguments +
                                           QStringList{"--report", reportPath(), "--png", output.path()});
        const bool finished = process.waitForFinished(60000);
        // EXPECT is used because googletest's fatal assertions work only in functions returning
        // void. A failure is recorded here and run() still returns a result.
        EXPECT_TRUE(finished) << "layouthost did not finish within 60 s";
        if (!finished) {
            process.kill();
            // kill() only asks for the end. Waiting again lets the process be gone before the
            // QProcess object is destroyed.
            process.waitForFinished();
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }

    QString reportPath() const { return output.filePath("report.json"); }

    // The report's items of job 0 whose ids the design did not have.
    QList<ReportItem> newItems() const
    {
        // Ids that belong to the design file; what remains in the report was made by the run. An
        // item added to the design has to be listed here too, or it would be counted as a result.
        static const std::set<int> designIds{3, 4, 5, 6, 7, 8};
        QFile file(reportPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "no report";
        // Qt's JSON classes answer a missing key or unparsable text with empty values and not with
        // an error. A broken report therefore ends as an empty list, which the tests' size checks
        // catch.
        const QJsonObject job = QJsonDocument::fromJson(file.readAll()).object()["jobs"].toArray().first().toObject();
        QList<ReportItem> items;
        for (const QJsonValue& value : job["items"].toArray()) {
            const QJsonObject object = value.toObject();
            ReportItem item{object["id"].toInt(), object["parentId"].toInt(-1), object["group"].toBool(), {}};
            if (designIds.count(item.id) != 0)
                continue;
            for (const QJsonValue& outline : object["outlines"].toArray()) {
                QPolygonF polygon;
                for (const QJsonValue& point : outline.toArray())
                    polygon.append(QPointF(point.toArray()[0].toDouble(), point.toArray()[1].toDouble()));
                item.outlines.append(polygon);
            }
            items.append(item);
        }
        return items;
    }

    // A result with several outlines is reported as a group plus its members. Dropping the group
    // leaves one entry for each outline.
    static QList<ReportItem> leaves(const QList<ReportItem>& items)
    {
        QList<ReportItem> result;
        for (const ReportItem& item : items)
            if (!item.group)
                result.append(item);
        return result;
    }

    // Whether the job-0 image has a pixel near `pointMm` that `matches`.
    template <typename Predicate>
    bool imageHasNear(QPointF pointMm, Predicate matches) const
    {
        const QImage image(output.filePath("job-0.png"));
        EXPECT_FALSE(image.isNull()) << "no image of job 0";
        // Millimetres become pixels, and the search covers two pixels, half a millimetre, to each
        // side for rounding and line width. For example (70, 60) mm is pixel (280, 240), searched
        // over x 278..282 and y 238..242. valid() skips positions outside the image.
        const int cx = int(std::lround(pointMm.x() * kPixelsPerMm));
        const int cy = int(std::lround(pointMm.y() * kPixelsPerMm));
        for (int y = cy - 2; y <= cy + 2; ++y)
            for (int x = cx - 2; x <= cx + 2; ++x)
                if (image.valid(x, y) && matches(image.pixelColor(x, y)))
                    return true;
        return false;
    }

    // Red, also where antialiasing mixes it with the black outlines below.
    static bool isRed(const QColor& c) { return c.red() > 120 && c.red() > c.green() + 60 && c.red() > c.blue() + 60; }
    // Blue has to lead red by more than 40, which rules out white, where both are 255. A
    // half-faded blue such as (127, 127, 255) still passes.
    static bool isTravelBlue(const QColor& c) { return c.blue() > 180 && c.red() < 200 && c.blue() > c.red() + 40; }

    // The folder is deleted with the fixture, so a report or image left by one test cannot satisfy
    // the next.
    QTemporaryDir output;
    const QString design = QStringLiteral(SHAPE_DESIGN_DIR "/shapes.json");
};

QRectF boundsOf(const ReportItem& item)
{
    // united() ignores a null rectangle, so the first outline sets the bounds and an item without
    // outlines yields a null rectangle.
    QRectF bounds;
    for (const QPolygonF& outline : item.outlines)
        bounds = bounds.united(outline.boundingRect());
    return bounds;
}

void expectRectNear(const QRectF& actual, const QRectF& expected)
{
    // Comparing all four edges catches a shifted result as well as one of the wrong size.
    EXPECT_NEAR(actual.left(), expected.left(), 1e-3);
    EXPECT_NEAR(actual.top(), expected.top(), 1e-3);
    EXPECT_NEAR(actual.right(), expected.right(), 1e-3);
    EXPECT_NEAR(actual.bottom(), expected.bottom(), 1e-3);
}

} // namespace

TEST_F(ShapeHostRunTest, UnionOfTwoOverlappingSquaresByKey)
{
    // The operation is given by its key here; the subtraction test gives it by number, and the
    // host has to accept both.
    const HostRun result = run({"CombineRegions", design, "--select", "3,4", "--param", "OpType=UNION"});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    const QList<ReportItem> created = newItems();
    ASSERT_EQ(created.size(), 1);
    EXPECT_FALSE(created.front().group);
    expectRectNear(boundsOf(created.front()), QRectF(20, 20, 50, 50));
    // The union spans x 20..70, so x = 70 is its right edge. Reading the image shows that the item
    // is really painted and not just listed in the report.
    EXPECT_TRUE(imageHasNear({70, 60}, isRed)) << "the union's right edge is drawn in red";
}

TEST_F(ShapeHostRunTest, SubtractionByNumberLeavesOutlineAndHole)
{
    const HostRun result = run({"CombineRegions", design, "--select", "3,5", "--param", "OpType=1"});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    const QList<ReportItem> created = leaves(newItems());
    ASSERT_EQ(created.size(), 2);
    std::set<std::pair<double, double>> sizes;
    for (const ReportItem& item : created)
        sizes.insert({boundsOf(item).width(), boundsOf(item).height()});
    // The set orders the pairs by itself, so it does not matter whether outline or hole is
    // reported first. The comparison is exact: the sizes have to come back as whole millimetres
    // with no rounding residue.
    EXPECT_EQ(sizes, (std::set<std::pair<double, double>>{{10, 10}, {40, 40}}));
}

TEST_F(ShapeHostRunTest, IntersectionWithARotatedItemLiesWhereItIsDrawn)
{
    // Item 6, 20 x 10 turned by 90 degrees at (150, 50), covers x 140..150,
    // y 50..70; item 7 is the 5 x 5 square at (140, 60).
    const HostRun result = run({"CombineRegions", design, "--select", "6,7", "--param", "OpType=INTERSECT"});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    const QList<ReportItem> created = newItems();
    ASSERT_EQ(created.size(), 1);
    // The whole of item 7 lies inside item 6 as turned. Without the turn item 6 would start at x
    // 150 and the two would not meet.
    expectRectNear(boundsOf(created.front()), QRectF(140, 60, 5, 5));
}

TEST_F(ShapeHostRunTest, SimplificationGivesTheHullOfTheEll)
{
    const HostRun result = run({"ThinOutlines", design, "--select", "8", "--param", "Level=1"});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    const QList<ReportItem> created = newItems();
    ASSERT_EQ(created.size(), 1);
    expectRectNear(boundsOf(created.front()), QRectF(200, 100, 30, 30));
    // A hull has the same bounds as its shape, so the check above cannot tell it from the original
    // L. A red pixel on the diagonal can.
    EXPECT_TRUE(imageHasNear({220, 120}, isRed)) << "the hull's diagonal is drawn in red";
}

TEST_F(ShapeHostRunTest, ToolPathPreviewShowsTravelAndCut)
{
    const HostRun result = run({"TraceRouter", design, "--select", "3"});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    const QList<ReportItem> created = leaves(newItems());
    ASSERT_EQ(created.size(), 2);
    // 20 mm is 472 dots at 600 dpi, drawn back at 472 x 25.4 / 600 mm.
    const double cornerMm = 472 * 25.4 / 600;
    // The first leaf is the travel from the origin to the square's corner at 20 mm. Rounding to
    // whole dots makes that 19.981 mm, off by more than the tolerance of 0.001, so the expected
    // value has to be computed the same way.
    expectRectNear(boundsOf(created[0]), QRectF(0, 0, cornerMm, cornerMm));
    // (10, 10) is halfway along the straight line from the origin to (20, 20).
    EXPECT_TRUE(imageHasNear({10, 10}, isTravelBlue)) << "the travel from the origin is drawn";
    // This asks less than isRed(): green is not looked at, and red only has to exceed 120 and be
    // above blue.
    EXPECT_TRUE(imageHasNear({60, 40}, [](const QColor& c) { return c.red() > 120 && c.blue() < c.red(); }))
        << "the cut along the square's right edge is drawn";
}
