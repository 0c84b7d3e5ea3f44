// PackBits encoding of rows and row ranges: run and literal limits, the
// boundaries between them, and degenerate ranges.
#include "PackBits.h"

#include "support/TestJobs.h"

#include <gtest/gtest.h>

using Lumbra::Drivers::packBits;
using enginetest::distinctBytes;
using enginetest::Row;
using enginetest::TestRandom;

namespace {

// Checks packBits in three ways: a table of small rows with their expected bytes, a long repeating
// row with a known output size, and pseudo-random rows compared with a second encoder that works
// byte by byte. The helpers before the table build rows and expected output, so that a case reads
// as control byte plus data. Both ends of the range first..last belong to it. Runs may reach 128
// bytes but literals stop at 127, and the table and the reference encoder both hold to that.
Row concat(std::initializer_list<Row> parts)
{
    Row all;
    for (const Row& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Row filled(std::size_t count, std::uint8_t value)
{
    return Row(count, value);
}

// A literal of `bytes`: the control byte L - 1, then the bytes.
Row literal(const Row& bytes)
{
    // Needs at least one byte, since an empty row would wrap the control byte to 0xFF. 127 bytes
    // give 0x7E.
    return concat({Row{static_cast<std::uint8_t>(bytes.size() - 1)}, bytes});
}

// The control byte 257 - count, then the value once. Counts of 2 to 128 give 0xFF down to 0x81; 72
// gives 0xB9.
Row run(std::size_t count, std::uint8_t value)
{
    return Row{static_cast<std::uint8_t>(257 - count), value};
}

Row slice(const Row& row, std::size_t first, std::size_t count)
{
    return Row(row.begin() + static_cast<std::ptrdiff_t>(first), row.begin() + static_cast<std::ptrdiff_t>(first + count));
}

struct PackCase {
    const char* name;
    Row row;
    std::size_t first;
    std::size_t last;
    Row expected;
};

std::vector<PackCase> packCases()
{
    // Neighbours in this row differ by 7 modulo 256, so it holds no run and must split by length
    // alone: 200 = 127 + 73, with control bytes 0x7E and 0x48.
    const Row d200 = distinctBytes(200);
    return {
        {"one byte", {0x05}, 0, 0, {0x00, 0x05}},
        {"run of 2", filled(2, 0xAA), 0, 1, run(2, 0xAA)},
        {"run of 127", filled(127, 0xAA), 0, 126, run(127, 0xAA)},
        {"run of 128", filled(128, 0xAA), 0, 127, {0x81, 0xAA}},
        {"run of 129 leaves a literal of one", filled(129, 0xAA), 0, 128, {0x81, 0xAA, 0x00, 0xAA}},
        {"run of 130 leaves a run of two", filled(130, 0xAA), 0, 129, {0x81, 0xAA, 0xFF, 0xAA}},
        {"run of 200", filled(200, 0xAA), 0, 199, concat({run(128, 0xAA), run(72, 0xAA)})},
        {"literal of 2", {0x01, 0x02}, 0, 1, {0x01, 0x01, 0x02}},
        {"literal of 127", distinctBytes(127), 0, 126, literal(distinctBytes(127))},
        {"literal of 128 splits after 127", distinctBytes(128), 0, 127,
         concat({literal(distinctBytes(127)), literal(slice(distinctBytes(128), 127, 1))})},
        {"literal of 130", distinctBytes(130), 0, 129,
         concat({literal(distinctBytes(127)), literal(slice(distinctBytes(130), 127, 3))})},
        {"200 bytes without equal neighbours", d200, 0, 199,
         concat({Row{0x7E}, slice(d200, 0, 127), Row{0x48}, slice(d200, 127, 73)})},
        {"literal ends before a pair", {0x01, 0x02, 0x03, 0x03}, 0, 3, {0x01, 0x01, 0x02, 0xFF, 0x03}},
        {"run then literal", {0x07, 0x07, 0x07, 0x01, 0x02}, 0, 4, {0xFE, 0x07, 0x01, 0x01, 0x02}},
        {"single bytes between pairs", {0x01, 0x01, 0x02, 0x03, 0x03, 0x04, 0x05, 0x05}, 0, 7,
         {0xFF, 0x01, 0x00, 0x02, 0xFF, 0x03, 0x00, 0x04, 0xFF, 0x05}},
        {"a range inside the row", {0x00, 0x00, 0xAA, 0xBB, 0xBB, 0x00}, 2, 4, {0x00, 0xAA, 0xFF, 0xBB}},
        {"a run is cut at the range end", {0x09, 0x09, 0x09, 0x09}, 1, 2, run(2, 0x09)},
        {"zero bytes are data", {0x00, 0x00, 0x00}, 0, 2, run(3, 0x00)},
        {"empty row", {}, 0, 0, {}},
        {"first after last", {0x01, 0x02}, 1, 0, {}},
        {"last beyond the row", {0x01, 0x02}, 0, 2, {}},
    };
}

} // namespace

TEST(PackBits, EncodesRunsAndLiteralsAtTheirLimits)
{
    for (const PackCase& c : packCases()) {
        // Starts with stale bytes, so a case passes only if packBits replaces the old content,
        // including the cases that expect empty output.
        Row out{0xDE, 0xAD};
        packBits(c.row, c.first, c.last, out);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(PackBits, WorstCaseInputFitsAndKeepsTheBufferReusable)
{
    // One single byte between pairs costs 4 bytes for 3; a long row of that
    // pattern needs more room than one control byte per 127.
    Row row;
    for (int i = 0; i < 3000; ++i) {
        // Within a group the values differ by 1 modulo 251, and the next pair lies 2 beyond the
        // single byte, so neither a run nor a literal can grow across its border.
        const auto pair = static_cast<std::uint8_t>(3 * i % 251);
        const auto single = static_cast<std::uint8_t>((3 * i + 1) % 251);
        row.insert(row.end(), {pair, pair, single});
    }
    Row out;
    packBits(row, 0, row.size() - 1, out);
    // Each group becomes a run of 2 bytes and a literal of 2 bytes, so 9000 input bytes give
    // 12000.
    EXPECT_EQ(out.size(), 4u * 3000u);
    // The second call must shrink the large result to two bytes rather than append to it.
    packBits(Row{0x01}, 0, 0, out);
    EXPECT_EQ(out, (Row{0x00, 0x01}));
}

namespace {

// The encoding as plainly as it can be written, one byte at a time.
Row referencePackBits(const Row& row, std::size_t first, std::size_t last)
{
    Row out;
    std::size_t pos = first;
    // `last` is inclusive and must lie inside the row; unlike the table cases, this encoder does
    // not check for it.
    while (pos <= last) {
        std::size_t n = 1;
        while (pos + n <= last && n < 128 && row[pos + n] == row[pos])
            ++n;
        if (n >= 2) {
            out.push_back(static_cast<std::uint8_t>(257 - n));
            out.push_back(row[pos]);
            pos += n;
            continue;
        }
        // Here n is 1, so the byte at pos is either the last one or differs from its neighbour.
        // The literal therefore takes at least one byte and i - pos - 1 below cannot go under
        // zero.
        std::size_t i = pos;
        for (;;) {
            // Tested before the end of the range: with 128 unequal bytes, i reaches pos + 127 and
            // `last` together, and this order gives a literal of 127 and then one of 1.
            if (i == pos + 127)
                break;
            if (i == last) {
                i = last + 1;
                break;
            }
            // i is below `last` here, so i + 1 is in range. The pair is left for the next run: 01
            // 02 03 03 ends the literal after 02.
            if (row[i] == row[i + 1])
                break;
            ++i;
        }
        out.push_back(static_cast<std::uint8_t>(i - pos - 1));
        out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(pos), row.begin() + static_cast<std::ptrdiff_t>(i));
        pos = i;
    }
    return out;
}

} // namespace

TEST(PackBits, MatchesTheByteWiseEncodingOnMixedRows)
{
    // Runs and literals of every length around the word size and the limits
    // of 127 and 128, at every alignment, from a fixed pseudo-random source.
    TestRandom random(99);
    const auto next = [&random](std::uint32_t range) { return random.next(range); };
    for (int rowIndex = 0; rowIndex < 400; ++rowIndex) {
        Row row;
        while (row.size() < 2000) {
            const std::size_t length = 1 + next(rowIndex % 2 == 0 ? 20 : 300);
            if (next(2) == 0) {
                // With so few values, neighbouring runs often share one and merge into a longer
                // run.
                row.insert(row.end(), length, static_cast<std::uint8_t>(next(4)));
            } else {
                for (std::size_t i = 0; i < length; ++i)
                    row.push_back(static_cast<std::uint8_t>(next(rowIndex % 3 == 0 ? 3 : 256)));
            }
        }
        // Rows hold at least 2000 bytes, so these small offsets shift the alignment at both ends
        // while first stays below last.
        const std::size_t first = next(20);
        const std::size_t last = row.size() - 1 - next(20);
        Row out;
        packBits(row, first, last, out);
        ASSERT_EQ(out, referencePackBits(row, first, last)) << "row " << rowIndex;
    }
}
