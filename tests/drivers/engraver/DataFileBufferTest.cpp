// The block-wise data file buffer: what comes out, in order, for writes that
// fall inside, on and across block boundaries.
#include "DataFileBuffer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using Lumbra::Drivers::DataFileBuffer;

namespace {

std::string joined(const std::vector<std::string>& blocks)
{
    std::string all;
    for (const std::string& block : blocks)
        all += block;
    return all;
}

// Deterministic bytes of every value, so a lost or repeated piece shows.
std::string pattern(std::size_t count, std::size_t offset)
{
    std::string bytes(count, '\0');
    // The values run 0, 131, 11 (262 - 251) and so on, and repeat after 251 positions because 251
    // is prime. As 64 KiB is 25 more than a multiple of 251, a piece displaced by one such block
    // does not match.
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((offset + i) * 131 % 251);
    return bytes;
}

} // namespace

TEST(DataFileBuffer, BlocksJoinToWhatWasWritten)
{
    struct Case {
        const char* name;
        std::vector<std::size_t> writes; // sizes; 1 is written with put()
    };
    // The sizes sit on and around 64 KiB, the first block's size, then go far beyond it in a
    // single write and in a mixture.
    const Case cases[] = {
        {"nothing", {}},
        {"one byte", {1}},
        {"exactly the first block", {64 * 1024}},
        {"one past the first block", {64 * 1024, 1}},
        {"single bytes across a boundary", std::vector<std::size_t>(64 * 1024 + 10, 1)},
        {"a write larger than several blocks", {20 * 1024 * 1024 + 3}},
        {"mixed sizes", {7, 100000, 1, 1, 3000000, 65536, 1, 9000000}},
    };
    for (const Case& c : cases) {
        DataFileBuffer buffer;
        std::ostream out(&buffer);
        std::string expected;
        for (std::size_t size : c.writes) {
            // The offset continues from the bytes already written, so the pattern runs on across
            // pieces and swapped pieces would show.
            const std::string piece = pattern(size, expected.size());
            // put() and write() enter a stream buffer by different routes, one character at a time
            // or as a run, and both must keep the same order.
            if (size == 1)
                out.put(piece[0]);
            else
                out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            expected += piece;
        }
        ASSERT_TRUE(out.good()) << c.name;
        EXPECT_EQ(buffer.size(), expected.size()) << c.name;
        // Taking the blocks also empties the buffer, so the size has to be checked before this
        // call and again after it.
        const std::vector<std::string> blocks = buffer.takeBlocks();
        // A write that ends exactly on a block boundary must not leave an empty block behind.
        for (const std::string& block : blocks)
            EXPECT_FALSE(block.empty()) << c.name;
        // EXPECT_TRUE on the comparison keeps a failure from printing megabytes of data.
        EXPECT_TRUE(joined(blocks) == expected) << c.name;
        EXPECT_EQ(buffer.size(), 0u) << c.name << ": empty after taking the blocks";
    }
}

TEST(DataFileBuffer, BlocksStaySmallForSmallFilesAndBoundedForLargeOnes)
{
    DataFileBuffer small;
    std::ostream(&small).write("abc", 3);
    // The limit is on capacity, the memory held, and not on the three bytes stored: a tiny file
    // may cost about one 64 KiB block.
    EXPECT_LE(small.takeBlocks().front().capacity(), 64u * 1024u + 64u);

    DataFileBuffer large;
    const std::string piece(1024 * 1024, 'x');
    std::ostream out(&large);
    // Writes 40 MiB in all, far more than one block may hold, so the 4 MiB limit is tested after
    // the blocks have had room to grow.
    for (int i = 0; i < 40; ++i)
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    for (const std::string& block : large.takeBlocks())
        EXPECT_LE(block.capacity(), 4u * 1024u * 1024u + 64u);
}
