// Eight-byte-at-a-time tests over byte rows: which bytes of a word differ
// from a value, exceed a threshold, or equal their right neighbour. Used by
// the PackBits encoder and by the edge search of raster rows.
#pragma once

#include <cstdint>
#include <cstring>
#include <cstddef>

// Word scans need the first byte in memory to be the lowest of a loaded word
// and a count of trailing or leading zeros; elsewhere the callers fall back to
// one byte at a time.
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define LUMBRA_WORD_SCAN 1
#else
#define LUMBRA_WORD_SCAN 0
#endif

namespace Lumbra::Drivers::ByteScan {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

inline std::uint64_t load(const std::uint8_t* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The high bit of each byte of `word` that is greater than `threshold`
// (0 to 127); exact for every byte, since no addition carries across bytes.
inline std::uint64_t greaterFlags(std::uint64_t word, std::uint8_t threshold)
{
    const std::uint64_t bias = kOnes * static_cast<std::uint64_t>(0x7F - threshold);
    return (((word & ~kHighBits) + bias) | word) & kHighBits;
}

// The high bit of each non-zero byte of `word`.
inline std::uint64_t nonZeroFlags(std::uint64_t word)
{
    return greaterFlags(word, 0);
}

// Flags whose lowest set bit marks the first zero byte of `word` exactly
// (higher flags may be false); 0 when no byte is zero.
inline std::uint64_t firstZeroFlags(std::uint64_t word)
{
    return (word - kOnes) & ~word & kHighBits;
}

#if LUMBRA_WORD_SCAN
// Index of the first byte in memory whose flag is set; `flags` is not 0.
inline std::size_t firstFlagged(std::uint64_t flags)
{
    return static_cast<std::size_t>(__builtin_ctzll(flags)) / 8;
}

// Index of the last byte in memory whose flag is set; `flags` is not 0.
inline std::size_t lastFlagged(std::uint64_t flags)
{
    return static_cast<std::size_t>(63 - __builtin_clzll(flags)) / 8;
}
#endif

} // namespace Lumbra::Drivers::ByteScan
