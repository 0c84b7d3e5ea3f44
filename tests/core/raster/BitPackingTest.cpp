// Packing 0/1 levels to the bit rows of a one-bit chunk.
#include "raster/BitPacking.h"

#include <gtest/gtest.h>

namespace {

// One row before and after packing: `values` has an entry per dot, `packed` a byte per eight dots,
// the last byte filled up with zeros.
struct PackCase {
    const char* name;
    RasterRow values;
    RasterRow packed;
};

class PackRowBitsTest : public testing::TestWithParam<PackCase> {};

TEST_P(PackRowBitsTest, SetsBitsMostSignificantFirst)
{
    EXPECT_EQ(packRowBits(GetParam().values), GetParam().packed);
}

// Any non-zero value sets its bit: 255, 100 and the 2 in eighth place set bits 0, 1 and 7 from the
// left, which is 0xC1.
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

    // The ninth value opens a second byte, hence 0x80 twice. The empty row has to stay in place,
    // or the rows below it would move up.
    RasterRows rows{{1, 0, 0, 0, 0, 0, 0, 0, 1}, {}, {0, 1}};
    packRows(rows);
    EXPECT_EQ(rows, (RasterRows{{0x80, 0x80}, {}, {0x40}}));
}

} // namespace
