// PackBits encoder. It runs once per row of a full-bed job, so runs are
// measured eight bytes at a time and the output grows only by appending
// into storage reserved for the worst case.
#include "PackBits.h"

#include <algorithm>
#include <cstring>

namespace Lumbra::Drivers {
namespace {

constexpr std::size_t kLongestRun = 128;
constexpr std::size_t kLongestLiteral = 127;

// Every literal costs one control byte and, unless it is the last or 127 bytes
// long, is followed by a run of at least two bytes that costs two: the worst
// case is a single byte between pairs, 4 bytes out for 3 in.
std::size_t worstCaseSize(std::size_t length)
{
    return length + length / 2 + 2;
}

// End of the run of bytes equal to bytes[pos], at most `limit`.
std::size_t runEnd(const std::uint8_t* bytes, std::size_t pos, std::size_t limit)
{
    const std::uint64_t pattern = 0x0101010101010101ull * bytes[pos];
    std::size_t end = pos + 1;
    while (end + 8 <= limit) {
        std::uint64_t word;
        std::memcpy(&word, bytes + end, sizeof word);
        if (word != pattern)
            break;
        end += 8;
    }
    while (end < limit && bytes[end] == bytes[pos])
        ++end;
    return end;
}

} // namespace

void packBits(const std::vector<std::uint8_t>& row, std::size_t first, std::size_t last,
              std::vector<std::uint8_t>& out)
{
    out.clear();
    if (first > last || last >= row.size())
        return;
    const std::uint8_t* const bytes = row.data();
    const std::size_t end = last + 1;
    out.reserve(worstCaseSize(end - first));

    std::size_t pos = first;
    while (pos < end) {
        const std::size_t run = runEnd(bytes, pos, std::min(end, pos + kLongestRun)) - pos;
        if (run >= 2) {
            out.push_back(static_cast<std::uint8_t>(257 - run));
            out.push_back(bytes[pos]);
            pos += run;
            continue;
        }
        const std::size_t literalLimit = pos + kLongestLiteral;
        std::size_t i = pos;
        while (i != literalLimit) {
            if (i == last) {
                i = end;
                break;
            }
            if (bytes[i] == bytes[i + 1])
                break;
            ++i;
        }
        out.push_back(static_cast<std::uint8_t>(i - pos - 1));
        out.insert(out.end(), bytes + pos, bytes + i);
        pos = i;
    }
}

} // namespace Lumbra::Drivers
