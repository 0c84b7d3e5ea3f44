// Dithering a 4000 x 3000 grey picture to one bit per pixel, side by side in
// one run with netpbm's pgmtopbm on the same picture: -threshold against our
// threshold, -dither8 against our ordered 8 x 8, -fs (Floyd-Steinberg, 4
// taps) against our error diffusion (Stucki, 12 taps). Ours include packing
// the bits; netpbm's include reading the PGM file and writing the PBM, so its
// plain copy of the picture (pamtopnm) is printed too, and a memcpy of the
// picture as our floor. Every result is checked: ours by its share of burned
// dots (exact for threshold), netpbm's by its PBM header, size and share of
// black.
#include "raster/BitPacking.h"
#include "raster/Dithering.h"

#include <omp.h>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

// Handed to posix_spawnp so that the child gets this process's environment; POSIX leaves the
// declaration to the program.
extern char** environ;

namespace {

// netpbmProblem spells the size out in its expected headers, so a change here has to be made there
// too.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// The shared input of all benchmarks, held in memory for ours and as a PGM file for netpbm. The
// temporary folder is removed with its files when the object is destroyed, which for the static in
// picture() is at program exit.
struct Picture {
    RasterRows rows;       // grey values, 0 black .. 255 white
    double meanWhite = 0;  // mean grey / 255
    // The number of pixels of 128 or more, from which oursProblem gets the exact dot count for
    // threshold.
    std::size_t atLeast128 = 0;
    QTemporaryDir folder;
    std::string pgmPath;
    std::string pbmPath;
};

// Draws smooth waves, a chequerboard of 400 x 300 tiles and noise, with a fixed seed so that each
// run sees the same picture.
void fillPicture(Picture& p)
{
    {
        std::mt19937 engine(3);
        std::normal_distribution<double> grain(0.0, 14.0);
        p.rows.assign(kHeight, RasterRow(kWidth));
        double sum = 0.0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Before the noise the shade stays within 18 to 238. At (0, 0) the sine is 0 and
                // the tile is even, giving 128 - 10 = 118; at (400, 0) the sine gives about 74.5
                // and the odd tile adds 10, about 212.5.
                const double shade = 128.0 + 100.0 * std::sin(x * 0.0021) * std::cos(y * 0.0033) + ((x / 400 + y / 300) % 2) * 20.0 - 10.0;
                // Noise can push the shade past either end, and the narrowing to eight bits would
                // then wrap bright to dark. The sums below use the clamped value, so they describe
                // the stored pixels.
                const int value = std::clamp(int(shade + grain(engine)), 0, 255);
                p.rows[std::size_t(y)][std::size_t(x)] = std::uint8_t(value);
                sum += value;
                p.atLeast128 += value >= 128 ? 1 : 0;
            }
        }
        p.meanWhite = sum / (255.0 * kWidth * kHeight);
        p.pgmPath = p.folder.filePath("picture.pgm").toStdString();
        p.pbmPath = p.folder.filePath("out.pnm").toStdString();
        // The stream is flushed and closed at the end of this block, before netpbm can be started
        // on the file.
        std::ofstream pgm(p.pgmPath, std::ios::binary);
        pgm << "P5\n" << kWidth << ' ' << kHeight << "\n255\n";
        for (const RasterRow& row : p.rows)
            pgm.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
    }
}

// Builds the picture on the first call and returns the same one afterwards. It is filled in place
// because a QTemporaryDir cannot be copied.
Picture& picture()
{
    static Picture shared;
    static const bool filled = (fillPicture(shared), true);
    (void)filled;
    return shared;
}

// Our rows burn where the picture is dark: the value is 255 minus the grey.
RasterRows burnValues()
{
    RasterRows rows = picture().rows;
    for (RasterRow& row : rows)
        for (std::uint8_t& v : row)
            v = std::uint8_t(255 - v);
    return rows;
}

// Counts dots on the packed rows. A width of 4000 fills exactly 500 bytes, so there are no padding
// bits to leave out.
std::size_t setBits(const RasterRows& packed)
{
    std::size_t count = 0;
    for (const RasterRow& row : packed)
        for (std::uint8_t byte : row)
            count += std::size_t(__builtin_popcount(byte));
    return count;
}

// Returns an empty string when the result is fine, else the reason.
std::string oursProblem(const RasterRows& packed, int mode)
{
    // The row count is compared first, so front() is not reached on an empty result.
    if (packed.size() != std::size_t(kHeight) || packed.front().size() != std::size_t((kWidth + 7) / 8))
        return "packed rows of the wrong size";
    const double dots = double(kWidth) * kHeight;
    const std::size_t burned = setBits(packed);
    // A grey of 127 becomes the value 128 and burns, 128 becomes 127 and does not; the dots are
    // therefore all pixels minus those of 128 or more, with no tolerance.
    if (mode == 0)
        return burned == std::size_t(dots) - picture().atLeast128 ? "" : "threshold burned the wrong dots";
    // The dithering modes keep the mean tone rather than an exact count: 0.01 allows for 120,000
    // of the 12,000,000 dots.
    return std::abs(burned / dots - (1.0 - picture().meanWhite)) < 0.01 ? "" : "burned share far from the picture's";
}

void oursDither(benchmark::State& state)
{
    const int mode = int(state.range(0));
    const int threads = int(state.range(1));
    omp_set_num_threads(threads);
    const RasterRows values = burnValues();
    RasterRows rows;
    for (auto _ : state) {
        // Dithering and packing overwrite the rows, so each iteration needs a fresh copy; the
        // pause keeps that copy out of the time.
        state.PauseTiming();
        rows = values;
        state.ResumeTiming();
        ditherRows(rows, mode, 1);
        packRows(rows);
        benchmark::DoNotOptimize(rows.data());
    }
    // Checks the rows left by the last iteration, outside the timing.
    const std::string problem = oursProblem(rows, mode);
    if (!problem.empty())
        state.SkipWithError(problem.c_str());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kWidth * kHeight);
}

// The argument names become part of the keys main looks up, such as "oursDither/mode:0/threads:8".
// Repetitions are needed for the median RatioReporter collects, and real time because CPU time
// would not show the gain from threads.
BENCHMARK(oursDither)
    ->ArgNames({"mode", "threads"})
    ->Args({0, 1})
    ->Args({0, 8})
    ->Args({1, 1})
    ->Args({1, 8})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void memcpyFloor(benchmark::State& state)
{
    const RasterRows& values = picture().rows;
    std::vector<std::uint8_t> target(std::size_t(kWidth) * kHeight);
    for (auto _ : state) {
        std::uint8_t* out = target.data();
        for (const RasterRow& row : values) {
            std::memcpy(out, row.data(), row.size());
            out += row.size();
        }
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler treat the copied bytes as read, so the memcpy cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kWidth * kHeight);
}

BENCHMARK(memcpyFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(3)->ReportAggregatesOnly(true);

// Runs `arguments` with standard output into `outputPath`; the wall time in
// seconds, or a negative value when it could not run or failed.
double runTimed(const std::vector<std::string>& arguments, const std::string& outputPath)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is the child's standard output. Truncating keeps an earlier, longer file from
    // leaving bytes at the end.
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    // The pointers refer to the strings in the caller's vector, which outlives the child's start;
    // the list must end with a null pointer.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The clock starts before the spawn, so starting the process is part of netpbm's time.
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1.0;
    int status = 0;
    // Waits for the child to end; a signal or a non-zero exit status counts as a failure, not as a
    // time.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The PBM netpbm wrote: its header, size and share of black (set) bits.
std::string netpbmProblem(const std::string& path, bool pbm)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string header = pbm ? "P4\n4000 3000\n" : "P5\n4000 3000\n255\n";
    const std::size_t rowBytes = pbm ? (kWidth + 7) / 8 : kWidth;
    // The size must match exactly: 13 header bytes plus 500 x 3000 make 1,500,013 for the PBM, and
    // 17 plus 12,000,000 for the PGM copy.
    if (bytes.compare(0, header.size(), header) != 0 || bytes.size() != header.size() + rowBytes * kHeight)
        return "netpbm wrote an unexpected file";
    // The plain copy has no dots to count, so header and size are enough.
    if (!pbm)
        return "";
    std::size_t black = 0;
    // The cast matters: a negative char would be widened with extra set bits and inflate the
    // count.
    for (std::size_t k = header.size(); k < bytes.size(); ++k)
        black += std::size_t(__builtin_popcount(std::uint8_t(bytes[k])));
    const double share = double(black) / (double(kWidth) * kHeight);
    return std::abs(share - (1.0 - picture().meanWhite)) < 0.02 ? "" : "netpbm's black share is far from the picture's";
}

// The index is the benchmark's argument and the N in the "netpbm/run:N" keys of main, so the order
// here must match both.
const std::vector<std::vector<std::string>> kNetpbmRuns{
    {"pgmtopbm", "-threshold"}, {"pgmtopbm", "-dither8"}, {"pgmtopbm", "-fs"}, {"pamtopnm"}};

void netpbm(benchmark::State& state)
{
    std::vector<std::string> arguments = kNetpbmRuns[std::size_t(state.range(0))];
    const bool pbm = arguments.front() == "pgmtopbm";
    arguments.push_back(picture().pgmPath);
    for (auto _ : state) {
        const double seconds = runTimed(arguments, picture().pbmPath);
        if (seconds < 0.0) {
            state.SkipWithError("netpbm did not run (install the netpbm package)");
            return;
        }
        // Manual timing reports the child's run alone, without building the argument list or
        // checking the output.
        state.SetIterationTime(seconds);
    }
    const std::string problem = netpbmProblem(picture().pbmPath, pbm);
    if (!problem.empty())
        state.SkipWithError(problem.c_str());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kWidth * kHeight);
}

// 0 -threshold, 1 -dither8, 2 -fs, 3 the plain copy pamtopnm.
BENCHMARK(netpbm)
    ->ArgName("run")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(0.5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Prints as the console reporter does and also keeps the median times, so that main can compare
// them after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Failed runs are left out, so their times never enter a ratio. The key joins function
            // name and arguments; without arguments it ends in a slash, hence "memcpyFloor/".
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                timeByName[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double time(const std::string& name) const
    {
        const auto found = timeByName.find(name);
        // A benchmark that was filtered out or failed gives NAN, which carries through the ratios
        // and shows in the summary.
        return found == timeByName.end() ? NAN : found->second;
    }

private:
    std::map<std::string, double> timeByName;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Ratios are netpbm's time over ours, so above 1 ours is faster: 30 ms against 10 ms prints
    // 3.00.
    const auto line = [&](const char* what, const char* peer, const char* one, const char* eight) {
        const double theirs = reporter.time(peer);
        std::printf("%-16s netpbm %7.1f ms, ours %7.1f ms on 1 thread (netpbm / ours %.2f)", what, theirs,
                    reporter.time(one), theirs / reporter.time(one));
        if (eight)
            std::printf(", %7.1f ms on 8 (%.2f)", reporter.time(eight), theirs / reporter.time(eight));
        std::printf("\n");
    };
    line("threshold", "netpbm/run:0", "oursDither/mode:0/threads:1", "oursDither/mode:0/threads:8");
    line("ordered 8 x 8", "netpbm/run:1", "oursDither/mode:1/threads:1", "oursDither/mode:1/threads:8");
    // Error diffusion is registered with one thread only, so there is no second time to print.
    line("error diffusion", "netpbm/run:2", "oursDither/mode:2/threads:1", nullptr);
    std::printf("floors: netpbm's plain copy %.1f ms, our memcpy %.1f ms; error diffusion must stay within 2 x "
                "netpbm's -fs\n",
                reporter.time("netpbm/run:3"), reporter.time("memcpyFloor/"));
    return 0;
}
