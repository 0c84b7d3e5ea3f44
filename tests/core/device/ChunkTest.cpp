// Chunk records: defaults, row sizes, destruction through the base, and
// dynamic casts across library boundaries.
#include "device/Chunk.h"
#include "device/ChunkProbe.h"
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <memory>

using Lumbra::Job::Chunk;
using Lumbra::Job::RasterChunk;
using Lumbra::Job::VectorChunk;
using Lumbra::Job::VectorCommand;

// Checks chunk records first inside this binary and then against a probe library loaded at run
// time. The fixture loads the library and looks up its two functions before each test that needs
// them. Chunks then cross the boundary in both directions: ones made here are classified there,
// and ones made there are cast and deleted here.
TEST(RasterChunk, FreshChunkStartsAtOriginWithoutRows)
{
    const RasterChunk chunk;
    EXPECT_EQ(chunk.x, 0);
    EXPECT_EQ(chunk.y, 0);
    EXPECT_TRUE(chunk.rows.empty());
}

TEST(RasterChunk, RowByteCountFollowsMode)
{
    struct Case {
        const char* name;
        int width;
        int mode;
        std::size_t bytes;
    };
    // Bits are rounded up to whole bytes, so nine pixels need (9 + 7) / 8 = 2 bytes, while levels
    // take one byte per pixel. A negative width counts as an empty row instead of wrapping to a
    // huge unsigned size.
    const Case cases[] = {
        {"zero width, bits", 0, RasterChunk::OneBitPerPixel, 0},
        {"zero width, levels", 0, RasterChunk::LevelPerPixel, 0},
        {"one pixel, bits", 1, RasterChunk::OneBitPerPixel, 1},
        {"eight pixels, bits", 8, RasterChunk::OneBitPerPixel, 1},
        {"nine pixels, bits", 9, RasterChunk::OneBitPerPixel, 2},
        {"nine pixels, levels", 9, RasterChunk::LevelPerPixel, 9},
        {"negative width", -4, RasterChunk::LevelPerPixel, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RasterChunk::rowByteCount(c.width, c.mode), c.bytes) << c.name;
}

TEST(VectorCommand, IsTheTwentyFourByteRecordOfSixTypes)
{
    EXPECT_EQ(sizeof(VectorCommand), 24u);
    // Pinning numbers from the start, middle and end of the enumeration makes a reordering of the
    // command types fail here.
    EXPECT_EQ(VectorCommand::SetSpeed, 0);
    EXPECT_EQ(VectorCommand::SetExtraValue, 3);
    EXPECT_EQ(VectorCommand::LineTo, 5);
}

namespace {

// Counts how often the destructors of the derived chunk records run.
template <typename Record>
class CountedChunk : public Record {
public:
    explicit CountedChunk(int& destroyed) : destroyed(destroyed) {}
    ~CountedChunk() override { ++destroyed; }

private:
    // Held by reference, so the counter has to outlive the chunk that increments it.
    int& destroyed;
};

} // namespace

TEST(Chunk, DestroyedThroughBaseRunsTheDerivedDestructor)
{
    int destroyed = 0;
    std::unique_ptr<Chunk> raster = std::make_unique<CountedChunk<RasterChunk>>(destroyed);
    // Gives the derived part heap storage, so its destructor has real memory to release.
    static_cast<RasterChunk&>(*raster).rows.assign(4, std::vector<std::uint8_t>(100, 1));
    std::unique_ptr<Chunk> vector = std::make_unique<CountedChunk<VectorChunk>>(destroyed);
    static_cast<VectorChunk&>(*vector).commands.resize(10);
    raster.reset();
    vector.reset();
    EXPECT_EQ(destroyed, 2);
}

class ChunkAcrossLibraries : public ::testing::Test {
protected:
    void SetUp() override
    {
        library = platform::loadLibrary(CHUNK_PROBE_PATH);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test calls through a
        // null function pointer.
        ASSERT_NE(library, 0u) << platform::lastLibraryError();
        kindOf = platform::findFunction<ProbeChunkKindFunction>(library, "probe_chunk_kind");
        make = platform::findFunction<ProbeMakeChunkFunction>(library, "probe_make_chunk");
        ASSERT_NE(kindOf, nullptr);
        ASSERT_NE(make, nullptr);
    }

    // The two pointers below point into this library, so it has to stay loaded for as long as they
    // are called.
    platform::LibraryHandle library = 0;
    ProbeChunkKindFunction kindOf = nullptr;
    ProbeMakeChunkFunction make = nullptr;
};

TEST_F(ChunkAcrossLibraries, OtherLibraryRecognisesChunksMadeHere)
{
    const RasterChunk raster;
    const VectorChunk vector;
    // Derives straight from Chunk, so both casts in the probe fail and its fallback value is
    // reached.
    struct Other : Chunk {} other;
    EXPECT_EQ(kindOf(&raster), RasterKind);
    EXPECT_EQ(kindOf(&vector), VectorKind);
    EXPECT_EQ(kindOf(&other), OtherChunk);
}

TEST_F(ChunkAcrossLibraries, ChunksMadeThereCastAndDestroyHere)
{
    // The raw pointer from the probe is owned from here on; deletion goes through the Chunk base
    // in this binary although the allocation happened in the other one.
    std::unique_ptr<Chunk> raster(make(RasterKind));
    std::unique_ptr<Chunk> vector(make(VectorKind));
    const auto* rasterChunk = dynamic_cast<const RasterChunk*>(raster.get());
    ASSERT_NE(rasterChunk, nullptr);
    EXPECT_EQ(rasterChunk->rows.size(), 2u);
    // The cast must also fail for the wrong type, otherwise a cast that accepts everything would
    // pass.
    EXPECT_EQ(dynamic_cast<const VectorChunk*>(raster.get()), nullptr);
    const auto* vectorChunk = dynamic_cast<const VectorChunk*>(vector.get());
    ASSERT_NE(vectorChunk, nullptr);
    ASSERT_EQ(vectorChunk->commands.size(), 1u);
    EXPECT_EQ(vectorChunk->commands[0].type, VectorCommand::MoveTo);
}
