// Threshold, ordered, error-diffusion and random dithering on known rows.
#include "raster/DitherRandom.h"
#include "raster/Dithering.h"

#include "records/PrintSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

// A grey area of one value, where 0 is white and 255 is black.
RasterRows uniformRows(int width, int height, std::uint8_t value)
{
    return RasterRows(std::size_t(height), RasterRow(std::size_t(width), value));
}

// Averages over all values, so longer rows weigh more. At least one value is needed, or the
// division is 0 / 0.
double meanLevel(const RasterRows& rows)
{
    double sum = 0.0;
    std::size_t count = 0;
    for (const RasterRow& row : rows) {
        sum += std::accumulate(row.begin(), row.end(), 0.0);
        count += row.size();
    }
    return sum / double(count);
}

RasterRows noiseRows(int width, int height, unsigned seed)
{
    std::mt19937 engine(seed);
    // Drawn as int because the standard distribution does not allow 8-bit types; the range makes
    // the narrowing below exact.
    std::uniform_int_distribution<int> value(0, 255);
    RasterRows rows(std::size_t(height), RasterRow(std::size_t(width), 0));
    for (RasterRow& row : rows)
        for (std::uint8_t& v : row)
            v = std::uint8_t(value(engine));
    return rows;
}

// A dithering mode by its PrintSettings number, with the name shown in the test's name.
struct ModeCase {
    const char* name;
    int mode;
};

// The rules that hold for all four modes, checked with one level (burn or not) and with 100.
class EveryModeTest : public testing::TestWithParam<ModeCase> {};

TEST_P(EveryModeTest, LeavesNoRowsAndEmptyRowsAlone)
{
    for (int levels : {1, 100}) {
        RasterRows none;
        ditherRows(none, GetParam().mode, levels);
        EXPECT_TRUE(none.empty());
        // Three rows without values: the row count must survive and no first pixel may be read.
        RasterRows empty(3);
        ditherRows(empty, GetParam().mode, levels);
        EXPECT_EQ(empty, RasterRows(3));
    }
}

// Output values are levels from 0 to the given count, no longer greys from 0 to 255.
TEST_P(EveryModeTest, KeepsLevelsWithinRange)
{
    for (int levels : {1, 100}) {
        // 97 and 41 are not multiples of 8, so the ordered pattern is cut off at both edges.
        RasterRows rows = noiseRows(97, 41, 7);
        ditherRows(rows, GetParam().mode, levels);
        for (const RasterRow& row : rows)
            for (std::uint8_t v : row)
                ASSERT_LE(int(v), levels) << "levels " << levels;
    }
}

// The ends of the scale must come out exact in all modes: no stray dots on white, no gaps in
// black. Black becomes the highest level, 1 or 100, even when a random share is added.
TEST_P(EveryModeTest, BlackAndWhiteStayBlackAndWhite)
{
    for (int levels : {1, 100}) {
        RasterRows white = uniformRows(33, 17, 0);
        RasterRows black = uniformRows(33, 17, 255);
        ditherRows(white, GetParam().mode, levels);
        ditherRows(black, GetParam().mode, levels);
        EXPECT_EQ(white, uniformRows(33, 17, 0)) << "levels " << levels;
        EXPECT_EQ(black, uniformRows(33, 17, std::uint8_t(levels))) << "levels " << levels;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryModeTest,
                         testing::Values(ModeCase{"threshold", PrintSettings::Threshold},
                                         ModeCase{"ordered", PrintSettings::Ordered8x8},
                                         ModeCase{"error_diffusion", PrintSettings::ErrorDiffusion},
                                         ModeCase{"random", PrintSettings::Random}),
                         [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// One number past Random and one below zero; with either, the rows keep their greys instead of
// becoming levels.
TEST(DitherRowsTest, UnknownModeLeavesValues)
{
    RasterRows rows = noiseRows(20, 5, 3);
    const RasterRows before = rows;
    ditherRows(rows, PrintSettings::Random + 1, 1);
    ditherRows(rows, -1, 100);
    EXPECT_EQ(rows, before);
}

TEST(ThresholdTest, RoundsHalfAwayFromZero)
{
    RasterRows levels100{{255, 128, 2, 1, 0}};
    thresholdRows(levels100, 100);
    // Each value is v x 100 / 255, rounded: 128 gives 50.2 and so 50, 2 gives 0.78 and so 1, 1
    // gives 0.39 and so 0.
    EXPECT_EQ(levels100, (RasterRows{{100, 50, 1, 0, 0}}));

    RasterRows levels1{{0, 127, 128, 255}};
    thresholdRows(levels1, 1);
    // With one level the change lies between 127 (0.498) and 128 (0.502).
    EXPECT_EQ(levels1, (RasterRows{{0, 0, 1, 1}}));
}

// Half grey burns the upper half of the matrix values, 32 to 63, so 32 of the 64 places.
TEST(OrderedDitherTest, GreyOf128BurnsWhereTheMatrixReaches32)
{
    RasterRows rows = uniformRows(16, 8, 128);
    orderedDitherRows(rows, 1);
    for (std::size_t r = 0; r < 8; ++r) {
        // Sixteen columns are two widths of the matrix, which shows that the pattern repeats.
        for (std::size_t c = 0; c < 16; ++c)
            EXPECT_EQ(rows[r][c], kBayerMatrix8[r][c % 8] >= 32 ? 1 : 0) << "row " << r << " column " << c;
    }
    EXPECT_EQ(rows[0], (RasterRow{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
}

// The matrix must be a permutation of 0..63. A value held twice would make two places switch at
// the same grey and leave a gap elsewhere in the scale.
TEST(OrderedDitherTest, MatrixHoldsEveryValueOnce)
{
    std::vector<int> seen;
    for (const auto& row : kBayerMatrix8)
        seen.insert(seen.end(), row.begin(), row.end());
    std::sort(seen.begin(), seen.end());
    std::vector<int> expected(64);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(seen, expected);
}

// One bit a pixel: the pixel burns exactly from its least burned value on,
// at every place of the pattern.
TEST(PixelDitherTest, LeastBurnedValuesSplitTheLevels)
{
    // Only these two modes have a fixed least value for a place; error diffusion depends on the
    // neighbours and random dithering on the draw.
    for (int mode : {PrintSettings::Threshold, PrintSettings::Ordered8x8}) {
        const PixelDither dither(mode, 1);
        for (std::size_t row = 0; row < 8; ++row) {
            for (std::size_t column = 0; column < 8; ++column) {
                const int least = dither.leastBurned(row)[column];
                // All 256 values are tried, so a place that burns, stops and burns again as the
                // value rises would fail too.
                for (int value = 0; value < 256; ++value)
                    ASSERT_EQ(dither.level(row, column, std::uint8_t(value), 0), value >= least ? 1 : 0)
                        << mode << " " << row << " " << column << " " << value;
            }
        }
    }
}

TEST(ErrorDiffusionTest, FirstPixelsOfUniform128)
{
    RasterRows rows = uniformRows(8, 3, 128);
    errorDiffuseRows(rows, 1);
    // 128 / 255 = 0.502 rounds to 1, which stands for 255, so 128 - 255 = -127 is left to pass on.
    // The right neighbour falls to about 103.8, under half.
    EXPECT_EQ(rows[0][0], 1);
    // 128 - 127 x 8/42 rounds to 0.
    EXPECT_EQ(rows[0][1], 0);
}

// What one pixel gains by rounding its neighbours lose, so the mean level stays that of the grey,
// apart from what is lost at the edges.
TEST(ErrorDiffusionTest, KeepsTheMeanOfAGrey)
{
    for (std::uint8_t grey : {std::uint8_t(30), std::uint8_t(100), std::uint8_t(128), std::uint8_t(200)}) {
        RasterRows rows = uniformRows(200, 200, grey);
        errorDiffuseRows(rows, 1);
        EXPECT_NEAR(meanLevel(rows), grey / 255.0, 0.005) << "grey " << int(grey);
        RasterRows levels = uniformRows(200, 200, grey);
        errorDiffuseRows(levels, 100);
        // The tolerance of 0.5 in 100 levels is the same share of the scale as 0.005 with one
        // level.
        EXPECT_NEAR(meanLevel(levels), grey / 255.0 * 100.0, 0.5) << "grey " << int(grey);
    }
}

TEST(ErrorDiffusionTest, RowsOfUnequalLengthStayInBounds)
{
    // The middle row is shorter than both others: error passed down from the first row has columns
    // with no pixel below, and the third row is longer than the one above it.
    RasterRows rows{{200, 200, 200, 200, 200}, {90}, {10, 250, 130}};
    errorDiffuseRows(rows, 1);
    EXPECT_EQ(rows[0].size(), 5u);
    EXPECT_EQ(rows[1].size(), 1u);
    EXPECT_EQ(rows[2].size(), 3u);
}

TEST(RandomDitherTest, GeneratorCoversExactly0To32767)
{
    DitherRandom random;
    int lowest = DitherRandom::kMax;
    int highest = 0;
    double sum = 0.0;
    // About a million draws over 32768 values, 32 for each on average, so both ends are expected
    // to turn up.
    constexpr int kDraws = 1 << 20;
    for (int k = 0; k < kDraws; ++k) {
        const int value = random.next();
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
        sum += value;
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 32767);
    // The mean of 0..32767 is 16383.5. An even spread over this many draws strays by about 9, so
    // 40 leaves ample room.
    EXPECT_NEAR(sum / kDraws, 16383.5, 40.0);
}

TEST(RandomDitherTest, MeanFollowsTheValue)
{
    for (std::uint8_t grey : {std::uint8_t(1), std::uint8_t(64), std::uint8_t(128), std::uint8_t(230)}) {
        RasterRows rows = uniformRows(256, 256, grey);
        randomDitherRows(rows, 1);
        // 65536 pixels keep the chance deviation of the mean at about 0.002 or less, well within
        // 0.01.
        EXPECT_NEAR(meanLevel(rows), grey / 255.0, 0.01) << "grey " << int(grey);
        RasterRows levels = uniformRows(256, 256, grey);
        randomDitherRows(levels, 100);
        // trunc of v / 255 x 100 plus a uniform share of one level.
        EXPECT_NEAR(meanLevel(levels), grey / 255.0 * 100.0, 0.05) << "grey " << int(grey);
    }
}

} // namespace
