// The engrave road's benchmark: the whole road on a full bed (RoadBench.h),
// and beside it, in the same run, rasterizing against QPainter and packing
// at scale.
//
// Rasterizing: a 300 x 300 mm photo-like bitmap in a 200-point outline at
// 500 dpi, rasterizeItem on 1 and 8 threads beside QPainter rendering the
// same bitmap into the same outline at the same resolution (a Format_Grayscale8
// image, the outline as clip path, the bitmap drawn with the item's transform
// and smooth transformation), in one run, with the ratios. Every chunk is
// checked for its size and rows and, row for row, against the rasterizer's
// plain per-dot path on every 97th row (worked out once, untimed); its share
// of burned dots must agree with QPainter's mean brightness inside the
// outline (ordered dithering burns a dot with the chance of its brightness);
// every QPainter image is checked for its size, a dark outside and that same
// brightness. The peak resident memory of one rasterization is printed
// beside the chunk's own size.
//
// Packing at scale: 250, 500, 1000 and 2000 distinct parts of 50 points, 2 to
// 8 mm, on one 610 x 520 mm bed, on 8 threads, each size in a child process
// of this program so that its time and peak memory are its own and a size
// that does not finish within the limit (ENGRAVE_BENCH_PACK_LIMIT_S, default
// 300 s) is reported as such. The no-fit polygons and the placement are timed
// and measured apart (peak resident memory above the level before each stage,
// from /proc/self/status after resetting the peak through clear_refs); where
// their time goes follows: the distribution of single no-fit polygon times
// and the thread efficiency, the time per placement early and late in the
// run. Every packing is checked with Clipper: no two parts overlap, none
// leaves the bed, and all are placed.
#include "BinPlacement.h"
#include "NestPart.h"
#include "NfpCache.h"
#include "PartOrder.h"

#include "PhotoItems.h"
#include "PlainRaster.h"
#include "ProcessMemory.h"
#include "RoadBench.h"
#include "TestScene.h"

#include "geometry/ClipperUnits.h"
#include "geometry/PolygonBasics.h"
#include "items/LayoutItem.h"
#include "raster/Rasterizer.h"
#include "scene/PrintJob.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QPainter>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <omp.h>
#include <polyclipping/clipper.hpp>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using enginebench::Clock;
using enginebench::resetPeakMemory;
using enginebench::secondsSince;
using enginebench::statusKilobytes;

// ---- Rasterizing beside QPainter ----

constexpr double kBitmapMm = 300.0;
constexpr float kRasterDpi = 500.0f;
constexpr int kOutlinePoints = 200;
constexpr int kBitmapPixels = 3000; // a 254 dpi scan of the 300 mm photo

// A blob with twelve lobes filling the 300 mm box.
QPainterPath blobOutline()
{
    QPolygonF points;
    for (int k = 0; k < kOutlinePoints; ++k) {
        const double angle = 2.0 * M_PI * k / kOutlinePoints;
        const double radius = 0.85 + 0.15 * std::sin(12.0 * angle);
        points << QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    const QRectF box = points.boundingRect();
    for (QPointF& p : points)
        p = QPointF((p.x() - box.left()) * kBitmapMm / box.width(), (p.y() - box.top()) * kBitmapMm / box.height());
    points << points.first();
    QPainterPath path;
    path.addPolygon(points);
    return path;
}

struct RasterScene {
    testsupport::TestScene fixture;
    LayoutItem* item = nullptr;
};

std::unique_ptr<RasterScene> rasterScene;

// The item the way the factory leaves a fitted bitmap: a pixmap child
// scaled over the outline's box, the item on the bed at (20, 20) mm, turned
// a little so that the transform is not axis-aligned.
LayoutItem* photoItem()
{
    if (rasterScene)
        return rasterScene->item;
    rasterScene = std::make_unique<RasterScene>();
    LayoutItem* item = testsupport::makeBitmapItem(rasterScene->fixture, blobOutline(),
                                                   testsupport::photoLikeBitmap(kBitmapPixels),
                                                   QSizeF(kBitmapMm, kBitmapMm));
    item->setPos(150.0, 110.0);
    item->setRotation(3.0);
    rasterScene->fixture.scene.currentJob()->addItem(item);
    rasterScene->item = item;
    return item;
}

struct RasterFrame {
    QRect dots;            // the chunk's box on the bed
    QPainterPath outline;  // in dots of that box
    QTransform bitmapToDots;
};

// The geometry both renderers share, from the item as the bed draws it.
RasterFrame rasterFrame(LayoutItem* item, const Lumbra::Job::RasterChunk& chunk)
{
    const double ppm = kRasterDpi / 25.4;
    const QTransform toDots = QTransform::fromScale(ppm, ppm) * QTransform::fromTranslate(-chunk.x, -chunk.y);
    RasterFrame frame;
    frame.dots = QRect(chunk.x, chunk.y, chunk.width, chunk.height);
    frame.outline = toDots.map(item->mapToItem(item->jobArea, item->path()));
    // The pixmap child draws the bitmap one pixel per unit of its own frame.
    frame.bitmapToDots = item->pixmapItem->itemTransform(item->jobArea) * toDots;
    return frame;
}

QImage painterRendering(const QImage& bitmap, const RasterFrame& frame)
{
    QImage image(frame.dots.size(), QImage::Format_Grayscale8);
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setClipPath(frame.outline);
    painter.setTransform(frame.bitmapToDots);
    painter.drawImage(QPointF(0, 0), bitmap);
    painter.end();
    return image;
}

// Mean brightness inside the outline (0 to 1), from the dots whose centre
// lies inside it, and the mean of the dots well outside (their box corners).
struct Brightness {
    double inside = 0.0;
    double corners = 0.0;
};

Brightness brightnessOf(const QImage& image, const QPainterPath& outline)
{
    Brightness result;
    std::uint64_t sum = 0;
    std::uint64_t count = 0;
    for (int y = 0; y < image.height(); y += 7) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); x += 7) {
            if (outline.contains(QPointF(x + 0.5, y + 0.5))) {
                sum += line[x];
                ++count;
            }
        }
    }
    result.inside = count ? double(sum) / count / 255.0 : 0.0;
    result.corners = (image.pixelColor(0, 0).red() + image.pixelColor(image.width() - 1, 0).red()) / 2.0 / 255.0;
    return result;
}

double burnedShareInside(const Lumbra::Job::RasterChunk& chunk, const QPainterPath& outline)
{
    std::uint64_t burned = 0;
    std::uint64_t count = 0;
    for (int y = 0; y < chunk.height; y += 7) {
        const std::vector<std::uint8_t>& row = chunk.rows[std::size_t(y)];
        for (int x = 0; x < chunk.width; x += 7) {
            if (outline.contains(QPointF(x + 0.5, y + 0.5))) {
                burned += (row[std::size_t(x / 8)] >> (7 - x % 8)) & 1;
                ++count;
            }
        }
    }
    return count ? double(burned) / count : 0.0;
}

std::map<int, double> rasterSeconds;
std::map<int, double> rasterPeakMb;
double painterSeconds = NAN;
double chunkMb = NAN;

constexpr int kJudgedRowStep = 97;

// The plain path's rows that every chunk is judged by, made on first use.
const RasterRows& plainReference(LayoutItem* item, const Lumbra::Job::RasterChunk& chunk)
{
    static const RasterRows rows =
        testsupport::plainRows(takeRasterSnapshot(item), 1.0f, chunk, kJudgedRowStep);
    return rows;
}

bool sameAsPlainPath(const Lumbra::Job::RasterChunk& chunk, const RasterRows& reference)
{
    for (std::size_t i = 0; i < reference.size(); ++i) {
        if (chunk.rows[i * kJudgedRowStep] != reference[i])
            return false;
    }
    return true;
}

std::size_t rowBytes(const Lumbra::Job::RasterChunk& chunk)
{
    std::size_t bytes = 0;
    for (const auto& row : chunk.rows)
        bytes += row.size();
    return bytes;
}

// The peak resident memory above the level before, of one rasterization;
// the memory freed before goes back to the system first, so that reusing it
// counts too.
double rasterizingPeakMb(LayoutItem* item)
{
    malloc_trim(0);
    const long baseKb = statusKilobytes("VmRSS:");
    resetPeakMemory();
    const auto chunk = rasterizeItem(item, kRasterDpi, 1.0f);
    benchmark::DoNotOptimize(chunk->rows.data());
    return (statusKilobytes("VmHWM:") - baseKb) / 1024.0;
}

std::string chunkProblem(const Lumbra::Job::RasterChunk& chunk, const QString& error)
{
    if (!error.isEmpty())
        return error.toStdString();
    // The turned outline's box is within a few per cent of the 300 mm square.
    const double side = kBitmapMm * kRasterDpi / 25.4;
    const auto plausible = [side](int dots) { return dots > 0.95 * side && dots < 1.1 * side; };
    if (!plausible(chunk.width) || !plausible(chunk.height) || chunk.rows.size() != std::size_t(chunk.height))
        return "chunk of the wrong size";
    if (chunk.rows.front().size() != std::size_t((chunk.width + 7) / 8))
        return "row of the wrong length";
    return {};
}

void rasterizeBesidePainter(benchmark::State& state)
{
    const int threads = int(state.range(0));
    LayoutItem* item = photoItem();
    omp_set_num_threads(threads);
    rasterPeakMb[threads] = rasterizingPeakMb(item);
    std::unique_ptr<Lumbra::Job::RasterChunk> chunk;
    for (auto _ : state) {
        QString error;
        chunk = rasterizeItem(item, kRasterDpi, 1.0f, &error);
        const std::string problem = chunkProblem(*chunk, error);
        if (!problem.empty())
            return state.SkipWithError(problem.c_str());
        benchmark::DoNotOptimize(chunk->rows.data());
        state.PauseTiming();
        const bool same = sameAsPlainPath(*chunk, plainReference(item, *chunk));
        state.ResumeTiming();
        if (!same)
            return state.SkipWithError("the chunk is not the plain per-dot path's");
    }
    chunkMb = rowBytes(*chunk) / 1048576.0;
    const RasterFrame frame = rasterFrame(item, *chunk);
    const double share = burnedShareInside(*chunk, frame.outline);
    const double painterBrightness = brightnessOf(painterRendering(item->loadedImage, frame), frame.outline).inside;
    if (!(std::fabs(share - painterBrightness) < 0.05))
        return state.SkipWithError("the burned share inside the outline is not QPainter's brightness");
    state.counters["dots"] = double(chunk->width) * chunk->height;
    state.counters["burned_inside"] = share;
    state.counters["peak_mb"] = rasterPeakMb[threads];
}

void paintWithQPainter(benchmark::State& state)
{
    LayoutItem* item = photoItem();
    QString error;
    const auto chunk = rasterizeItem(item, kRasterDpi, 1.0f, &error);
    const RasterFrame frame = rasterFrame(item, *chunk);
    QImage image;
    for (auto _ : state) {
        image = painterRendering(item->loadedImage, frame);
        benchmark::DoNotOptimize(image.constBits());
    }
    const Brightness brightness = brightnessOf(image, frame.outline);
    if (image.size() != frame.dots.size() || brightness.corners != 0.0 || !(brightness.inside > 0.2 && brightness.inside < 0.8))
        return state.SkipWithError("QPainter's picture is not the bitmap inside the outline");
    state.counters["dots"] = double(image.width()) * image.height();
    state.counters["brightness_inside"] = brightness.inside;
}

// ---- Packing at scale ----

constexpr int kPartPoints = 50;
const QSizeF kBedMm(610, 520);

// Distinct star-shaped parts: a radius with three random harmonics, so each
// outline is simple and not convex, scaled to a longest side of 2 to 8 mm.
std::vector<QPolygonF> smallParts(int count)
{
    std::mt19937 engine(2024);
    std::uniform_real_distribution<double> amplitude(0.03, 0.12);
    std::uniform_real_distribution<double> phase(0.0, 2 * M_PI);
    std::uniform_real_distribution<double> size(2.0, 8.0);
    std::uniform_int_distribution<int> harmonic(2, 7);
    std::vector<QPolygonF> parts;
    for (int p = 0; p < count; ++p) {
        double a[3], f[3];
        int h[3];
        for (int k = 0; k < 3; ++k) {
            a[k] = amplitude(engine);
            f[k] = phase(engine);
            h[k] = harmonic(engine);
        }
        const double stretch = 0.5 + 0.5 * std::uniform_real_distribution<double>(0, 1)(engine);
        QPolygonF outline;
        for (int k = 0; k < kPartPoints; ++k) {
            const double angle = 2 * M_PI * k / kPartPoints;
            double radius = 1.0;
            for (int j = 0; j < 3; ++j)
                radius += a[j] * std::cos(h[j] * angle + f[j]);
            outline << QPointF(radius * std::cos(angle), stretch * radius * std::sin(angle));
        }
        const QRectF box = outline.boundingRect();
        const double scale = size(engine) / std::max(box.width(), box.height());
        for (QPointF& point : outline)
            point = (point - box.topLeft()) * scale;
        parts.push_back(outline);
    }
    return parts;
}

ClipperLib::Path clipperPath(const QPolygonF& polygon)
{
    ClipperLib::Path path;
    path.reserve(std::size_t(polygon.size()));
    polygonToIntPath(polygon.begin(), polygon.end(), path);
    return path;
}

// The outline (positively oriented, as packed parts are) grown by `growMm`.
ClipperLib::Paths grownPaths(const QPolygonF& polygon, double growMm)
{
    const ClipperLib::Path path = clipperPath(polygon);
    ClipperLib::ClipperOffset offset;
    offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths result;
    offset.Execute(result, growMm * clipperScale);
    return result;
}

double areaOf(const ClipperLib::Paths& paths)
{
    double area = 0.0;
    for (const ClipperLib::Path& path : paths)
        area += ClipperLib::Area(path);
    return std::fabs(area) / (clipperScale * clipperScale);
}

// Placed outlines that overlap another (more than 1e-6 mm²) or leave the bed,
// judged on the outlines shrunk by 1 µm.
int packingFaults(const std::vector<QPolygonF>& placed)
{
    // The whole rectangle (rectToPolygon gives the packer's three-corner form).
    const ClipperLib::Paths bed = {clipperPath(QPolygonF(QRectF(QPointF(0, 0), kBedMm)))};
    std::vector<ClipperLib::Paths> shrunk;
    std::vector<QRectF> boxes;
    int faults = 0;
    for (const QPolygonF& outline : placed) {
        shrunk.push_back(grownPaths(outline, -0.001));
        boxes.push_back(outline.boundingRect());
        ClipperLib::Clipper clipper;
        clipper.AddPaths(shrunk.back(), ClipperLib::ptSubject, true);
        clipper.AddPaths(bed, ClipperLib::ptClip, true);
        ClipperLib::Paths outside;
        clipper.Execute(ClipperLib::ctDifference, outside);
        faults += areaOf(outside) > 1e-6;
    }
    std::vector<int> order(placed.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int x, int y) { return boxes[x].left() < boxes[y].left(); });
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (std::size_t j = i + 1; j < order.size() && boxes[order[j]].left() <= boxes[order[i]].right(); ++j) {
            if (!boxes[order[i]].intersects(boxes[order[j]]))
                continue;
            ClipperLib::Clipper clipper;
            clipper.AddPaths(shrunk[order[i]], ClipperLib::ptSubject, true);
            clipper.AddPaths(shrunk[order[j]], ClipperLib::ptClip, true);
            ClipperLib::Paths common;
            clipper.Execute(ClipperLib::ctIntersection, common);
            faults += areaOf(common) > 1e-6;
        }
    }
    return faults;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

int packingMemoryLimitGb()
{
    const int fromEnvironment = qEnvironmentVariableIntValue("ENGRAVE_BENCH_PACK_MEMORY_GB");
    return fromEnvironment > 0 ? fromEnvironment : 6;
}

// One size in this process: prints "key value" lines for the parent. The
// address space is limited, so that a size that needs more memory than the
// machine can spare fails alone instead of taking the machine down.
int runPackingChild(int count)
{
    const rlim_t limit = rlim_t(packingMemoryLimitGb()) << 30;
    const rlimit addressSpace{limit, limit};
    ::setrlimit(RLIMIT_AS, &addressSpace);
    omp_set_num_threads(8);
    const std::vector<QPolygonF> outlines = smallParts(count);
    QVector<NestPart> parts;
    for (int k = 0; k < count; ++k)
        parts.append(NestPart(grownPartOutline(outlines[std::size_t(k)], 0.0), k + 1, 0.0));
    std::mt19937 engine(1);
    orderParts(parts, PartOrderLargestFirst, engine);
    const NestPart bin(rectToPolygon(QRectF(QPointF(0, 0), kBedMm)), -1, 0.0, nullptr, true);

    std::mutex timesMutex;
    std::vector<double> pairSeconds;
    std::vector<double> binSeconds;
    const NfpFunction timed = [&](const NfpTask& task) {
        const auto start = Clock::now();
        QVector<QPolygonF> result = computeNfp(task);
        const double seconds = secondsSince(start);
        const std::lock_guard<std::mutex> lock(timesMutex);
        (task.stationary.isRectangle ? binSeconds : pairSeconds).push_back(seconds);
        return result;
    };
    const long baseKb = statusKilobytes("VmRSS:");
    resetPeakMemory();
    NfpCache cache;
    const auto nfpStart = Clock::now();
    // Progress goes out as it comes, so that a size cut off by the time limit
    // still tells how far it got.
    fillNfpCache(parts, bin, cache, [&](int percent) {
        std::printf("nfp_at %d %.1f %.1f\n", percent, secondsSince(nfpStart), statusKilobytes("VmRSS:") / 1024.0);
        std::fflush(stdout);
    }, timed);
    const double nfpSeconds = secondsSince(nfpStart);
    const long nfpPeakKb = statusKilobytes("VmHWM:");
    std::size_t cachePoints = 0;
    for (const auto& [key, rings] : cache) {
        for (const QPolygonF& ring : rings)
            cachePoints += std::size_t(ring.size());
    }

    const long placeBaseKb = statusKilobytes("VmRSS:");
    resetPeakMemory();
    std::vector<double> placementTimes; // seconds from the start at each placement
    const auto placeStart = Clock::now();
    const QVector<QVector<Placement>> bins = placeInBins(parts, {}, bin, std::move(cache), [&](int) {
        placementTimes.push_back(secondsSince(placeStart));
        if (placementTimes.size() % 50 == 0) {
            std::printf("place_at %zu %.1f %.1f\n", placementTimes.size(), placementTimes.back(),
                        statusKilobytes("VmRSS:") / 1024.0);
            std::fflush(stdout);
        }
    });
    const double placeSeconds = secondsSince(placeStart);
    const long placePeakKb = statusKilobytes("VmHWM:");

    std::map<int, QPolygonF> outlineOf;
    for (const NestPart& part : parts)
        outlineOf[part.itemId] = part.outline;
    std::vector<QPolygonF> placed;
    for (const QVector<Placement>& placements : bins) {
        for (const Placement& p : placements)
            placed.push_back(rotatePolygon(outlineOf[p.itemId], -p.rotation).translated(p.position));
    }
    const double total = std::accumulate(pairSeconds.begin(), pairSeconds.end(), 0.0)
        + std::accumulate(binSeconds.begin(), binSeconds.end(), 0.0);
    const auto at = [&](double share) {
        if (placementTimes.size() < 40)
            return 0.0;
        const std::size_t k = std::size_t(share * double(placementTimes.size()));
        const std::size_t span = placementTimes.size() / 20;
        return (placementTimes[k + span - 1] - placementTimes[k]) / double(span - 1);
    };
    std::printf("nfp_s %.3f\nnfp_peak_mb %.1f\nnfp_tasks %zu\nnfp_cpu_s %.3f\nnfp_cache_mb %.1f\n"
                "nfp_median_ms %.4f\nnfp_p99_ms %.4f\nnfp_max_ms %.3f\nnfp_slowest_share %.3f\n",
                nfpSeconds, (nfpPeakKb - baseKb) / 1024.0, pairSeconds.size() + binSeconds.size(), total,
                cachePoints * sizeof(QPointF) / 1048576.0, 1000 * percentile(pairSeconds, 0.5),
                1000 * percentile(pairSeconds, 0.99), 1000 * percentile(pairSeconds, 1.0),
                [&] {
                    std::vector<double> sorted = pairSeconds;
                    std::sort(sorted.rbegin(), sorted.rend());
                    const std::size_t top = std::max<std::size_t>(1, sorted.size() / 100);
                    return std::accumulate(sorted.begin(), sorted.begin() + std::ptrdiff_t(std::min(top, sorted.size())), 0.0)
                        / std::max(total, 1e-12);
                }());
    std::printf("place_s %.3f\nplace_peak_mb %.1f\nplace_early_ms %.3f\nplace_late_ms %.3f\n", placeSeconds,
                (placePeakKb - placeBaseKb) / 1024.0, 1000 * at(0.05), 1000 * at(0.90));
    std::printf("placed %zu\nbins %d\nfaults %d\n", placed.size(), int(bins.size()), packingFaults(placed));
    return 0;
}

struct PackingFigures {
    std::map<std::string, double> values;
    std::string failure;
};

std::map<int, PackingFigures> packingFigures;

int packingLimitSeconds()
{
    const int fromEnvironment = qEnvironmentVariableIntValue("ENGRAVE_BENCH_PACK_LIMIT_S");
    return fromEnvironment > 0 ? fromEnvironment : 300;
}

// How far a child got, from its last progress line.
std::string lastProgress(const std::string& output)
{
    std::istringstream lines(output);
    std::string line;
    std::string last = "no progress reported";
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string key;
        double done = 0.0;
        double seconds = 0.0;
        double residentMb = 0.0;
        if (!(fields >> key >> done >> seconds >> residentMb))
            continue;
        char text[160];
        if (key == "nfp_at")
            std::snprintf(text, sizeof text, "no-fit polygons at %.0f%% after %.0f s, %.0f MB resident", done, seconds,
                          residentMb);
        else if (key == "place_at")
            std::snprintf(text, sizeof text, "placement at part %.0f after %.0f s, %.0f MB resident", done, seconds,
                          residentMb);
        else
            continue;
        last = text;
    }
    return last;
}

PackingFigures runPackingSize(int count)
{
    PackingFigures figures;
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--packing-child=%1").arg(count)});
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    const int limitMs = packingLimitSeconds() * 1000;
    if (!child.waitForStarted(10000)) {
        figures.failure = "the child process did not start";
        return figures;
    }
    if (!child.waitForFinished(limitMs)) {
        child.kill();
        child.waitForFinished(10000);
        figures.failure = "did not finish within " + std::to_string(limitMs / 1000) + " s: "
            + lastProgress(child.readAllStandardOutput().toStdString());
        return figures;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        figures.failure = "failed, most likely beyond the " + std::to_string(packingMemoryLimitGb())
            + " GB address-space limit (ENGRAVE_BENCH_PACK_MEMORY_GB)";
        return figures;
    }
    figures.values = enginebench::childFigures(child.readAllStandardOutput().toStdString());
    if (figures.values["faults"] != 0)
        figures.failure = "overlapping parts or parts off the bed";
    else if (figures.values["placed"] != count)
        figures.failure = "not every part was placed";
    return figures;
}

void packAtScale(benchmark::State& state)
{
    const int count = int(state.range(0));
    PackingFigures figures;
    for (auto _ : state) {
        figures = runPackingSize(count);
        if (figures.failure.empty())
            state.SetIterationTime(figures.values["nfp_s"] + figures.values["place_s"]);
    }
    packingFigures[count] = figures;
    if (!figures.failure.empty())
        return state.SkipWithError(figures.failure.c_str());
    for (const char* key : {"nfp_s", "nfp_peak_mb", "place_s", "place_peak_mb", "bins"})
        state.counters[key] = figures.values[key];
}

BENCHMARK(paintWithQPainter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(rasterizeBesidePainter)->ArgName("threads")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(packAtScale)->ArgName("parts")->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const double seconds = run.GetAdjustedRealTime() / 1000.0;
            if (run.run_name.function_name == "paintWithQPainter")
                painterSeconds = seconds;
            else if (run.run_name.function_name == "rasterizeBesidePainter")
                rasterSeconds[std::stoi(run.run_name.args.substr(run.run_name.args.find(':') + 1))] = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void printRasterTable()
{
    if (!std::isfinite(painterSeconds) && rasterSeconds.empty())
        return;
    std::printf("\nRasterizing a %.0f mm photo at %.0f dpi (%d-point outline):\n", kBitmapMm, double(kRasterDpi),
                kOutlinePoints);
    std::printf("  QPainter (clip path, smooth transformation, Grayscale8): %8.3f s\n", painterSeconds);
    for (const auto& [threads, seconds] : rasterSeconds)
        std::printf("  rasterizeItem on %d thread(s):                          %8.3f s   QPainter / ours = %.2f "
                    "(goal: %s)\n",
                    threads, seconds, painterSeconds / seconds, threads == 1 ? "at least 1" : "at least 5");
    for (const auto& [threads, peakMb] : rasterPeakMb)
        std::printf("  peak memory of rasterizing on %d thread(s): %.1f MB (the chunk's rows: %.1f MB)\n", threads,
                    peakMb, chunkMb);
}

void printPackingTable()
{
    if (packingFigures.empty())
        return;
    std::printf("\nPacking small parts of %d points (2-8 mm) on one %.0f x %.0f mm bed, 8 threads:\n", kPartPoints,
                kBedMm.width(), kBedMm.height());
    std::printf("%6s | %9s %7s %9s %9s %8s | %9s %7s %9s %9s | %s\n", "parts", "nfp (s)", "growth", "peak MB", "cache MB",
                "tasks", "place (s)", "growth", "peak MB", "late/early", "");
    const PackingFigures* previous = nullptr;
    for (const auto& [count, figures] : packingFigures) {
        if (!figures.failure.empty()) {
            std::printf("%6d | %s\n", count, figures.failure.c_str());
            previous = nullptr;
            continue;
        }
        auto v = figures.values;
        const auto growth = [&](const char* key) {
            char text[16] = "      -";
            if (previous)
                std::snprintf(text, sizeof text, "%6.2fx", v[key] / std::max(1e-9, previous->values.at(key)));
            return std::string(text);
        };
        std::printf("%6d | %9.2f %s %9.1f %9.1f %8.0f | %9.2f %s %9.1f %9.2f |\n", count, v["nfp_s"],
                    growth("nfp_s").c_str(), v["nfp_peak_mb"], v["nfp_cache_mb"], v["nfp_tasks"], v["place_s"],
                    growth("place_s").c_str(), v["place_peak_mb"],
                    v["place_late_ms"] / std::max(1e-9, v["place_early_ms"]));
        previous = &figures;
    }
    std::printf("(growth per doubling of the parts: linear 2x, quadratic 4x, cubic 8x)\n");
    std::printf("\nWhere the time goes:\n");
    for (const auto& [count, figures] : packingFigures) {
        if (!figures.failure.empty())
            continue;
        auto v = figures.values;
        std::printf("%6d parts: no-fit polygons %.0f%% of the time; %.0f tasks, one takes %.3f ms (median), %.3f ms "
                    "(99th percentile), %.1f ms at most, the slowest 1%% take %.0f%% of the work; %.1f CPU s on 8 "
                    "threads in %.2f s (efficiency %.0f%%). Placement: %.2f ms a part early, %.2f ms late.\n",
                    count, 100 * v["nfp_s"] / (v["nfp_s"] + v["place_s"]), v["nfp_tasks"], v["nfp_median_ms"],
                    v["nfp_p99_ms"], v["nfp_max_ms"], 100 * v["nfp_slowest_share"], v["nfp_cpu_s"], v["nfp_s"],
                    100 * v["nfp_cpu_s"] / std::max(1e-9, 8 * v["nfp_s"]), v["place_early_ms"], v["place_late_ms"]);
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        if (argument.rfind("--packing-child=", 0) == 0) {
            QCoreApplication application(argc, argv);
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
            return runPackingChild(std::stoi(argument.substr(16)));
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        if (argument.rfind("--road-child=", 0) == 0) {
            QApplication application(argc, argv);
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
            return enginebench::runRoadChild(std::stoi(argument.substr(13)));
        }
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    rasterScene.reset();
    printRasterTable();
    enginebench::printRoadTable();
    printPackingTable();
    return 0;
}
