// PackBits encoder. It writes through a raw pointer into storage sized for
// the worst case, because the encoder runs once per row of a full-bed job.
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

} // namespace

void packBits(const std::vector<std::uint8_t>& row, std::size_t first, std::size_t last,
              std::vector<std::uint8_t>& out)
{
    out.clear();
    if (first > last || last >= row.size())
        return;
    const std::uint8_t* const bytes = row.data();
    const std::size_t end = last + 1;
    out.resize(worstCaseSize(end - first));
    std::uint8_t* const start = out.data();
    std::uint8_t* o = start;

    std::size_t pos = first;
    while (pos < end) {
        const std::uint8_t value = bytes[pos];
        const std::size_t runLimit = std::min(end, pos + kLongestRun);
        std::size_t runEnd = pos + 1;
        while (runEnd < runLimit && bytes[runEnd] == value)
            ++runEnd;
        const std::size_t run = runEnd - pos;
        if (run >= 2) {
            *o++ = static_cast<std::uint8_t>(257 - run);
            *o++ = value;
            pos = runEnd;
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
        const std::size_t length = i - pos;
        *o++ = static_cast<std::uint8_t>(length - 1);
        std::memcpy(o, bytes + pos, length);
        o += length;
        pos = i;
    }
    out.resize(static_cast<std::size_t>(o - start));
}

} // namespace Lumbra::Drivers
