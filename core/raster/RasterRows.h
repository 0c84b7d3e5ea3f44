// The rows of a raster between sampling and the chunk: top row first, one
// byte per pixel (values 0 to 255 after sampling, levels after dithering,
// packed bits after packing).
#pragma once

#include <cstdint>
#include <vector>

using RasterRow = std::vector<std::uint8_t>;
using RasterRows = std::vector<RasterRow>;

// Whether a loop over the rows is worth the OpenMP threads: below 2^16
// pixels waking them costs more than it saves.
inline bool rowsWorthThreads(const RasterRows& rows)
{
    return !rows.empty() && rows.size() * rows.front().size() >= (std::size_t(1) << 16);
}
