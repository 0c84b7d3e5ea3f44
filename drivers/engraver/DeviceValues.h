// Conversions of laser settings and raster levels into the integers the
// engraver takes. Every conversion from floating point is total: NaN,
// infinities and values outside the target range give defined results.
#pragma once

#include <array>
#include <cstdint>

namespace Lumbra::Drivers {

// `value` truncated toward zero, saturated to the int32 range; NaN gives 0.
std::int32_t truncateToInt32(double value);

// The extra value in device units: the value rounded to single precision,
// divided by 0.0252 in double precision and truncated (1.0 gives 39, 2.52
// gives 99, -1.0 gives -39). Saturated like truncateToInt32; NaN gives 0.
std::int32_t extraValueUnits(double extraValue);

// For every byte b, the low 8 bits of trunc(power * b / 100) computed in
// single precision (power 50 turns level 100 into 50 and level 1 into 0).
// Products outside the int32 range saturate before the low bits are taken.
using LevelTable = std::array<std::uint8_t, 256>;
LevelTable powerScaledLevels(std::int32_t powerPercent);

} // namespace Lumbra::Drivers
