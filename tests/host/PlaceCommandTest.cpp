// The host's place command on the sample design and on faulty designs: the
// report holds the design's placement, refused designs name the place of the
// fault and create nothing, and packing goes through the loader.
#include "PlaceCommand.h"

#include "LayoutCommandRun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTransform>

#include <gtest/gtest.h>

#include <fstream>

using namespace hosttest;

namespace {

// Runs the command through runCommand, which hands back the exit code and the texts of both output
// streams. A test passes its own plug-ins only when it needs the core ones to be absent.
CommandRun place(const QStringList& arguments, const host::HostPlugins& plugins = corePlugins())
{
    return runCommand(host::runPlaceCommand, arguments, plugins);
}

QByteArray readAll(const QString& path)
{
    // A file that cannot be opened reads as empty. reportItems then finds no jobs, so a report
    // that was never written shows up as a failed comparison of ids.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where a leaf of the design lands on the bed, worked out from the design
// text alone: scaled, turned and moved by its own position. A child of a
// top-level group keeps its own place, as placing with normalize promises.
QList<QList<QPointF>> expectedOutlines(const QJsonObject& shape)
{
    // A missing scale must become (1, 1), since a default point would collapse the outline to the
    // origin. A missing position is the origin, and a missing rotation reads as 0.
    const QPointF position = shape.contains("position") ? pointOf(shape.value("position")) : QPointF();
    const QPointF scale = shape.contains("scale") ? pointOf(shape.value("scale")) : QPointF(1, 1);
    const QTransform transform = QTransform::fromScale(scale.x(), scale.y())
                                     .rotate(shape.value("rotation").toDouble())
        * QTransform::fromTranslate(position.x(), position.y());
    // Points and polylines keep the order of the design, so the result can be compared with the
    // report index by index.
    QList<QList<QPointF>> outlines;
    for (const QJsonValue& polyline : shape.value("outlines").toArray()) {
        QList<QPointF> points;
        for (const QJsonValue& point : polyline.toArray())
            points.append(transform.map(pointOf(point)));
        outlines.append(points);
    }
    return outlines;
}

void expectOutlines(const ReportItem& item, const QList<QList<QPointF>>& expected, int id)
{
    // Both size checks are fatal because the loops index the report's lists with the expected
    // sizes.
    ASSERT_EQ(item.outlines.size(), expected.size()) << "item " << id;
    for (int k = 0; k < expected.size(); ++k) {
        ASSERT_EQ(item.outlines[k].size(), expected[k].size()) << "item " << id << " polyline " << k;
        for (int p = 0; p < expected[k].size(); ++p) {
            // The expected point is computed apart from the command's own path, so the two agree
            // within 1e-4 mm and not to the last digit.
            EXPECT_NEAR(item.outlines[k][p].x(), expected[k][p].x(), 1e-4) << "item " << id << " point " << p;
            EXPECT_NEAR(item.outlines[k][p].y(), expected[k][p].y(), 1e-4) << "item " << id << " point " << p;
        }
    }
}

// A folder that QTemporaryDir deletes with this object, so a test must read the command's output
// back while the object is alive.
class TemporaryFolder {
public:
    // Only builds the name and creates nothing, so it also serves for outputs whose absence is
    // checked afterwards.
    QString path(const QString& name) const { return folder.path() + "/" + name; }
    QString write(const QString& name, const std::string& text) const
    {
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the command reads the complete text. Writing to the same name again replaces the old
        // contents.
        std::ofstream(path(name).toStdString(), std::ios::binary) << text;
        return path(name);
    }

private:
    QTemporaryDir folder;
};

} // namespace

TEST(HostPlaceCommand, ReportHoldsTheSampleDesignsPlacement)
{
    const TemporaryFolder folder;
    const CommandRun run = place({sampleDesign(), "--report", folder.path("report.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    const ReportItems items = reportItems(readAll(folder.path("report.json")));
    // The group 10 is followed directly by its children 11 and 12, before the next top-level
    // shape.
    EXPECT_EQ(items.order, (QList<int>{1, 2, 3, 10, 11, 12, 20}));
    const QJsonArray shapes = QJsonDocument::fromJson(readAll(sampleDesign())).object().value("shapes").toArray();
    int leaves = 0;
    for (const QJsonValue& value : shapes) {
        const QJsonObject shape = value.toObject();
        const int id = shape.value("id").toInt();
        // The check is fatal because at() on a missing id would throw and hide which id was
        // absent.
        ASSERT_EQ(items.byId.count(id), 1u) << id;
        EXPECT_EQ(items.byId.at(id).jobId, 0);
        EXPECT_EQ(items.byId.at(id).parentId, -1);
        const QJsonArray children = shape.value("children").toArray();
        // The group flag must match the presence of children in both directions: a shape without
        // children has to be reported as a leaf.
        EXPECT_EQ(items.byId.at(id).group, !children.isEmpty()) << id;
        if (children.isEmpty()) {
            expectOutlines(items.byId.at(id), expectedOutlines(shape), id);
            ++leaves;
        }
        for (const QJsonValue& childValue : children) {
            const QJsonObject child = childValue.toObject();
            const int childId = child.value("id").toInt();
            ASSERT_EQ(items.byId.count(childId), 1u) << childId;
            EXPECT_EQ(items.byId.at(childId).parentId, id);
            expectOutlines(items.byId.at(childId), expectedOutlines(child), childId);
            ++leaves;
        }
    }
    // Seven entries less the group 10 make six leaves. The count also catches a sample that could
    // not be read, for which the loop above would run over nothing and pass.
    EXPECT_EQ(leaves, 6);
}

TEST(HostPlaceCommand, ReportToStandardOutputHoldsTheJsonAlone)
{
    const CommandRun run = place({sampleDesign(), "--report", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    QJsonParseError error;
    // The parser refuses text before or after the document, so a progress or status line on this
    // stream would fail the test.
    QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out;
    EXPECT_EQ(reportItems(QByteArray::fromStdString(run.out)).order.size(), 7);
}

TEST(HostPlaceCommand, WritesOneImagePerJob)
{
    const TemporaryFolder folder;
    const CommandRun run = place({sampleDesign(), "--png", folder.path("images")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(QDir(folder.path("images")).entryList(QDir::Files), QStringList{"job-0.png"});
    const QImage bed(folder.path("images/job-0.png"));
    // At 4 pixels per mm the bed of 610 x 520 mm gives this size, and the pixel positions below
    // rest on the same factor.
    ASSERT_EQ(bed.size(), QSize(2440, 2080));
    // The red rectangle's top edge runs along y = 20 mm from x = 20 to 60 mm.
    const QColor edge = bed.pixelColor(160, 80);
    // Pixel (160, 80) is the point (40, 20) mm, the middle of that edge. Differences between
    // channels are tested so that an edge blended with the bed still counts as red.
    EXPECT_GT(edge.red() - edge.blue(), 60) << edge.name().toStdString();
    EXPECT_GT(edge.red() - edge.green(), 60) << edge.name().toStdString();
    // The embedded image fills the rectangle from (120, 70) to (168, 106):
    // blue-purple at its top left, yellowish at its bottom right.
    const QColor topLeft = bed.pixelColor(4 * 122, 4 * 72);
    // Both samples lie 2 mm inside the rectangle's corners, clear of its outline: (122, 72) and
    // (166, 104) mm.
    const QColor bottomRight = bed.pixelColor(4 * 166, 4 * 104);
    // Low green tells the blue-purple corner from the yellowish one, where red and green are both
    // high. An image drawn upside down and back to front would swap them and fail.
    EXPECT_LT(topLeft.green(), 80) << topLeft.name().toStdString();
    EXPECT_GT(bottomRight.green(), 180) << bottomRight.name().toStdString();
    EXPECT_GT(bottomRight.red(), 180) << bottomRight.name().toStdString();
}

TEST(HostPlaceCommand, RefusedDesignsNameThePlaceAndCreateNothing)
{
    const TemporaryFolder folder;
    struct Case {
        const char* name;
        std::string json;
        std::string error;
    };
    // Indices in the messages count from zero: three empty shapes put the first fault in
    // shapes[3], and its third point is [2]. The unfinished JSON has 12 characters, so the parser
    // stops at column 13. In the second case a good shape comes first, so a command that wrote
    // output as it went would be caught.
    const Case cases[] = {
        {"point of three numbers",
         R"({"shapes": [{}, {}, {}, {"outlines": [[[0, 0], [1, 0], [1, 1, 1]]]}]})",
         "shapes[3].outlines[0][2]: expected [x, y]"},
        {"fault after good shapes", R"({"shapes": [{"outlines": [[[0, 0], [5, 5]]]}, {"id": 1e10}]})",
         "shapes[1].id: expected -1 or a whole number from 0 to 2147483646"},
        {"not JSON", R"({"shapes": [)", "line 1, column 13: not JSON (unterminated array)"},
        {"ids that collide", R"({"shapes": [{"id": 4}, {"children": [{}, {"id": 4}]}]})",
         "shapes[1].children[1].id: 4 is already the id of shapes[0]"},
        {"a point the geometry cannot hold", R"({"shapes": [{"outlines": [[[0, 0], [1e200, 0], [1, 1]]]}]})",
         "shapes[0].outlines[0][1]: the point lies beyond what the geometry can hold (coordinates up to 4.612e+13 mm "
         "either way)"},
        {"an image that cannot be loaded",
         R"({"shapes": [{"outlines": [[[0, 0], [4, 0], [4, 3]]], "image": "file:///nonexistent/logo.png"}]})",
         "shapes[0].image: /nonexistent/logo.png is no regular file that can be read"},
    };
    for (const Case& c : cases) {
        // Each round overwrites the same design file and expects the same outputs to be absent,
        // which works because no round may leave any behind.
        const QString design = folder.write("design.json", c.json);
        const QString report = folder.path("report.json");
        const QString images = folder.path("images");
        const CommandRun run = place({design, "--report", report, "--png", images});
        EXPECT_EQ(run.exitCode, 1) << c.name;
        // The whole error text is compared, so the message must be a single line, prefixed with
        // the design's path as it was given.
        EXPECT_EQ(run.errors, design.toStdString() + ": " + c.error + "\n") << c.name;
        EXPECT_FALSE(QFile::exists(report)) << c.name;
        EXPECT_FALSE(QFile::exists(images)) << c.name;
    }
}

TEST(HostPlaceCommand, PackingGoesThroughTheLoaderWithTheDefaults)
{
    const TemporaryFolder folder;
    // One group of three children, two of them overlapping, and one item
    // wider than the bed: the overlapping pair is one part.
    const QString design = folder.write("design.json", R"({"shapes": [
        {"children": [
            {"id": 1, "position": [100, 100], "outlines": [[[0, 0], [20, 0], [20, 10], [0, 10], [0, 0]]]},
            {"id": 2, "position": [110, 105], "outlines": [[[0, 0], [20, 0], [20, 10], [0, 10], [0, 0]]]},
            {"id": 3, "position": [300, 300], "outlines": [[[0, 0], [10, 0], [10, 10], [0, 10], [0, 0]]]}]},
        {"id": 9, "position": [0, 400], "outlines": [[[0, 0], [700, 0], [700, 10], [0, 10], [0, 0]]]}
    ]})");
    // Each top-level shape is packed by itself and gets its own block in the summary. The item of
    // 700 mm cannot fit the bed's 610 mm. For the group, 350 + 100 = 450 mm² over 45 * 15 = 675
    // mm² gives the 66.7%.
    const CommandRun run = place({design, "--pack", "--report", folder.path("report.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // After the loader's lines, where this process built the loader: the
    // pair (350 mm² of union) and the square (100 mm²) span 45 x 15 mm.
    EXPECT_EQ(run.out.substr(run.out.find("packed")), "packed shapes[0]:\n"
                       "bin: job 0, 2 parts, 66.7% of the used area filled\n"
                       "fits nowhere: none\n"
                       "packed shapes[1]:\n"
                       "fits nowhere: 1 part (id 9)\n");
    // Progress goes to the error stream even when the run succeeds, so that stream cannot be
    // expected to be empty here.
    EXPECT_NE(run.errors.find("progress: 100%"), std::string::npos) << run.errors;

    const ReportItems items = reportItems(readAll(folder.path("report.json")));
    // The default gap of 5 mm, parts in selection (id) order: the square
    // from x = 5, then the pair's new group.
    EXPECT_EQ(minimumCorner(items.byId.at(3)), QPointF(5, 5));
    // The square takes x from 5 to 15, and the gap of 5 puts the pair at 20.
    EXPECT_EQ(minimumCorner(items.byId.at(1)), QPointF(20, 5));
    // The pair moves as one part: item 2 keeps its offset of (10, 5) from item 1, so (20, 5)
    // becomes (30, 10).
    EXPECT_EQ(minimumCorner(items.byId.at(2)), QPointF(30, 10));
    EXPECT_EQ(minimumCorner(items.byId.at(9)), QPointF(0, 400)) << "the part that fits nowhere stays";
}

// The fill of a bin counts the outlines as drawn: a clockwise square and a
// mirrored one fill their rectangle as a counter-clockwise one does.
TEST(HostPlaceCommand, PackingSummaryFillsClockwiseAndMirroredOutlines)
{
    const TemporaryFolder folder;
    const QString design = folder.write("design.json", R"({"shapes": [
        {"id": 1, "outlines": [[[0, 0], [0, 10], [10, 10], [10, 0], [0, 0]]]},
        {"id": 2, "scale": [-1, 1], "outlines": [[[0, 0], [10, 0], [10, 10], [0, 10], [0, 0]]]}]})");
    // The two squares are separate top-level shapes, so each has a bin to itself. Item 2 spans x
    // from -10 to 0 once mirrored, and its area must still count as positive.
    const CommandRun run = place({design, "--pack"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // Lines of the loader may come first, so the comparison starts at the summary. If the word is
    // absent, substr throws and the test fails.
    EXPECT_EQ(run.out.substr(run.out.find("packed")), "packed shapes[0]:\n"
                                                       "bin: job 0, 1 part, 100.0% of the used area filled\n"
                                                       "fits nowhere: none\n"
                                                       "packed shapes[1]:\n"
                                                       "bin: job 0, 1 part, 100.0% of the used area filled\n"
                                                       "fits nowhere: none\n");
}

TEST(HostPlaceCommand, PackingWithoutAPackingAlgorithmCreatesNothing)
{
    const TemporaryFolder folder;
    // The algorithm folder is a path that was never created.
    const CommandRun run = place({sampleDesign(), "--pack", "--report", folder.path("report.json")},
                                 pluginsIn(folder.path("no-algorithms").toStdString(), std::string()));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "Could not load algorithm: PackSheets\n");
    // The design itself is good, so a report here would mean that the unpacked placement was
    // written although packing was asked for.
    EXPECT_FALSE(QFile::exists(folder.path("report.json")));
}

TEST(HostPlaceCommand, LinkedImagesAreFoundBesideTheDesign)
{
    const TemporaryFolder folder;
    QImage logo(8, 6, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(folder.path("logo.png")));
    const QString design = folder.write("design.json", R"({"shapes": [
        {"id": 1, "outlines": [[[0, 0], [4, 0], [4, 3], [0, 3], [0, 0]]], "image": "file:logo.png"}]})");
    // The working directory belongs to the whole process, so it is remembered here and restored
    // right after the run, before any expectation, for the tests that follow.
    const QString working = QDir::currentPath();
    // From the root folder the relative name logo.png can no longer be found through the working
    // directory, which leaves the design's own folder.
    ASSERT_TRUE(QDir::setCurrent(QDir::rootPath()));
    const CommandRun run = place({design, "--png", folder.path("images")});
    QDir::setCurrent(working);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("File Import"), std::string::npos) << run.errors;
    // Pixel (8, 6) is the point (2, 1.5) mm, the centre of the 4 x 3 mm rectangle, which has no
    // position and so starts at the origin.
    const QColor drawn = QImage(folder.path("images/job-0.png")).pixelColor(8, 6);
    EXPECT_GT(drawn.blue() - drawn.red(), 100) << "the logo is drawn: " << drawn.name().toStdString();
}
