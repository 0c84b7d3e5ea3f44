// PackBits run-length encoding of raster rows, the compression the engraver
// decodes for both raster formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Lumbra::Drivers {

// Encodes row[first..last] (both inclusive) into `out`, which is cleared first
// and then holds only the encoding; its capacity is kept for reuse.
//
// A run of n >= 2 equal bytes (at most 128) becomes the control byte 257 - n
// followed by the byte; everything else becomes literals of at most 127 bytes
// (control byte L - 1, then the L bytes), each ending before the first pair of
// equal neighbours. An empty row, first > last or last beyond the row gives an
// empty `out`.
void packBits(const std::vector<std::uint8_t>& row, std::size_t first, std::size_t last,
              std::vector<std::uint8_t>& out);

// The most bytes packBitsInto writes for `count` input bytes.
std::size_t packBitsBound(std::size_t count);

// The same encoding of the `count` bytes at `bytes` (none when count is 0),
// written to `out`, which must have room for packBitsBound(count) bytes.
// Returns the number of bytes written.
std::size_t packBitsInto(const std::uint8_t* bytes, std::size_t count, std::uint8_t* out);

} // namespace Lumbra::Drivers
