// The host's view command on the sample of two jobs: the picture's size,
// bed pixels of both jobs, the raster preview in the material's colours
// where the design puts the item, and the refusals.
#include "ViewCommand.h"

#include "HostScene.h"
#include "LayoutCommandRun.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace hosttest;

namespace {

QString viewDesign()
{
    return QStringLiteral(LAYOUT_SAMPLES_DIR "/view.json");
}

CommandRun view(const QStringList& arguments)
{
    return runCommand(host::runViewCommand, arguments);
}

// The rectangle the command printed for `what` ("job 0 bed"), or a null one.
QRect printedRect(const std::string& out, const QString& what)
{
    // The name is escaped, so it is matched literally. Left and top may be negative, width and
    // height not: "job 0 bed: 12, 30, 305 x 260 px" gives QRect(12, 30, 305, 260).
    const QRegularExpression line(QRegularExpression::escape(what) + R"(: (-?\d+), (-?\d+), (\d+) x (\d+) px)");
    const QRegularExpressionMatch match = line.match(QString::fromStdString(out));
    if (!match.hasMatch())
        return QRect();
    return QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                 match.captured(4).toInt());
}

bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The pixel of the bed picture `bed` at `bedMm` millimetres from the bed's
// corner, the bed being 610 x 520 mm.
QPoint onBed(const QRect& bed, QPointF bedMm)
{
    // A bed 305 px wide at x = 10 shows 60 mm at 10 + 60 * 305 / 610 = 40. Points off the bed work
    // too: -10 mm gives a pixel left of it.
    return QPoint(int(bed.x() + bedMm.x() * bed.width() / 610.0), int(bed.y() + bedMm.y() * bed.height() / 520.0));
}

TEST(ViewCommandTest, PicturesTwoJobsAndAPreview)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("view.png");
    const CommandRun run =
        view({viewDesign(), "--job", "10=1", "--job", "20=1", "--select", "3", "--preview", "3", "--png", path});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const QImage picture(path);
    // Also catches a picture that was not written or does not load, since a null image is 0 x 0.
    ASSERT_EQ(picture.size(), QSize(1500, 700));

    const QRect job0 = printedRect(run.out, "job 0 bed");
    const QRect job1 = printedRect(run.out, "job 1 bed");
    ASSERT_FALSE(job0.isNull()) << run.out;
    ASSERT_FALSE(job1.isNull()) << run.out;
    EXPECT_GT(job1.left(), job0.right()) << "job 1 lies right of job 0";
    EXPECT_LE(job1.right(), host::kBedViewWidthPx) << "both beds lie left of the edit view";
    for (const QRect& bed : {job0, job1}) {
        // (580, 490) is 30 mm in from the right and the lower edge. The second point lies 10 mm
        // left of the bed at half its height and must have another colour, or the printed
        // rectangle would not match the edge of the bed as drawn.
        EXPECT_EQ(picture.pixelColor(onBed(bed, {580, 490})), QColor(240, 240, 240)) << "a free spot of the bed";
        EXPECT_NE(picture.pixelColor(onBed(bed, {-10, 260})), QColor(240, 240, 240)) << "beside the bed";
    }

    // Item 3 lies at (60, 260) mm on job 0 and spans 150 x 100 mm; its
    // bitmap is black in the middle and white at the corners, inverted.
    const QRect preview = printedRect(run.out, "preview of item 3");
    const QPoint topLeft = onBed(job0, {60, 260});
    // 60 + 150 = 210 and 260 + 100 = 360 mm. The 2 px of tolerance below take up the truncation in
    // onBed and QRect's right and bottom, which lie one pixel short of left plus width and top
    // plus height.
    const QPoint bottomRight = onBed(job0, {210, 360});
    EXPECT_NEAR(preview.left(), topLeft.x(), 2);
    EXPECT_NEAR(preview.top(), topLeft.y(), 2);
    EXPECT_NEAR(preview.right(), bottomRight.x(), 2);
    EXPECT_NEAR(preview.bottom(), bottomRight.y(), 2);
    host::HostScene hostScene;
    // Read from a scene made here, so the expected colours follow the material and are not written
    // down a second time.
    const Material material = *hostScene.settingsHub.currentMaterial();
    const QColor middle = picture.pixelColor(preview.center());
    const QColor corner = picture.pixelColor(preview.topLeft() + QPoint(4, 4));
    EXPECT_TRUE(near(middle, material.engraveColor, 8)) << middle.name().toStdString();
    EXPECT_TRUE(near(corner, material.baseColor, 8)) << corner.name().toStdString();
}

struct RefusalCase {
    const char* name;
    QStringList arguments; // after the design
    // 2 for a malformed command line, 1 for a well-formed one that asks for an item the design
    // does not have at its top level.
    int exitCode;
    const char* words;
};

class ViewCommandRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(ViewCommandRefusalTest, SaysWhy)
{
    const RefusalCase& c = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath("view.png");
    QStringList arguments{viewDesign()};
    // The temporary folder exists only while a test runs, so the table says PNG and the real path
    // is put in here.
    for (const QString& argument : c.arguments)
        arguments << (argument == "PNG" ? path : argument);
    const CommandRun run = view(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.errors.find(c.words), std::string::npos) << run.errors;
    // A refusal must leave no picture behind, even when the path itself was good.
    EXPECT_FALSE(QFile::exists(path));
}

// The name of a case becomes the end of the test's name. GoogleTest allows only letters, digits
// and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ViewCommandRefusalTest,
    testing::Values(RefusalCase{"no_png", {}, 2, "--png needs"},
                    RefusalCase{"job_without_equals", {"--png", "PNG", "--job", "10"}, 2, "--job needs ITEM=JOB"},
                    RefusalCase{"job_beyond_the_limit", {"--png", "PNG", "--job", "10=1000000"}, 2, "--job needs"},
                    RefusalCase{"select_not_a_number", {"--png", "PNG", "--select", "x"}, 2, "need an item id"},
                    RefusalCase{"unknown_job_item", {"--png", "PNG", "--job", "99=1"}, 1, "no top-level item with id 99"},
                    RefusalCase{"member_selected", {"--png", "PNG", "--select", "11"}, 1, "no top-level item with id 11"},
                    RefusalCase{"unknown_preview", {"--png", "PNG", "--preview", "7"}, 1, "no top-level item with id 7"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(ViewCommandTest, UnwritablePictureFails)
{
    // The command line is in order and only the writing fails, hence exit code 1 and not 2.
    const CommandRun run = view({viewDesign(), "--png", "/nonexistent/folder/view.png"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("cannot write the image /nonexistent/folder/view.png"), std::string::npos)
        << run.errors;
}

} // namespace
