// Packing 0/1 levels to the bit rows of a one-bit chunk.
#include "raster/BitPacking.h"

#include "raster/CpuFeatures.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// One row of values, a byte each, and the bytes it packs to, eight values a byte.
struct PackCase {
    const char* name;
    RasterRow values;
    RasterRow packed;
};

class PackRowBitsTest : public testing::TestWithParam<PackCase> {};

// The first value of each eight goes to bit 0x80 and the eighth to 0x01.
TEST_P(PackRowBitsTest, SetsBitsMostSignificantFirst)
{
    EXPECT_EQ(packRowBits(GetParam().values), GetParam().packed);
}

// In the last case the values at 0, 1 and 7 are not zero, so the byte is 0x80 + 0x40 + 0x01 =
// 0xC1; the size of a value does not matter. Three ones give 0xE0, with the five spare bits clear.
INSTANTIATE_TEST_SUITE_P(
    Rows, PackRowBitsTest,
    testing::Values(PackCase{"empty", {}, {}},
                    PackCase{"ninth_value_in_second_byte", {0, 0, 0, 0, 0, 0, 0, 9, 1}, {0x01, 0x80}},
                    PackCase{"one_value", {1}, {0x80}},
                    PackCase{"spare_bits_stay_clear", {1, 1, 1}, {0xE0}},
                    PackCase{"two_whole_bytes", {1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1}, {0xAA, 0x0F}},
                    PackCase{"any_non_zero_sets", {255, 100, 0, 0, 0, 0, 0, 2}, {0xC1}}),
    [](const testing::TestParamInfo<PackCase>& info) { return std::string(info.param.name); });

TEST(PackRowsTest, ReplacesEveryRowAndKeepsEmptyLists)
{
    RasterRows none;
    packRows(none);
    EXPECT_TRUE(none.empty());

    // Nine values need two bytes, and the empty row keeps its place so that later rows do not move
    // up.
    RasterRows rows{{1, 0, 0, 0, 0, 0, 0, 0, 1}, {}, {0, 1}};
    packRows(rows);
    EXPECT_EQ(rows, (RasterRows{{0x80, 0x80}, {}, {0x40}}));
}

// Both forms against the layout bit by bit, for rows of every length
// around the vector form's 32 values, and least values from 0 to 255.
TEST(PackAtLeastTest, BothFormsSetTheBitsOfTheValuesThatReachTheirLeast)
{
    std::mt19937 engine(2);
    // Up to 70 values covers two whole groups of 32 with 6 left over, and all lengths that end
    // inside a byte.
    for (std::size_t count = 0; count <= 70; ++count) {
        RasterRow values(count);
        for (std::uint8_t& v : values)
            v = std::uint8_t(engine() % 256);
        // One least value for each bit of a byte, used again every eight values.
        std::array<std::uint8_t, 8> least;
        for (std::uint8_t& l : least)
            l = std::uint8_t(engine() % 256);
        // The extremes are fixed, not left to chance: with 0 all values set the bit, with 255 only
        // 255 does.
        least[0] = 0;
        least[1] = 255;
        // Rounded up to whole bytes: 9 values take (9 + 7) / 8 = 2.
        RasterRow expected((count + 7) / 8, 0);
        for (std::size_t k = 0; k < count; ++k) {
            if (values[k] >= least[k % 8])
                expected[k / 8] = std::uint8_t(expected[k / 8] | (0x80u >> (k % 8)));
        }
        // The filler has set bits, so a form that only adds bits to what is there, or leaves the
        // spare bits of the last byte alone, fails as well.
        RasterRow scalar(expected.size() + 1, 0xA5);
        packAtLeastScalar(values.data(), count, least, scalar.data());
        EXPECT_EQ(RasterRow(scalar.begin(), scalar.end() - 1), expected) << count;
        EXPECT_EQ(scalar.back(), 0xA5) << "wrote past the end";
        if (!cpuHasAvx2())
            continue;
        RasterRow vector(expected.size() + 1, 0xA5);
        packAtLeastAvx2(values.data(), count, least, vector.data());
        EXPECT_EQ(RasterRow(vector.begin(), vector.end() - 1), expected) << count;
        EXPECT_EQ(vector.back(), 0xA5) << "wrote past the end";
    }
}

} // namespace
