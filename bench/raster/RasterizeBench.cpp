// Rasterizing a 100 x 100 mm item with a photo-like bitmap: dots per second
// on 1 and 8 threads at 500 dpi with a 2000-vertex outline, and how the cost
// grows, on one thread, with the dots (250 against 500 dpi, four times the
// dots) and with the vertices (500, 2000 and 8000 at the same dots). Every
// chunk is checked for its size, row count and that it burns some dots and
// not all, and row for row against the rasterizer's plain per-dot path on
// every 97th row (worked out once for each item, untimed).
#include "PhotoItems.h"
#include "PlainRaster.h"
#include "TestScene.h"
#include "items/LayoutItem.h"
#include "raster/RasterSnapshot.h"
#include "raster/Rasterizer.h"

#include <omp.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace {

constexpr double kItemMm = 100.0;

// A flower outline inside the 100 mm box: non-convex, so ear clipping works
// for its ears, with twelve petals.
QPainterPath flowerOutline(int vertices)
{
    QPolygonF points;
    for (int k = 0; k < vertices; ++k) {
        const double angle = 2.0 * M_PI * k / vertices;
        const double radius = kItemMm / 2.0 * (0.8 + 0.2 * std::sin(12.0 * angle));
        points << QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    // Stretched to fill the box exactly, so the chunk's size is known.
    const QRectF box = points.boundingRect();
    for (QPointF& p : points)
        p = QPointF((p.x() - box.left()) * kItemMm / box.width(), (p.y() - box.top()) * kItemMm / box.height());
    points << points.first();
    QPainterPath path;
    path.addPolygon(points);
    return path;
}

struct Scene {
    testsupport::TestScene fixture;
    std::map<int, LayoutItem*> itemByVertices;
    std::map<std::pair<int, int>, RasterRows> plainByDpiAndVertices;
};

constexpr int kJudgedRowStep = 97;

// Made on first use and released before the application ends.
std::unique_ptr<Scene> sharedScene;

Scene& scene()
{
    if (!sharedScene)
        sharedScene = std::make_unique<Scene>();
    return *sharedScene;
}

LayoutItem* flowerItem(int vertices)
{
    Scene& s = scene();
    LayoutItem*& item = s.itemByVertices[vertices];
    if (item)
        return item;
    static const QImage bitmap = testsupport::photoLikeBitmap(1200);
    item = testsupport::makeBitmapItem(s.fixture, flowerOutline(vertices), bitmap, QSizeF(kItemMm, kItemMm));
    item->setPos(20.0, 20.0);
    s.fixture.scene.addItem(item);
    return item;
}

// Rows, bytes and a share of burned dots that a real picture gives.
std::string chunkProblem(const Lumbra::Job::RasterChunk& chunk, int expectedSide, const QString& error)
{
    if (!error.isEmpty())
        return error.toStdString();
    if (chunk.width != expectedSide || chunk.height != expectedSide || chunk.rows.size() != std::size_t(expectedSide))
        return "chunk of the wrong size";
    std::size_t burned = 0;
    for (const auto& row : chunk.rows) {
        if (row.size() != std::size_t((expectedSide + 7) / 8))
            return "row of the wrong length";
        for (std::uint8_t byte : row)
            burned += std::size_t(__builtin_popcount(byte));
    }
    const double share = double(burned) / (double(expectedSide) * expectedSide);
    return share > 0.1 && share < 0.7 ? std::string() : "implausible share of burned dots";
}

// Whether the chunk's judged rows are the plain path's (made on first use).
bool sameAsPlainPath(LayoutItem* item, int dpi, int vertices, const Lumbra::Job::RasterChunk& chunk)
{
    auto& plain = scene().plainByDpiAndVertices;
    const auto key = std::make_pair(dpi, vertices);
    if (plain.find(key) == plain.end())
        plain[key] = testsupport::plainRows(takeRasterSnapshot(item), 1.0f, chunk, kJudgedRowStep);
    const RasterRows& rows = plain[key];
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (chunk.rows[i * kJudgedRowStep] != rows[i])
            return false;
    }
    return true;
}

void rasterizeFlower(benchmark::State& state)
{
    const float dpi = float(state.range(0));
    const int vertices = int(state.range(1));
    const int threads = int(state.range(2));
    LayoutItem* item = flowerItem(vertices);
    const int side = int(std::round(kItemMm * dpi / 25.4));
    omp_set_num_threads(threads);
    for (auto _ : state) {
        QString error;
        auto chunk = rasterizeItem(item, dpi, 1.0f, &error);
        const std::string problem = chunkProblem(*chunk, side, error);
        if (!problem.empty()) {
            state.SkipWithError(problem.c_str());
            return;
        }
        benchmark::DoNotOptimize(chunk->rows.data());
        state.PauseTiming();
        const bool same = sameAsPlainPath(item, int(dpi), vertices, *chunk);
        state.ResumeTiming();
        if (!same) {
            state.SkipWithError("the chunk is not the plain per-dot path's");
            return;
        }
    }
    state.counters["dots/s"] =
        benchmark::Counter(double(side) * side, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(rasterizeFlower)
    ->ArgNames({"dpi", "vertices", "threads"})
    ->Args({500, 2000, 1})
    ->Args({500, 2000, 8})
    ->Args({250, 2000, 1})
    ->Args({500, 500, 1})
    ->Args({500, 8000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Keeps the median real time of each run by its arguments.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                timeByArgs[run.run_name.args] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double time(const char* args) const
    {
        const auto found = timeByArgs.find(args);
        return found == timeByArgs.end() ? NAN : found->second;
    }

private:
    std::map<std::string, double> timeByArgs;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    sharedScene.reset();

    const double one = reporter.time("dpi:500/vertices:2000/threads:1");
    const double eight = reporter.time("dpi:500/vertices:2000/threads:8");
    const double quarterDots = reporter.time("dpi:250/vertices:2000/threads:1");
    const double fewVertices = reporter.time("dpi:500/vertices:500/threads:1");
    const double manyVertices = reporter.time("dpi:500/vertices:8000/threads:1");
    std::printf("8 threads are %.2f times as fast as 1\n", one / eight);
    std::printf("4 x the dots (500 against 250 dpi) cost %.2f times as much (linear: 4)\n", one / quarterDots);
    std::printf("4 x the vertices (2000 against 500) cost %.2f times as much, 16 x (8000) %.2f times\n",
                one / fewVertices, manyVertices / fewVertices);
    return 0;
}
