// Conversions of laser settings and raster levels into the integers the
// engraver takes. Every conversion from floating point is total: NaN,
// infinities and values outside the target range give defined results.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Lumbra::Drivers {

// `value` truncated toward zero, saturated to the int32 range; NaN gives 0.
std::int32_t truncateToInt32(double value);

// The extra value in device units: the value rounded to single precision,
// divided by 0.0252 in double precision and truncated (1.0 gives 39, 2.52
// gives 99, -1.0 gives -39). Saturated like truncateToInt32; NaN gives 0.
std::int32_t extraValueUnits(double extraValue);

// The extra value in device units when the value is finite and its units fit
// an int32 without saturating; nothing otherwise.
std::optional<std::int32_t> exactExtraValueUnits(double extraValue);

// `value` as a stream writes a double by default in the classic locale (six
// significant digits, no trailing zeros: 14409, 12.5, 0.000123457), when that
// form has no exponent; a magnitude below 0.0001, whose default form would be
// an exponent (1e-05), is written "0". Nothing when the value is not finite
// or its six-digit form needs an exponent because it is 999999.5 or more in
// magnitude (1e+06).
std::optional<std::string> plainDecimal(double value);

// The same text written to `text`, which has room for kDecimalRoom bytes;
// returns its length, 0 when plainDecimal gives nothing.
constexpr std::size_t kDecimalRoom = 32;
std::size_t plainDecimalInto(double value, char* text);

// `value` in its shortest exact form, for messages: "-5", "1e+300", "nan".
std::string valueText(double value);

// For every byte b, the low 8 bits of trunc(power * b / 100) computed in
// single precision (power 50 turns level 100 into 50 and level 1 into 0).
// Products outside the int32 range saturate before the low bits are taken.
using LevelTable = std::array<std::uint8_t, 256>;
LevelTable powerScaledLevels(std::int32_t powerPercent);

// out[i] = powerScaledLevels(powerPercent)[levels[i]] for i < count, with
// `table` that table. Powers from 0 to 100 are computed without the table,
// many bytes at a time.
void scaleLevels(const std::uint8_t* levels, std::size_t count, std::int32_t powerPercent, const LevelTable& table,
                 std::uint8_t* out);

} // namespace Lumbra::Drivers
