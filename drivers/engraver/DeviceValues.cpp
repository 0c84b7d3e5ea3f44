// Checked conversions of laser settings and raster levels.
#include "DeviceValues.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Lumbra::Drivers {
namespace {

constexpr double kExtraValueUnit = 0.0252;

// 2^31 is exact in both float and double, so the comparisons below are exact.
constexpr double kInt32Limit = 2147483648.0;

float toSingle(double value)
{
    // Converting a finite double beyond the float range is undefined; such
    // values saturate the int32 result anyway.
    return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

} // namespace

std::int32_t truncateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= kInt32Limit)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -kInt32Limit - 1.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::int32_t extraValueUnits(double extraValue)
{
    if (std::isnan(extraValue))
        return 0;
    return truncateToInt32(static_cast<double>(toSingle(extraValue)) / kExtraValueUnit);
}

std::optional<std::int32_t> exactExtraValueUnits(double extraValue)
{
    if (!std::isfinite(extraValue) || std::fabs(extraValue) > static_cast<double>(FLT_MAX))
        return std::nullopt;
    const double units = static_cast<double>(static_cast<float>(extraValue)) / kExtraValueUnit;
    if (units >= kInt32Limit || units <= -kInt32Limit - 1.0)
        return std::nullopt;
    return static_cast<std::int32_t>(units);
}

std::size_t plainDecimalInto(double value, char* text)
{
    if (!std::isfinite(value))
        return 0;
    // Whole numbers, the usual coordinates in dots, take the short way;
    // their six-digit form is their digits (-0 keeps its sign there).
    if (std::fabs(value) < 999999.5 && value == std::trunc(value) && !(value == 0 && std::signbit(value))) {
        const auto written = std::to_chars(text, text + kDecimalRoom, static_cast<std::int64_t>(value));
        return static_cast<std::size_t>(written.ptr - text);
    }
    // to_chars in general form with precision 6 is printf's %.6g in the C
    // locale, which is what a classic-locale stream writes by default.
    const auto written = std::to_chars(text, text + kDecimalRoom, value, std::chars_format::general, 6);
    const auto length = static_cast<std::size_t>(written.ptr - text);
    if (std::find(text, written.ptr, 'e') == written.ptr)
        return length;
    if (std::fabs(value) < 1.0) {
        text[0] = '0';
        return 1;
    }
    return 0;
}

std::optional<std::string> plainDecimal(double value)
{
    char text[kDecimalRoom];
    const std::size_t length = plainDecimalInto(value, text);
    if (length == 0)
        return std::nullopt;
    return std::string(text, length);
}

std::string valueText(double value)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

LevelTable powerScaledLevels(std::int32_t powerPercent)
{
    LevelTable table{};
    const float power = static_cast<float>(powerPercent);
    for (int level = 0; level < 256; ++level) {
        const float scaled = power * static_cast<float>(level) / 100.0f;
        const auto truncated = static_cast<std::uint32_t>(truncateToInt32(scaled));
        table[static_cast<std::size_t>(level)] = static_cast<std::uint8_t>(truncated & 0xFFu);
    }
    return table;
}

void scaleLevels(const std::uint8_t* levels, std::size_t count, std::int32_t powerPercent, const LevelTable& table,
                 std::uint8_t* out)
{
    if (powerPercent < 0 || powerPercent > 100) {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = table[levels[i]];
        return;
    }
    // In single precision p * b is exact, and a quotient by 100 lies at
    // least 0.01 below the next integer, too far to round up to it at this
    // size: the truncated quotient is the integer one, here a multiply and a
    // shift that is exact for every product up to 100 * 255.
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen levels at a time: the products fit 16 bits, and the high half
    // of a product with 5243 shifted by 3 more is the shift by 19.
    const __m128i power16 = _mm_set1_epi16(static_cast<short>(powerPercent));
    const __m128i magic = _mm_set1_epi16(5243);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + i));
        const __m128i low = _mm_mullo_epi16(_mm_unpacklo_epi8(bytes, zero), power16);
        const __m128i high = _mm_mullo_epi16(_mm_unpackhi_epi8(bytes, zero), power16);
        const __m128i lowQuotient = _mm_srli_epi16(_mm_mulhi_epu16(low, magic), 3);
        const __m128i highQuotient = _mm_srli_epi16(_mm_mulhi_epu16(high, magic), 3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lowQuotient, highQuotient));
    }
#endif
    const auto power = static_cast<std::uint32_t>(powerPercent);
    for (; i < count; ++i)
        out[i] = static_cast<std::uint8_t>((levels[i] * power * 5243u) >> 19);
}

} // namespace Lumbra::Drivers
