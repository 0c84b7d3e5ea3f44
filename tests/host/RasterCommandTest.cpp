// The host's raster command on the sample design: the chunk's place and size
// in dots, the preview image, and the refusals.
#include "RasterCommand.h"

#include "LayoutCommandRun.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>


using namespace hosttest;

namespace {

// Every test here goes through this call, with the design as the first argument and the options
// after it.
CommandRun raster(const QStringList& arguments)
{
    return runCommand(host::runRasterCommand, arguments);
}

TEST(RasterCommandTest, PrintsTheChunkAtTheEngraversResolution)
{
    // Without --dpi the command uses 600. Dots are mm * 600 / 25.4, rounded: 120 mm gives 2834.6,
    // so 2835, and 36 mm gives 850.4, so 850.
    const CommandRun run = raster({sampleDesign(), "--item", "20"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // The item lies at (120, 70) mm and spans 48 x 36 mm.
    EXPECT_NE(run.out.find("item 20: x 2835, y 1654, width 1134, height 850 dots at 600 dpi"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("rasterized in "), std::string::npos) << run.out;
}

TEST(RasterCommandTest, WritesTheDitheredChunkAsAnImage)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("item1.png");
    // 254 dpi is exactly 10 dots per mm, so the item at (20, 20) mm with 40 x 30 mm comes out in
    // whole numbers without rounding.
    const CommandRun run = raster({sampleDesign(), "--item", "1", "--dpi", "254", "--png", path});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.out.find("item 1: x 200, y 200, width 400, height 300 dots at 254 dpi, one bit per dot"),
              std::string::npos)
        << run.out;
    const QImage image(path);
    // Fatal, because the pixels read below must lie inside the image.
    ASSERT_EQ(image.size(), QSize(400, 300));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)) << "the outline's own corner is not burned";
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 0)) << "its top edge is";
    // The middle of the item is burned too, so the shape is filled and not merely outlined.
    EXPECT_EQ(image.pixel(200, 150), qRgb(0, 0, 0));
}

struct RefusalCase {
    // Becomes part of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    QStringList arguments; // after the design
    // In the table, 2 stands for an option that is missing or malformed, and 1 for a well-formed
    // request that the design or a limit turns down.
    int exitCode;
    const char* words;
};

class RasterCommandRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(RasterCommandRefusalTest, SaysWhy)
{
    const RefusalCase& c = GetParam();
    const CommandRun run = raster(QStringList{sampleDesign()} + c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.errors.find(c.words), std::string::npos) << run.errors;
    // A refusal must come before the chunk is reported as done.
    EXPECT_EQ(run.out.find("rasterized in"), std::string::npos);
}

// 16777217 is 2^24 + 1, the first whole number a float cannot hold, and is refused as an argument.
// 10000000 is within the accepted range, so it passes that check and fails later at the limit,
// with exit code 1. 1e3 is whole in value but refused for its form.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RasterCommandRefusalTest,
    testing::Values(RefusalCase{"no_item", {}, 2, "--item needs"},
                    RefusalCase{"item_not_a_number", {"--item", "two"}, 2, "--item needs"},
                    RefusalCase{"unknown_item", {"--item", "99"}, 1, "no item with id 99"},
                    RefusalCase{"group", {"--item", "10"}, 1, "is a group; rasterize one of its items: 11 12"},
                    RefusalCase{"zero_dpi", {"--item", "1", "--dpi", "0"}, 2, "--dpi needs"},
                    RefusalCase{"dpi_not_a_number", {"--item", "1", "--dpi", "fine"}, 2, "--dpi needs"},
                    RefusalCase{"fractional_dpi", {"--item", "1", "--dpi", "599.9"}, 2, "--dpi needs a whole number"},
                    RefusalCase{"dpi_below_one", {"--item", "1", "--dpi", "0.5"}, 2, "--dpi needs a whole number"},
                    RefusalCase{"dpi_in_exponent_form", {"--item", "1", "--dpi", "1e3"}, 2,
                                "--dpi needs a whole number"},
                    RefusalCase{"dpi_beyond_float", {"--item", "1", "--dpi", "16777217"}, 2,
                                "--dpi needs a whole number of dots per inch from 1 to 16777216, not \"16777217\""},
                    RefusalCase{"dpi_beyond_the_limit", {"--item", "1", "--dpi", "10000000"}, 1, "limit"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The item is rasterized as the engrave command burns it: with its own
// settings where it has them, else with the profile of the last mapping that
// matches it.
TEST(RasterCommandTest, TakesTheRasterOptionsOfTheDesignsMappings)
{
    struct Case {
        const char* name;
        const char* mappings;
        const char* ownSettings;
        const char* mode;
    };
    // Matches the item by its colour, #404040, which is the colour written into each design below.
    const char* const toLevels = R"([{"color": "#404040", "profile": "levels"}])";
    // In the third case both mappings match item 4, one by colour and one by id, and the later one
    // decides. In the last, the item's own mode 0 wins over the mapped mode 1.
    const Case cases[] = {
        {"no mapping", "[]", "", "one bit per dot"},
        {"a colour mapped to a profile of levels", toLevels, "", "levels 0 to 100"},
        {"a later mapping of the id back to one bit", R"([{"color": "#404040", "profile": "levels"},
                                                         {"id": 4, "profile": "dots"}])",
         "", "one bit per dot"},
        {"own settings over the mapping", toLevels, R"(, "settings": {"rasterizationMode": 0})", "one bit per dot"},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        QImage bitmap(16, 16, QImage::Format_Grayscale8);
        bitmap.fill(128);
        ASSERT_TRUE(bitmap.save(folder.filePath("grey.png")));
        const QString path = folder.filePath("design.json");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The design is joined from pieces: ownSettings lands inside the shape's object after its
        // outlines, so a non-empty value has to begin with a comma.
        file.write(QByteArray(R"({"profiles": [{"name": "levels", "settings": {"rasterizationMode": 1}},
                                               {"name": "dots", "settings": {"rasterizationMode": 0}}],
                                 "mappings": )")
                   + c.mappings + R"(, "shapes": [{"id": 4, "color": "#404040", "image": "file:grey.png",
                   "outlines": [[[0, 0], [10, 0], [10, 10], [0, 10], [0, 0]]])" + c.ownSettings + "}]}");
        // Closing flushes the text before the command opens the file by its path.
        file.close();
        const CommandRun run = raster({path, "--item", "4", "--dpi", "100"});
        ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.errors;
        EXPECT_NE(run.out.find(std::string("dots at 100 dpi, ") + c.mode), std::string::npos) << c.name << ": " << run.out;
    }
}

TEST(RasterCommandTest, UnwritableImageFailsAfterTheChunk)
{
    // The item and options are good and only the folder is missing, so the failure comes from
    // writing the image.
    const CommandRun run = raster({sampleDesign(), "--item", "1", "--png", "/nonexistent/folder/x.png"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("cannot write the image /nonexistent/folder/x.png: "), std::string::npos)
        << run.errors;
    // The chunk's line is printed before the image is written, so it is there despite exit code 1.
    EXPECT_NE(run.out.find("item 1: x "), std::string::npos) << run.out;
}

TEST(RasterCommandTest, RefusesAMissingDesign)
{
    const CommandRun run = raster({"/nonexistent/design.json", "--item", "1"});
    EXPECT_EQ(run.exitCode, 1);
    // Only the presence of a message is required, not its wording.
    EXPECT_FALSE(run.errors.empty());
}

} // namespace
