// Encoding speed and memory of a full-bed engraver job (610 x 520 mm at
// 600 dpi, 14409 x 12283 dots) in both raster modes, with a photo-like
// region and large blank areas. What the driver really encodes is measured
// apart from what it skips: the photo rows trimmed to their first and last
// non-zero byte (scaled by the chunk's power in mode 1) go through our
// PackBits encoder, libtiff's and a plain memcpy, the floor, in the same run;
// blank rows are timed on their own; the whole data file is built the way a
// submission builds it, compared with the encoding alone, and its peak heap
// use is given as bytes over the file's size.
#include "DataFileBuffer.h"
#include "DeviceValues.h"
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
#include <cstring>
#include <map>
#include <new>
#include <ostream>
#include <set>
#include <sstream>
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

// The spans the driver packs: each row that is not blank, trimmed to its
// first and last byte that is non-zero after scaling, scaled in mode 1, in
// forward order (a reversed span costs the same). Blank rows are the rest.
struct BedRows {
    std::vector<Row> spans;
    std::size_t spanBytes = 0;
    RasterChunk blank; // the blank rows only, as a chunk of their own
};

BedRows splitRows(const RasterChunk& chunk)
{
    BedRows split;
    const Lumbra::Drivers::LevelTable levels = Lumbra::Drivers::powerScaledLevels(chunk.power);
    const bool scaled = chunk.mode == RasterChunk::LevelPerPixel;
    split.blank = chunk;
    split.blank.rows.clear();
    for (const Row& row : chunk.rows) {
        Row work = row;
        if (scaled)
            std::transform(work.begin(), work.end(), work.begin(), [&](std::uint8_t b) { return levels[b]; });
        const auto first = std::find_if(work.begin(), work.end(), [](std::uint8_t b) { return b != 0; });
        if (first == work.end()) {
            split.blank.rows.push_back(row);
            continue;
        }
        const auto last = std::find_if(work.rbegin(), work.rend(), [](std::uint8_t b) { return b != 0; }).base();
        split.spans.emplace_back(first, last);
        split.spanBytes += split.spans.back().size();
    }
    split.blank.height = static_cast<std::int32_t>(split.blank.rows.size());
    return split;
}

const BedRows& bedRows(std::int32_t mode)
{
    static const BedRows oneBit = splitRows(bed(RasterChunk::OneBitPerPixel));
    static const BedRows levels = splitRows(bed(RasterChunk::LevelPerPixel));
    return mode == RasterChunk::OneBitPerPixel ? oneBit : levels;
}

// Input bytes per second, as bytes_per_second (MiB) and as the counter "MB"
// (megabytes per second), and the input size in MB.
void reportRate(benchmark::State& state, std::size_t inputBytes)
{
    const double bytes = static_cast<double>(inputBytes) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["MB"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
    state.counters["in_MB"] = static_cast<double>(inputBytes) / 1e6;
}

// PackBits decoding, to check that what was timed encodes its input.
bool unpacksTo(const std::uint8_t* packed, std::size_t length, const Row& expected)
{
    Row decoded;
    std::size_t i = 0;
    while (i < length) {
        const auto control = static_cast<std::int8_t>(packed[i++]);
        if (control >= 0) {
            const std::size_t count = static_cast<std::size_t>(control) + 1;
            if (i + count > length)
                return false;
            decoded.insert(decoded.end(), packed + i, packed + i + count);
            i += count;
        } else if (control != -128) {
            if (i >= length)
                return false;
            decoded.insert(decoded.end(), static_cast<std::size_t>(1 - control), packed[i++]);
        }
    }
    return decoded == expected;
}

std::size_t widestSpan(const BedRows& rows)
{
    std::size_t widest = 0;
    for (const Row& span : rows.spans)
        widest = std::max(widest, span.size());
    return widest;
}

void BM_PhotoRowsOurs(benchmark::State& state)
{
    const BedRows& rows = bedRows(static_cast<std::int32_t>(state.range(0)));
    std::vector<std::uint8_t> packed(Lumbra::Drivers::packBitsBound(widestSpan(rows)));
    for (const Row& span : rows.spans) {
        const std::size_t length = Lumbra::Drivers::packBitsInto(span.data(), span.size(), packed.data());
        if (!unpacksTo(packed.data(), length, span)) {
            state.SkipWithError("our PackBits output does not decode to its input");
            return;
        }
    }
    std::size_t packedBytes = 0;
    for (auto _ : state) {
        packedBytes = 0;
        for (const Row& span : rows.spans)
            packedBytes += Lumbra::Drivers::packBitsInto(span.data(), span.size(), packed.data());
        benchmark::DoNotOptimize(packed.data());
        benchmark::ClobberMemory();
    }
    reportRate(state, rows.spanBytes);
    state.counters["out_MB"] = static_cast<double>(packedBytes) / 1e6;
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

// libtiff's PackBits encoder on the same spans: an 8-bit grey image as wide
// as the widest span, one strip per span holding exactly that span's bytes.
void BM_PhotoRowsLibtiff(benchmark::State& state)
{
    const BedRows& rows = bedRows(static_cast<std::int32_t>(state.range(0)));
    const std::size_t widest = widestSpan(rows);
    toff_t fileBytes = 0;
    for (auto _ : state) {
        CountingSink sink;
        TIFF* tiff = TIFFClientOpen("bed", "w", &sink, sinkRead, sinkWrite, sinkSeek, sinkClose, sinkSize, nullptr,
                                    nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(widest));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(rows.spans.size()));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
        bool written = true;
        // libtiff's signature takes writable data, but its PackBits encoder
        // only reads it, so it gets the spans themselves, as ours does.
        for (std::size_t r = 0; r < rows.spans.size(); ++r) {
            Row& span = const_cast<Row&>(rows.spans[r]);
            written = TIFFWriteEncodedStrip(tiff, static_cast<std::uint32_t>(r), span.data(),
                                            static_cast<tmsize_t>(span.size()))
                    >= 0
                && written;
        }
        TIFFClose(tiff);
        fileBytes = sink.size;
        if (!written || fileBytes == 0) {
            state.SkipWithError("libtiff did not write the strips");
            return;
        }
    }
    reportRate(state, rows.spanBytes);
    state.counters["out_MB"] = static_cast<double>(fileBytes) / 1e6;
}

// The floor: the same span bytes copied once.
void BM_PhotoRowsMemcpy(benchmark::State& state)
{
    const BedRows& rows = bedRows(static_cast<std::int32_t>(state.range(0)));
    std::vector<std::uint8_t> copy(widestSpan(rows));
    for (auto _ : state) {
        for (const Row& span : rows.spans) {
            std::memcpy(copy.data(), span.data(), span.size());
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(copy.data());
    }
    const Row& last = rows.spans.back();
    if (!std::equal(last.begin(), last.end(), copy.begin())) {
        state.SkipWithError("memcpy did not copy");
        return;
    }
    reportRate(state, rows.spanBytes);
    state.counters["out_MB"] = static_cast<double>(rows.spanBytes) / 1e6;
}

// A stream buffer that counts and drops what is written.
class CountingBuffer : public std::streambuf {
public:
    std::size_t count = 0;

protected:
    int_type overflow(int_type byte) override
    {
        ++count;
        return traits_type::not_eof(byte);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        count += static_cast<std::size_t>(n);
        return n;
    }
};

// The blank rows of the bed through the raster writer: what skipping costs.
void BM_BlankRows(benchmark::State& state)
{
    const BedRows& rows = bedRows(static_cast<std::int32_t>(state.range(0)));
    std::size_t written = 0;
    for (auto _ : state) {
        CountingBuffer sink;
        std::ostream out(&sink);
        KorrinVexaDriver::writeRasterChunk(rows.blank, out);
        written = sink.count;
    }
    // Only the section's commands, no rows.
    if (written == 0 || written > 200) {
        state.SkipWithError("blank rows produced row data");
        return;
    }
    reportRate(state, rowBytesOf(rows.blank));
    state.counters["out_MB"] = static_cast<double>(written) / 1e6;
}

// The cut path's HP-GL section: the vector part of the data file.
void BM_VectorSection(benchmark::State& state)
{
    const std::unique_ptr<VectorChunk> vector = cutPath();
    std::size_t written = 0;
    for (auto _ : state) {
        CountingBuffer sink;
        std::ostream out(&sink);
        KorrinVexaDriver::writeVectorChunk(*vector, out);
        written = sink.count;
    }
    if (written < vector->commands.size() * 4) {
        state.SkipWithError("the vector section is too short");
        return;
    }
    state.counters["commands"] = static_cast<double>(vector->commands.size());
    state.counters["out_MB"] = static_cast<double>(written) / 1e6;
}

DeviceJob fullBedJob(const RasterChunk& raster, VectorChunk& vector)
{
    DeviceJob job;
    job.name = "Full bed";
    job.number = "001";
    job.user = "bench";
    job.resolution = 600;
    job.chunks = {const_cast<RasterChunk*>(&raster), &vector};
    return job;
}

// The whole data file as a submission builds it, and its peak heap use.
void BM_DataFile(benchmark::State& state)
{
    const RasterChunk& raster = bed(static_cast<std::int32_t>(state.range(0)));
    const std::unique_ptr<VectorChunk> vector = cutPath();
    const DeviceJob job = fullBedJob(raster, *vector);
    std::ostringstream reference;
    KorrinVexaDriver::writeDataFile(job, reference);
    const std::string expected = reference.str();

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
        std::vector<std::string> blocks = buffer.takeBlocks();
        benchmark::DoNotOptimize(blocks.data());
        peakAboveStart = std::max(peakAboveStart, peakBytes.load() - start);
        state.PauseTiming();
        std::size_t offset = 0;
        bool same = fileBytes == expected.size();
        for (const std::string& block : blocks) {
            same = same && expected.compare(offset, block.size(), block) == 0;
            offset += block.size();
        }
        blocks.clear();
        state.ResumeTiming();
        if (!same) {
            state.SkipWithError("the blocks differ from the data file");
            return;
        }
    }
    reportRate(state, rowBytesOf(raster));
    state.counters["out_MB"] = static_cast<double>(fileBytes) / 1e6;
    state.counters["file_bytes"] = static_cast<double>(fileBytes);
    state.counters["peak_over_file_bytes"] = static_cast<double>(peakAboveStart - fileBytes);
}

BENCHMARK(BM_PhotoRowsOurs)->ArgName("mode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoRowsLibtiff)->ArgName("mode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoRowsMemcpy)->ArgName("mode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlankRows)->ArgName("mode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorSection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataFile)->ArgName("mode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The console report, then per mode: the photo-row speeds and sizes side by
// side with their ratios, and the data file against the encoding alone.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the medians are summarised, else the
        // one run of each benchmark.
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && (run.run_type != Run::RT_Iteration || medians.count(name) != 0))
                continue;
            if (median)
                medians.insert(name);
            Result& result = results[name];
            // CPU time: the code runs on one thread, and on a shared machine
            // the time others take from it is not its own.
            result.milliseconds = run.GetAdjustedCPUTime();
            for (const auto& [counterName, counter] : run.counters)
                result.counters[counterName] = counter.value;
        }
    }

    void printSummary() const
    {
        std::printf("\n");
        for (const char* mode : {"0", "1"}) {
            const Result* ours = find("BM_PhotoRowsOurs", mode);
            const Result* libtiff = find("BM_PhotoRowsLibtiff", mode);
            const Result* copy = find("BM_PhotoRowsMemcpy", mode);
            const Result* blank = find("BM_BlankRows", mode);
            const Result* file = find("BM_DataFile", mode);
            if (ours && libtiff && copy) {
                std::printf("mode %s photo rows (%.1f MB in): ours %.0f MB/s -> %.2f MB, libtiff %.0f MB/s -> %.2f MB, "
                            "memcpy %.0f MB/s; ours / libtiff = %.2f (goal >= 1.2), ours / memcpy = %.3f\n",
                            mode, ours->counter("in_MB"), ours->counter("MB"), ours->counter("out_MB"),
                            libtiff->counter("MB"), libtiff->counter("out_MB"), copy->counter("MB"),
                            ours->counter("MB") / libtiff->counter("MB"), ours->counter("MB") / copy->counter("MB"));
            }
            if (blank)
                std::printf("mode %s blank rows (%.1f MB in): %.0f MB/s\n", mode, blank->counter("in_MB"),
                            blank->counter("MB"));
            if (file && ours) {
                std::printf("mode %s data file: %.2f ms CPU, encoding alone %.2f ms, file / encoding = %.2f (goal <= 1.5); "
                            "file %.0f bytes, peak heap %.0f bytes over the file (%.2f%%)\n",
                            mode, file->milliseconds, ours->milliseconds, file->milliseconds / ours->milliseconds,
                            file->counter("file_bytes"), file->counter("peak_over_file_bytes"),
                            100.0 * file->counter("peak_over_file_bytes") / file->counter("file_bytes"));
            }
        }
    }

private:
    struct Result {
        double milliseconds = 0;
        std::map<std::string, double> counters;
        double counter(const std::string& name) const
        {
            const auto found = counters.find(name);
            return found == counters.end() ? 0.0 : found->second;
        }
    };

    const Result* find(const std::string& benchmark, const char* mode) const
    {
        const auto found = results.find(benchmark + "/mode:" + mode);
        return found == results.end() ? nullptr : &found->second;
    }

    std::map<std::string, Result> results;
    std::set<std::string> medians;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
