// Orbiting no-fit polygon against Clipper's Minkowski difference and against
// the plain orbit that tests every vertex against every edge, on the same
// pairs (convex 16 to 256 vertices, star-shaped, orthogonal and smooth blobs
// like drawn outlines 16 to 128), with the linear-time edge merge of two
// convex outlines as the floor, timed side by side in one run. Every timed
// result is checked: non-empty, its area that of Clipper's outer path, and
// the orbit's loop the plain orbit's, bit for bit. A table of the times and
// their ratios and the size from which Clipper is faster follows the usual
// benchmark output.
#include "ConvexNoFitPolygon.h"
#include "OrbitNoFitPolygon.h"

#include "PlainOrbit.h"

#include "geometry/PolygonBasics.h"

#include "geometry/ClipperUnits.h"

#include <QtGlobal>

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace {

enum Family { Convex, Star, Orthogonal, Blob };
const char* const kFamilyNames[] = {"convex", "star", "orthogonal", "blob"};
const Family kFamilies[] = {Convex, Star, Orthogonal, Blob};

QPolygonF regularPolygon(int vertices, double radius, double turn)
{
    QPolygonF polygon;
    for (int k = 0; k < vertices; ++k) {
        const double angle = turn + 2 * M_PI * k / vertices;
        polygon << QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return polygon;
}

QPolygonF scaledY(QPolygonF polygon, double factor)
{
    for (QPointF& p : polygon)
        p.setY(p.y() * factor);
    return polygon;
}

QPolygonF starPolygon(int vertices, double outer, double inner, double turn)
{
    QPolygonF polygon;
    for (int k = 0; k < vertices; ++k) {
        const double angle = turn + 2 * M_PI * k / vertices;
        const double radius = k % 2 == 0 ? outer : inner;
        polygon << QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return polygon;
}

// A comb of vertices / 4 teeth standing on a base, counter-clockwise.
QPolygonF combPolygon(int vertices, double toothWidth, double gapWidth, double height)
{
    const int teeth = vertices / 4;
    const double base = height / 3;
    const double width = teeth * toothWidth + (teeth - 1) * gapWidth;
    QPolygonF polygon;
    polygon << QPointF(0, 0) << QPointF(width, 0);
    for (int i = teeth - 1; i >= 0; --i) {
        const double left = i * (toothWidth + gapWidth);
        polygon << QPointF(left + toothWidth, height) << QPointF(left, height);
        if (i > 0)
            polygon << QPointF(left, base) << QPointF(left - gapWidth, base);
    }
    return polygon;
}

// A smooth closed outline whose radius wobbles with two harmonics, as drawn
// outlines do: nearly parallel edges everywhere, few exact ties.
QPolygonF blobPolygon(int vertices, double radius, double turn)
{
    QPolygonF polygon;
    for (int k = 0; k < vertices; ++k) {
        const double angle = 2 * M_PI * k / vertices;
        const double r = radius * (1 + 0.1 * std::cos(3 * angle + turn) + 0.06 * std::cos(5 * angle + 2 * turn));
        polygon << QPointF(r * std::cos(angle), r * std::sin(angle));
    }
    return polygon;
}

QPolygonF halfTurned(QPolygonF polygon)
{
    for (QPointF& p : polygon)
        p = QPointF(-p.x(), -p.y());
    return polygon;
}

struct PolygonPair {
    QPolygonF a;
    QPolygonF b;
};

PolygonPair makePair(Family family, int vertices)
{
    switch (family) {
    case Convex:
        // Flattened, so the sides at the orbit's start differ in length.
        return {scaledY(regularPolygon(vertices, 50, 0.1), 0.7), regularPolygon(vertices, 30, 0.37)};
    case Star:
        return {starPolygon(vertices, 50, 25, 0.1), starPolygon(vertices, 30, 18, 0.37)};
    case Orthogonal:
        // b's teeth point down, so they mesh with a's whenever b is above.
        return {combPolygon(vertices, 10, 10, 40), halfTurned(combPolygon(vertices, 6, 14, 30))};
    case Blob:
        return {blobPolygon(vertices, 10, 0.4), blobPolygon(vertices, 7, 1.9)};
    }
    return {};
}

ClipperLib::Path toClipperUnits(const QPolygonF& polygon)
{
    ClipperLib::Path path;
    path.reserve(polygon.size());
    polygonToIntPath(polygon.begin(), polygon.end(), path);
    return path;
}

void silence(QtMsgType, const QMessageLogContext&, const QString&) {}

// The area of the outer path of Clipper's Minkowski region of the pair, in
// square millimetres: what every method's loop must enclose.
double clipperOuterArea(const PolygonPair& pair)
{
    ClipperLib::Paths region;
    ClipperLib::MinkowskiDiff(toClipperUnits(pair.b), toClipperUnits(pair.a), region);
    double outer = 0;
    for (const ClipperLib::Path& path : region)
        outer = std::max(outer, std::fabs(ClipperLib::Area(path)));
    return outer / (clipperScale * clipperScale);
}

// Flags the run as an error unless the loop is there with the expected area.
bool checkLoop(benchmark::State& state, const QVector<QPolygonF>& loops, double expectedArea)
{
    if (loops.isEmpty() || loops.first().size() < 3) {
        state.SkipWithError("no loop");
        return false;
    }
    const double area = std::fabs(signedArea(loops.first()));
    if (std::fabs(area - expectedArea) > 1e-4 * expectedArea) {
        state.SkipWithError("loop area differs from Clipper's outer path");
        return false;
    }
    return true;
}

bool sameBits(const QVector<QPolygonF>& x, const QVector<QPolygonF>& y)
{
    return x.size() == y.size()
        && std::equal(x.begin(), x.end(), y.begin(), [](const QPolygonF& p, const QPolygonF& q) {
               return p.size() == q.size() && std::memcmp(p.constData(), q.constData(), sizeof(QPointF) * p.size()) == 0;
           });
}

void orbitBenchmark(benchmark::State& state)
{
    const PolygonPair pair = makePair(static_cast<Family>(state.range(0)), static_cast<int>(state.range(1)));
    const double expected = clipperOuterArea(pair);
    const QVector<QPolygonF> plain = plainorbit::orbitNoFitPolygon(pair.a, pair.b, false);
    qsizetype loopPoints = 0;
    for (auto _ : state) {
        NfpPolygon a{pair.a};
        NfpPolygon b{pair.b};
        const QVector<QPolygonF> nfp = orbitNoFitPolygon(a, b, false);
        if (!checkLoop(state, nfp, expected))
            return;
        if (!sameBits(nfp, plain)) {
            state.SkipWithError("loop differs from the plain orbit's");
            return;
        }
        loopPoints = nfp.first().size();
        benchmark::DoNotOptimize(nfp);
    }
    state.counters["loop_points"] = static_cast<double>(loopPoints);
}

void plainOrbitBenchmark(benchmark::State& state)
{
    const PolygonPair pair = makePair(static_cast<Family>(state.range(0)), static_cast<int>(state.range(1)));
    const double expected = clipperOuterArea(pair);
    for (auto _ : state) {
        const QVector<QPolygonF> nfp = plainorbit::orbitNoFitPolygon(pair.a, pair.b, false);
        if (!checkLoop(state, nfp, expected))
            return;
        benchmark::DoNotOptimize(nfp);
    }
}

void edgeMergeBenchmark(benchmark::State& state)
{
    const PolygonPair pair = makePair(Convex, static_cast<int>(state.range(1)));
    const double expected = clipperOuterArea(pair);
    for (auto _ : state) {
        const std::optional<QPolygonF> loop = convexOuterNfp(pair.a, pair.b);
        if (!checkLoop(state, loop ? QVector<QPolygonF>{*loop} : QVector<QPolygonF>(), expected))
            return;
        benchmark::DoNotOptimize(loop);
    }
}

void clipperBenchmark(benchmark::State& state)
{
    const PolygonPair pair = makePair(static_cast<Family>(state.range(0)), static_cast<int>(state.range(1)));
    const double expected = clipperOuterArea(pair);
    std::size_t paths = 0;
    for (auto _ : state) {
        // The conversion belongs to the comparison: the orbit works on the
        // outlines as they are.
        const ClipperLib::Path a = toClipperUnits(pair.a);
        const ClipperLib::Path b = toClipperUnits(pair.b);
        ClipperLib::Paths region;
        ClipperLib::MinkowskiDiff(b, a, region);
        paths = region.size();
        double outer = 0;
        for (const ClipperLib::Path& path : region)
            outer = std::max(outer, std::fabs(ClipperLib::Area(path)));
        if (paths == 0 || outer / (clipperScale * clipperScale) != expected) {
            state.SkipWithError("no Minkowski region");
            return;
        }
        benchmark::DoNotOptimize(region);
    }
    state.counters["paths"] = static_cast<double>(paths);
}

void pairArguments(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"family", "vertices"});
    for (int family : kFamilies) {
        // Concave pairs trace far longer loops; at 256 vertices one plain
        // orbit takes minutes.
        for (int vertices : {16, 32, 64, 128, 256}) {
            if (family == Convex || vertices <= 128)
                benchmark->Args({family, vertices});
        }
    }
    benchmark->Unit(benchmark::kMicrosecond);
}

void convexArguments(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"family", "vertices"});
    for (int vertices : {16, 32, 64, 128, 256})
        benchmark->Args({Convex, vertices});
    benchmark->Unit(benchmark::kMicrosecond);
}

BENCHMARK(orbitBenchmark)->Apply(pairArguments);
BENCHMARK(plainOrbitBenchmark)->Apply(pairArguments);
BENCHMARK(clipperBenchmark)->Apply(pairArguments);
BENCHMARK(edgeMergeBenchmark)->Apply(convexArguments);

// Console output as usual, then one line per pair with both times.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            int family = 0;
            int vertices = 0;
            char kind[32] = {};
            if (std::sscanf(run.benchmark_name().c_str(), "%31[^/]/family:%d/vertices:%d", kind, &family,
                            &vertices)
                != 3)
                continue;
            const std::string name(kind);
            auto& table = name == "orbitBenchmark"   ? m_orbit
                : name == "plainOrbitBenchmark"    ? m_plain
                : name == "clipperBenchmark"       ? m_clipper
                                                   : m_merge;
            table[{family, vertices}] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-12s %9s %12s %12s %8s %14s %8s %16s\n", "family", "vertices", "orbit (us)", "plain (us)",
                    "speed-up", "clipper (us)", "ratio", "edge merge (us)");
        std::map<int, int> crossover;
        for (const auto& [pair, orbit] : m_orbit) {
            const auto clipper = m_clipper.find(pair);
            const auto plain = m_plain.find(pair);
            if (clipper == m_clipper.end() || plain == m_plain.end())
                continue;
            const auto merge = m_merge.find(pair);
            std::printf("%-12s %9d %12.1f %12.1f %8.2f %14.1f %8.2f", kFamilyNames[pair.first], pair.second, orbit,
                        plain->second, plain->second / orbit, clipper->second, orbit / clipper->second);
            if (merge != m_merge.end())
                std::printf(" %16.2f", merge->second);
            std::printf("\n");
            if (orbit > clipper->second && crossover.find(pair.first) == crossover.end())
                crossover[pair.first] = pair.second;
        }
        for (int family : kFamilies) {
            const auto found = crossover.find(family);
            if (found == crossover.end())
                std::printf("%s: the orbit is faster than Clipper at every size\n", kFamilyNames[family]);
            else
                std::printf("%s: Clipper is faster from %d vertices on\n", kFamilyNames[family], found->second);
        }
    }

private:
    std::map<std::pair<int, int>, double> m_orbit;
    std::map<std::pair<int, int>, double> m_plain;
    std::map<std::pair<int, int>, double> m_clipper;
    std::map<std::pair<int, int>, double> m_merge;
};

} // namespace

int main(int argc, char** argv)
{
    // The orbit reports failures on the debug stream; a benchmark run has no
    // use for them.
    qInstallMessageHandler(silence);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
