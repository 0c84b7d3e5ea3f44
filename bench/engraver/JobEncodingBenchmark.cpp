// Encoding speed and memory of a full-bed engraver job (610 x 520 mm at
// 600 dpi, 14409 x 12283 dots) in both raster modes, with a photo-like
// region and large blank areas. Our PackBits row encoder runs side by side
// with libtiff's on the same rows; the whole data file is built the way a
// submission builds it, and its peak heap use is compared with its size.
#include "DataFileBuffer.h"
#include "KorrinVexaDriver.h"
#include "PackBits.h"

#include "device/Chunk.h"
#include "device/DeviceJob.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <ostream>
#include <string>

// ---- Heap accounting: live bytes and their peak, for the whole program ----

namespace {

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

void* countedAllocation(std::size_t size)
{
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        throw std::bad_alloc();
    const std::size_t live = liveBytes.fetch_add(malloc_usable_size(memory), std::memory_order_relaxed)
        + malloc_usable_size(memory);
    std::size_t peak = peakBytes.load(std::memory_order_relaxed);
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    return memory;
}

void countedRelease(void* memory)
{
    if (memory == nullptr)
        return;
    liveBytes.fetch_sub(malloc_usable_size(memory), std::memory_order_relaxed);
    std::free(memory);
}

} // namespace

void* operator new(std::size_t size)
{
    return countedAllocation(size);
}
void* operator new[](std::size_t size)
{
    return countedAllocation(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return countedAllocation(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return countedAllocation(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* memory) noexcept
{
    countedRelease(memory);
}
void operator delete[](void* memory) noexcept
{
    countedRelease(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    countedRelease(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    countedRelease(memory);
}

namespace {

using Lumbra::Drivers::DataFileBuffer;
using Lumbra::Drivers::DeviceJob;
using Lumbra::Drivers::KorrinVexaDriver;
using Lumbra::Job::RasterChunk;
using Lumbra::Job::VectorChunk;
using Lumbra::Job::VectorCommand;
using Row = std::vector<std::uint8_t>;

constexpr std::int32_t kBedWidthDots = 14409;  // 610 mm at 600 dpi
constexpr std::int32_t kBedHeightDots = 12283; // 520 mm at 600 dpi

// A photo on part of the bed: smooth light and shade, a gentle gradient and
// film grain, levels 0 to 100. Everything outside it is blank.
constexpr std::int32_t kPhotoLeft = 1200, kPhotoTop = 1000, kPhotoWidth = 8400, kPhotoHeight = 7200;

int photoLevel(std::int32_t x, std::int32_t y)
{
    std::uint32_t grain = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
    grain = (grain ^ (grain >> 13)) * 1274126177u;
    const double shade = 45.0 + 30.0 * std::sin(x / 900.0) * std::cos(y / 700.0)
        + 20.0 * (x - kPhotoLeft) / kPhotoWidth + static_cast<int>(grain >> 29) - 3;
    return std::clamp(static_cast<int>(shade), 0, 100);
}

std::unique_ptr<RasterChunk> bedChunk(std::int32_t mode)
{
    static const int bayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    auto chunk = std::make_unique<RasterChunk>();
    chunk->dpi = 600;
    chunk->power = 80;
    chunk->speed = 100;
    chunk->extraValue = 1.0;
    chunk->mode = mode;
    chunk->width = kBedWidthDots;
    chunk->height = kBedHeightDots;
    const std::size_t rowBytes = RasterChunk::rowByteCount(kBedWidthDots, mode);
    chunk->rows.assign(static_cast<std::size_t>(kBedHeightDots), Row(rowBytes, 0));
    for (std::int32_t y = kPhotoTop; y < kPhotoTop + kPhotoHeight; ++y) {
        Row& row = chunk->rows[static_cast<std::size_t>(y)];
        for (std::int32_t x = kPhotoLeft; x < kPhotoLeft + kPhotoWidth; ++x) {
            const int level = photoLevel(x, y);
            if (mode == RasterChunk::LevelPerPixel)
                row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(level);
            else if (level * 64 / 100 > bayer[y % 8][x % 8])
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    return chunk;
}

// The cut outline around the photo and a hatch of short cuts, as a tool
// path would give them.
std::unique_ptr<VectorChunk> cutPath()
{
    auto chunk = std::make_unique<VectorChunk>();
    const auto add = [&](std::int32_t type, double a, double b = 0.0) {
        VectorCommand command;
        command.type = type;
        command.a = a;
        command.b = b;
        chunk->commands.push_back(command);
    };
    add(VectorCommand::SetSpeed, 20);
    add(VectorCommand::SetPower, 80);
    add(VectorCommand::SetFrequency, 1600);
    for (int i = 0; i < 5000; ++i) {
        add(VectorCommand::MoveTo, 10000 + (i % 50) * 80, 9000 + (i / 50) * 30);
        add(VectorCommand::LineTo, 10060 + (i % 50) * 80, 9000 + (i / 50) * 30);
        add(VectorCommand::LineTo, 10060 + (i % 50) * 80, 9020 + (i / 50) * 30);
    }
    add(VectorCommand::MoveTo, 0, 0);
    return chunk;
}

const RasterChunk& bed(std::int32_t mode)
{
    static const std::unique_ptr<RasterChunk> oneBit = bedChunk(RasterChunk::OneBitPerPixel);
    static const std::unique_ptr<RasterChunk> levels = bedChunk(RasterChunk::LevelPerPixel);
    return mode == RasterChunk::OneBitPerPixel ? *oneBit : *levels;
}

std::size_t rowBytesOf(const RasterChunk& chunk)
{
    std::size_t total = 0;
    for (const Row& row : chunk.rows)
        total += row.size();
    return total;
}

// Row bytes per second, as bytes_per_second (MiB) and as the counter "MB"
// (megabytes of row data per second).
void reportRowRate(benchmark::State& state, std::size_t rowBytes)
{
    const double bytes = static_cast<double>(rowBytes) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["MB"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

void BM_PackBitsOurs(benchmark::State& state)
{
    const RasterChunk& chunk = bed(static_cast<std::int32_t>(state.range(0)));
    Row packed;
    std::size_t packedBytes = 0;
    for (auto _ : state) {
        packedBytes = 0;
        for (const Row& row : chunk.rows) {
            Lumbra::Drivers::packBits(row, 0, row.size() - 1, packed);
            packedBytes += packed.size();
        }
        benchmark::DoNotOptimize(packedBytes);
    }
    reportRowRate(state, rowBytesOf(chunk));
    state.counters["packed_MB"] = static_cast<double>(packedBytes) / 1e6;
}

// A TIFF sink that keeps nothing but the size libtiff writes.
struct CountingSink {
    toff_t position = 0;
    toff_t size = 0;
};

tmsize_t sinkRead(thandle_t, void*, tmsize_t)
{
    return 0;
}
tmsize_t sinkWrite(thandle_t handle, void*, tmsize_t count)
{
    auto* sink = static_cast<CountingSink*>(handle);
    sink->position += static_cast<toff_t>(count);
    sink->size = std::max(sink->size, sink->position);
    return count;
}
toff_t sinkSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* sink = static_cast<CountingSink*>(handle);
    if (whence == SEEK_SET)
        sink->position = offset;
    else if (whence == SEEK_CUR)
        sink->position += offset;
    else
        sink->position = sink->size + offset;
    return sink->position;
}
int sinkClose(thandle_t)
{
    return 0;
}
toff_t sinkSize(thandle_t handle)
{
    return static_cast<CountingSink*>(handle)->size;
}

// libtiff's PackBits encoder through its ordinary scanline interface: the
// rows become one 8-bit grey image compressed with PackBits.
void BM_PackBitsLibtiff(benchmark::State& state)
{
    const RasterChunk& chunk = bed(static_cast<std::int32_t>(state.range(0)));
    const std::size_t rowBytes = chunk.rows.front().size();
    toff_t fileBytes = 0;
    for (auto _ : state) {
        CountingSink sink;
        TIFF* tiff = TIFFClientOpen("bed", "w", &sink, sinkRead, sinkWrite, sinkSeek, sinkClose, sinkSize, nullptr,
                                    nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(rowBytes));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(chunk.rows.size()));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
        // libtiff's signature takes a writable row, but its PackBits encoder
        // only reads it, so it gets the rows themselves, as ours does.
        for (std::size_t r = 0; r < chunk.rows.size(); ++r)
            TIFFWriteScanline(tiff, const_cast<std::uint8_t*>(chunk.rows[r].data()), static_cast<std::uint32_t>(r), 0);
        TIFFClose(tiff);
        fileBytes = sink.size;
    }
    reportRowRate(state, rowBytesOf(chunk));
    state.counters["file_MB"] = static_cast<double>(fileBytes) / 1e6;
}

// The whole data file as a submission builds it, and its peak heap use.
void BM_DataFile(benchmark::State& state)
{
    const RasterChunk& raster = bed(static_cast<std::int32_t>(state.range(0)));
    const std::unique_ptr<VectorChunk> vector = cutPath();
    DeviceJob job;
    job.name = "Full bed";
    job.number = "001";
    job.user = "bench";
    job.resolution = 600;
    job.chunks = {const_cast<RasterChunk*>(&raster), vector.get()};

    std::size_t fileBytes = 0;
    std::size_t peakAboveStart = 0;
    for (auto _ : state) {
        const std::size_t start = liveBytes.load();
        peakBytes.store(start);
        DataFileBuffer buffer;
        {
            std::ostream out(&buffer);
            KorrinVexaDriver::writeDataFile(job, out);
        }
        fileBytes = buffer.size();
        const std::vector<std::string> blocks = buffer.takeBlocks();
        benchmark::DoNotOptimize(blocks.data());
        peakAboveStart = std::max(peakAboveStart, peakBytes.load() - start);
    }
    reportRowRate(state, rowBytesOf(raster));
    state.counters["file_MB"] = static_cast<double>(fileBytes) / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peakAboveStart) / 1e6;
    state.counters["peak/file"] = static_cast<double>(peakAboveStart) / static_cast<double>(fileBytes);
}

BENCHMARK(BM_PackBitsOurs)->ArgName("mode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackBitsLibtiff)->ArgName("mode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataFile)->ArgName("mode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The console report, then our encoder's speed over libtiff's per mode.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto rate = run.counters.find("MB");
            if (run.run_type == Run::RT_Iteration && rate != run.counters.end())
                megabytesPerSecond[run.benchmark_name()] = rate->second.value;
        }
    }

    void printRatios() const
    {
        for (const char* mode : {"0", "1"}) {
            const auto ours = megabytesPerSecond.find(std::string("BM_PackBitsOurs/mode:") + mode);
            const auto theirs = megabytesPerSecond.find(std::string("BM_PackBitsLibtiff/mode:") + mode);
            if (ours == megabytesPerSecond.end() || theirs == megabytesPerSecond.end())
                continue;
            std::printf("PackBits mode %s: ours %.0f MB/s, libtiff %.0f MB/s, ours / libtiff = %.2f\n", mode,
                        ours->second, theirs->second, ours->second / theirs->second);
        }
    }

private:
    std::map<std::string, double> megabytesPerSecond;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
