// Eight-byte-at-a-time work on byte rows: which bytes of a word differ from
// a value, exceed a threshold or equal their right neighbour, and copies in
// reverse byte order. Used by the PackBits encoder and the raster writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// True when one of the 64 bytes at `block` is greater than `limit` (every
// byte of it holds the threshold).
inline bool blockHasGreater(const std::uint8_t* block, __m128i limit)
{
    const auto* lanes = reinterpret_cast<const __m128i*>(block);
    const __m128i above
        = _mm_or_si128(_mm_or_si128(_mm_subs_epu8(_mm_loadu_si128(lanes), limit),
                                    _mm_subs_epu8(_mm_loadu_si128(lanes + 1), limit)),
                       _mm_or_si128(_mm_subs_epu8(_mm_loadu_si128(lanes + 2), limit),
                                    _mm_subs_epu8(_mm_loadu_si128(lanes + 3), limit)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(above, _mm_setzero_si128())) != 0xFFFF;
}
#endif

// Skips whole 64-byte blocks of bytes none of which is greater than
// `threshold`: upwards from 0 it returns the start of the first block that
// holds such a byte or is cut by `size` (the scan goes on from there a word
// at a time); downwards from `end` the end of the last such block.
inline std::size_t skipBlocksUp(const std::uint8_t* bytes, std::size_t size, std::uint8_t threshold)
{
    std::size_t from = 0;
#if defined(__SSE2__)
    const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold));
    while (from + 64 <= size && !blockHasGreater(bytes + from, limit))
        from += 64;
#else
    (void)bytes;
    (void)size;
    (void)threshold;
#endif
    return from;
}

inline std::size_t skipBlocksDown(const std::uint8_t* bytes, std::size_t end, std::uint8_t threshold)
{
#if defined(__SSE2__)
    const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold));
    while (end >= 64 && !blockHasGreater(bytes + end - 64, limit))
        end -= 64;
#else
    (void)bytes;
    (void)threshold;
#endif
    return end;
}

// Copies bytes[0..count) to out[0..count) in reverse order; the two do not
// overlap.
inline void reverseCopy(const std::uint8_t* bytes, std::size_t count, std::uint8_t* out)
{
    std::size_t i = 0;
#if LUMBRA_WORD_SCAN
    for (; i + 8 <= count; i += 8) {
        const std::uint64_t reversed = __builtin_bswap64(load(bytes + i));
        std::memcpy(out + count - i - 8, &reversed, sizeof reversed);
    }
#endif
    for (; i < count; ++i)
        out[count - 1 - i] = bytes[i];
}

} // namespace Lumbra::Drivers::ByteScan
