// Conversions of laser settings and levels to device integers, including
// the values that would be undefined behaviour in a plain cast.
#include "DeviceValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>
#include <vector>

using namespace Lumbra::Drivers;

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
const double kInfinity = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ConversionCase {
    const char* name;
    double value;
    std::int32_t expected;
};

} // namespace

TEST(DeviceValues, ExtraValueInDeviceUnits)
{
    // Fractions are cut toward zero, so 1.0 and -1.0 give 39 and -39. 1e9 fits a float, but its
    // result of at least 39e9 exceeds the int32 maximum of about 2.1e9 and saturates. 1e300 does
    // not even fit a float, and NaN becomes 0.
    const ConversionCase cases[] = {
        {"default 1.0", 1.0, 39},
        {"2.52 rounds down through single precision", 2.52, 99},
        {"negative", -1.0, -39},
        {"zero", 0.0, 0},
        {"small", 0.001, 0},
        {"NaN", kNaN, 0},
        {"infinity", kInfinity, kMax},
        {"minus infinity", -kInfinity, kMin},
        {"beyond the float range", 1e300, kMax},
        {"beyond the int32 range", 1e9, kMax},
        {"below the int32 range", -1e9, kMin},
    };
    for (const ConversionCase& c : cases)
        EXPECT_EQ(extraValueUnits(c.value), c.expected) << c.name;
}

TEST(DeviceValues, TruncationIsTotal)
{
    // The cut comes before the range matters: 2147483647.9 truncates to the largest int32 and is
    // still in range, while 2147483648.0 is the first value that has to saturate. The negative end
    // mirrors this with -2147483648.9.
    const ConversionCase cases[] = {
        {"truncates toward zero", 2.9, 2},
        {"negative toward zero", -2.9, -2},
        {"largest int32", 2147483647.0, kMax},
        {"just below 2^31", 2147483647.9, kMax},
        {"2^31", 2147483648.0, kMax},
        {"smallest int32", -2147483648.0, kMin},
        {"just below the smallest", -2147483648.9, kMin},
        {"far below", -1e20, kMin},
        {"NaN", kNaN, 0},
        {"infinity", kInfinity, kMax},
    };
    for (const ConversionCase& c : cases)
        EXPECT_EQ(truncateToInt32(c.value), c.expected) << c.name;
}

TEST(DeviceValues, PowerScaledLevelsKeepTheLowEightBits)
{
    struct Case {
        const char* name;
        std::int32_t power;
        std::uint8_t level;
        std::uint8_t expected;
    };
    // The result is power * level / 100, cut toward zero, limited to int32 and then reduced to its
    // low byte. 300 * 100 / 100 = 300 = 256 + 44 gives 44, and -50 gives 256 - 50 = 206 = 0xCE.
    // The largest power with level 255 saturates to 0x7FFFFFFF, whose low byte is 0xFF; the most
    // negative one gives 0x80000000 and so 0x00.
    const Case cases[] = {
        {"half power halves full level", 50, 100, 50},
        {"half power drops level 1", 50, 1, 0},
        {"full power keeps levels", 100, 37, 37},
        {"zero power", 0, 100, 0},
        {"levels above 100", 100, 200, 200},
        {"300 percent wraps to the low bits", 300, 100, 44},
        {"negative power wraps", -50, 100, 0xCE},
        {"huge power saturates before the low bits", std::numeric_limits<std::int32_t>::max(), 255, 0xFF},
        {"most negative power saturates", std::numeric_limits<std::int32_t>::min(), 255, 0x00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(powerScaledLevels(c.power)[c.level], c.expected) << c.name;
}

TEST(DeviceValues, PlainDecimalsAreWhatAClassicStreamWrites)
{
    // Values across the plain range, with fractions of every length and the
    // rounding boundaries of six digits: the bytes must stay the stream's.
    std::uint64_t state = 12345;
    // Counts real comparisons, so that the skip below cannot quietly leave the test with nothing
    // to check.
    int compared = 0;
    for (int exponent = -4; exponent <= 5; ++exponent) {
        for (int i = 0; i < 2000; ++i) {
            // A fixed seed and unsigned arithmetic, which wraps by definition, give the same
            // values on each run, so a failure can be repeated.
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            // The shift leaves 53 bits, as many as a double holds exactly. Dividing by 2^53 gives
            // a fraction below 1, which is stretched to a mantissa from 1 to 10.
            const double mantissa = 1.0 + static_cast<double>(state >> 11) / 9007199254740992.0 * 9.0;
            // Each mantissa is tried with both signs and once rounded to five decimals, which
            // makes six significant digits, the stream's default precision.
            for (const double value : {mantissa * std::pow(10.0, exponent), -mantissa * std::pow(10.0, exponent),
                                       std::round(mantissa * 1e5) / 1e5 * std::pow(10.0, exponent)}) {
                std::ostringstream stream;
                stream.imbue(std::locale::classic());
                stream << value;
                // The stream turns to exponent form when six digits no longer reach the units, as
                // with 999999.7, which it writes as 1e+06. Such values have no plain form to
                // compare.
                if (stream.str().find('e') != std::string::npos)
                    continue;
                ASSERT_EQ(plainDecimal(value), stream.str()) << value;
                ++compared;
            }
        }
    }
    // Steps through whole numbers of both signs up to six digits; 997 is no round number, so the
    // final digits vary.
    for (double whole = -999999; whole <= 999999; whole += 997) {
        std::ostringstream stream;
        stream.imbue(std::locale::classic());
        stream << whole;
        ASSERT_EQ(plainDecimal(whole), stream.str()) << whole;
        ++compared;
    }
    // At most 60000 values come from the random part and 2007 from the whole numbers, so the bound
    // fails if more than about a fifth are skipped.
    EXPECT_GT(compared, 50000);
}

TEST(DeviceValues, PlainDecimalLimits)
{
    struct Case {
        const char* name;
        double value;
        std::optional<std::string> expected;
    };
    // Six digits decide the upper limit: 999999.49 rounds to 999999, but 999999.5 would round to
    // 1000000 and is refused. Below 0.0001 the result is "0" without a sign, even for -1e-300,
    // whereas minus zero itself keeps its sign as "-0".
    const Case cases[] = {
        {"integer", 14409, "14409"},
        {"largest", 999999.49, "999999"},
        {"rounds to a million", 999999.5, std::nullopt},
        {"a million", 1e6, std::nullopt},
        {"below minus a million", -2e6, std::nullopt},
        {"smallest plain", 0.0001, "0.0001"},
        {"below the smallest", 0.0000999, "0"},
        {"negative tiny", -1e-300, "0"},
        {"minus zero", -0.0, "-0"},
        {"NaN", kNaN, std::nullopt},
        {"infinity", kInfinity, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plainDecimal(c.value), c.expected) << c.name;
}

TEST(DeviceValues, ExactExtraValueUnitsRefuseWhatWouldSaturate)
{
    EXPECT_EQ(exactExtraValueUnits(1.0), 39);
    EXPECT_EQ(exactExtraValueUnits(-1.0), -39);
    EXPECT_EQ(exactExtraValueUnits(2.52), 99);
    // 5e7 gives roughly 2e9 units, still below the int32 maximum, so the exact and the saturating
    // conversion must agree. From 1e9 on, the exact one returns nothing where the other returns a
    // limit.
    EXPECT_EQ(exactExtraValueUnits(5e7), extraValueUnits(5e7));
    EXPECT_EQ(exactExtraValueUnits(1e9), std::nullopt);
    EXPECT_EQ(exactExtraValueUnits(-1e9), std::nullopt);
    EXPECT_EQ(exactExtraValueUnits(kNaN), std::nullopt);
    EXPECT_EQ(exactExtraValueUnits(kInfinity), std::nullopt);
    EXPECT_EQ(exactExtraValueUnits(1e300), std::nullopt);
}

TEST(DeviceValues, ScaledLevelsEqualTheTableForEveryPowerAndByte)
{
    // Holds each byte value at its own index, so scaled[b] is the result for level b and can be
    // compared directly with table[b].
    std::vector<std::uint8_t> every(256);
    for (int b = 0; b < 256; ++b)
        every[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
    std::vector<std::int32_t> powers;
    for (std::int32_t power = 0; power <= 100; ++power)
        powers.push_back(power);
    // These powers lie outside 0 to 100, where results can wrap or saturate; the bulk conversion
    // has to agree with the table there too.
    for (const std::int32_t power : {-1, 101, 300, std::numeric_limits<std::int32_t>::max()})
        powers.push_back(power);
    for (const std::int32_t power : powers) {
        const LevelTable table = powerScaledLevels(power);
        std::vector<std::uint8_t> scaled(256);
        scaleLevels(every.data(), every.size(), power, table, scaled.data());
        for (std::size_t b = 0; b < 256; ++b)
            ASSERT_EQ(scaled[b], table[b]) << "power " << power << " byte " << b;
    }
}
