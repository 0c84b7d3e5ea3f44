// Memory running out on the rasterizer's worker threads: the program goes
// on, the chunk comes back empty with the reason, and the next run works.
#include "OpenMpThreads.h"
#include "ParallelAllocationFault.h"
#include "RasterItems.h"

#include "DebugMessageCapture.h"
#include "TestScene.h"
#include "items/LayoutItem.h"
#include "raster/BitPacking.h"
#include "raster/Rasterizer.h"

#include <gtest/gtest.h>

#include <new>

using rastertest::OpenMpThreads;
using rastertest::ParallelAllocationFault;

namespace {

// 120 mm at 300 dpi is 1417 dots a row: wide enough for the threads.
constexpr float kDpi = 300.0f;

// `name` becomes part of the test's name, for which gtest takes only letters, digits and
// underscores.
struct MemoryCase {
    const char* name;
    int rasterizationMode;
};

// A fault refuses allocations only where omp_in_parallel() is true, which it is not in a team of
// one. The fixture therefore asks for four threads; on a machine with one core the default count
// would refuse nothing.
class RasterMemoryTest : public testing::TestWithParam<MemoryCase> {
protected:
    LayoutItem* wideItem()
    {
        LayoutItem* item = rastertest::addRasterItem(fixture, rastertest::rectPath(120.0, 20.0), QPointF(5.0, 5.0),
                                                     rastertest::greyImage(40, 10, 90));
        item->settings.rasterizationMode = GetParam().rasterizationMode;
        return item;
    }

    testsupport::TestScene fixture;
    const OpenMpThreads threads{4};
};

TEST_P(RasterMemoryTest, FailedAllocationOnAWorkerGivesAnEmptyChunkAndTheReason)
{
    LayoutItem* item = wideItem();
    // The reference rows come from a run before the fault is armed, and must not be empty, or the
    // comparison at the end would hold for two empty results.
    const RasterRows before = rasterizeItem(item, kDpi, 1.0f)->rows;
    ASSERT_FALSE(before.empty());
    QString error;
    std::unique_ptr<Lumbra::Job::RasterChunk> chunk;
    {
        // Lives for the failing run alone. The refusal count is checked because a run that
        // allocated nothing on its workers would say nothing about failure.
        const ParallelAllocationFault fault;
        chunk = rasterizeItem(item, kDpi, 1.0f, &error);
        ASSERT_GT(ParallelAllocationFault::refusals(), 0) << "no allocation of the run was refused";
    }
    EXPECT_TRUE(error.contains(QLatin1String("not enough memory"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::number(item->id))) << error.toStdString();
    EXPECT_TRUE(chunk->rows.empty());
    EXPECT_EQ(chunk->width, 0);
    EXPECT_EQ(chunk->height, 0);

    // `error` still holds the failed run's text, so finding it empty shows that a good run clears
    // it.
    const auto again = rasterizeItem(item, kDpi, 1.0f, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(again->rows, before) << "the failed run left something behind";
}

TEST_P(RasterMemoryTest, WithoutAnErrorTextTheReasonIsOneWarningLine)
{
    // Made ahead of the capture, so that the single message counted comes from rasterizing and not
    // from setting up the item.
    LayoutItem* item = wideItem();
    const DebugMessageCapture capture;
    {
        const ParallelAllocationFault fault;
        EXPECT_TRUE(rasterizeItem(item, kDpi, 1.0f)->rows.empty());
    }
    ASSERT_EQ(capture.messages().size(), 1) << capture.messages().join('\n').toStdString();
    EXPECT_TRUE(capture.messages().front().contains(QLatin1String("not enough memory")));
}

INSTANTIATE_TEST_SUITE_P(Modes, RasterMemoryTest,
                         testing::Values(MemoryCase{"one_bit_per_dot", PrintSettings::OneBitPerPixel},
                                         MemoryCase{"levels", PrintSettings::Levels}),
                         [](const testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.name); });

// An exception that escapes an OpenMP region ends the program, so the bad_alloc seen here has been
// caught on the worker and thrown again after the region.
TEST(PackRowsMemoryTest, FailedAllocationOnAWorkerIsThrownOnTheCallingThread)
{
    const OpenMpThreads threads(4);
    RasterRows rows(64, RasterRow(2048, 1));
    {
        const ParallelAllocationFault fault;
        EXPECT_THROW(packRows(rows), std::bad_alloc);
    }
    // Packs the same rows that the failed call was given. Had that call left some of them packed,
    // they would be packed twice and come out shorter than the 256 bytes that 2048 dots need.
    packRows(rows);
    EXPECT_EQ(rows, RasterRows(64, RasterRow(256, 0xFF)));
}

} // namespace
