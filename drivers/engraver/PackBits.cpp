// PackBits encoder. It runs once per row of a full-bed job, so runs and the
// pairs that end literals are found eight bytes at a time, and the output is
// written through a pointer into storage sized for the worst case.
#include "PackBits.h"

#include "ByteScan.h"

#include <algorithm>
#include <cstring>

namespace Lumbra::Drivers {
namespace {

constexpr std::size_t kLongestRun = 128;
constexpr std::size_t kLongestLiteral = 127;

// End of the run of bytes equal to bytes[pos], at most `limit`.
std::size_t runEnd(const std::uint8_t* bytes, std::size_t pos, std::size_t limit)
{
    std::size_t end = pos + 1;
#if LUMBRA_WORD_SCAN
    const std::uint64_t pattern = ByteScan::kOnes * bytes[pos];
    while (end + 8 <= limit) {
        const std::uint64_t differing = ByteScan::load(bytes + end) ^ pattern;
        if (differing != 0)
            return end + ByteScan::firstFlagged(ByteScan::nonZeroFlags(differing));
        end += 8;
    }
#endif
    while (end < limit && bytes[end] == bytes[pos])
        ++end;
    return end;
}

// The first j in [pos, end) with bytes[j] == bytes[j + 1], or `end`; reads
// up to bytes[end].
std::size_t firstEqualPair(const std::uint8_t* bytes, std::size_t pos, std::size_t end)
{
    std::size_t j = pos;
#if LUMBRA_WORD_SCAN
    while (j + 8 <= end) {
        const std::uint64_t zeros = ByteScan::firstZeroFlags(ByteScan::load(bytes + j) ^ ByteScan::load(bytes + j + 1));
        if (zeros != 0)
            return j + ByteScan::firstFlagged(zeros);
        j += 8;
    }
#endif
    while (j < end && bytes[j] != bytes[j + 1])
        ++j;
    return j;
}

} // namespace

// Every literal costs one control byte and, unless it is the last or 127 bytes
// long, is followed by a run of at least two bytes that costs two: the worst
// case is a single byte between pairs, 4 bytes out for 3 in.
std::size_t packBitsBound(std::size_t count)
{
    return count + count / 2 + 2;
}

std::size_t packBitsInto(const std::uint8_t* bytes, std::size_t count, std::uint8_t* out)
{
    std::uint8_t* const start = out;
    const std::size_t last = count - 1;
    std::size_t pos = 0;
    while (pos < count) {
        const std::size_t run = runEnd(bytes, pos, std::min(count, pos + kLongestRun)) - pos;
        if (run >= 2) {
            *out++ = static_cast<std::uint8_t>(257 - run);
            *out++ = bytes[pos];
            pos += run;
            continue;
        }
        // A literal ends before the first pair of equal neighbours, after
        // 127 bytes, or at the end of the range, checked in that order.
        const std::size_t searchEnd = std::min(pos + kLongestLiteral, last);
        std::size_t i = firstEqualPair(bytes, pos, searchEnd);
        if (i == last && last < pos + kLongestLiteral)
            i = count;
        const std::size_t length = i - pos;
        *out++ = static_cast<std::uint8_t>(length - 1);
        std::memcpy(out, bytes + pos, length);
        out += length;
        pos = i;
    }
    return static_cast<std::size_t>(out - start);
}

void packBits(const std::vector<std::uint8_t>& row, std::size_t first, std::size_t last,
              std::vector<std::uint8_t>& out)
{
    out.clear();
    if (first > last || last >= row.size())
        return;
    const std::size_t count = last - first + 1;
    out.resize(packBitsBound(count));
    out.resize(packBitsInto(row.data() + first, count, out.data()));
}

} // namespace Lumbra::Drivers
