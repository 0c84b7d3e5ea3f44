// Packing of the public nesting instances (../shared/bench-data/nesting, read
// in place): our packer on 1 and 8 threads (no-fit polygons and placement
// timed apart; the placement must give the same bins on both) beside libnest2d (Clipper backend,
// NLopt optimiser) on the same parts and the same bed, in one run. Strip
// instances are read as millimetres on a bed as tall as the strip and as
// wide as all parts side by side; bin instances on a 1000 x 1000 bed. MinDist
// 0, no rotation. Our parts are built as the plug-in builds them (simplified
// at level 3, then made to hold the drawn outline); the same run on the
// simplified outlines left as they are shows what that costs in
// utilisation. Every result is judged by the drawn outlines (the instance's
// own polygons where they were put) for overlaps and parts outside their
// bed; a packing of ours or libnest2d's with either, or that places nothing,
// is reported as an error. A table of all figures follows.
//
// The data folder is taken from the environment variable NESTING_DATA, else
// the path built in.
#include "BinPlacement.h"
#include "NestPart.h"
#include "NfpCache.h"
#include "PartOrder.h"

#include "DrawnPackingJudge.h"

#include "geometry/PolygonBasics.h"
#include "geometry/PolygonSimplification.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <iostream> // libnest2d's headers print without including it

#define LIBNEST2D_GEOMETRIES_clipper
#define LIBNEST2D_OPTIMIZER_nlopt
#define LIBNEST2D_THREADING_std
#include <libnest2d/libnest2d.hpp>

#include <benchmark/benchmark.h>
#include <omp.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// One nesting problem, filled by readStrip or readBins and then handed unchanged to both packers,
// so packOurs and packLibnest2d start from the same outlines and the same bed.
struct Instance {
    std::string name;
    std::vector<QPolygonF> parts; // counter-clockwise, millimetres
    QSizeF bed;
    // Decides how usedArea charges the result: a strip for the length it takes up, a bin instance
    // for whole beds.
    bool strip = false;
    // Stays 0 for strips, where printTable shows a dash instead.
    int optimumBins = 0; // bin instances only
};

// An empty variable counts as unset, so the built-in path applies then too.
QString dataFolder()
{
    const QByteArray fromEnvironment = qgetenv("NESTING_DATA");
    return fromEnvironment.isEmpty() ? QStringLiteral(NESTING_DATA_DIR) : QString::fromLocal8Bit(fromEnvironment);
}

// Brings a ring to the form both readers store: no repeated closing point and a signed area that
// is not negative. toNestItem relies on this direction, because it walks the points backwards to
// get a clockwise contour.
QPolygonF counterClockwise(QPolygonF ring)
{
    // first() and last() need a point, so emptiness is tested before the ends are compared.
    if (!ring.isEmpty() && ring.first() == ring.last())
        ring.removeLast();
    if (signedArea(ring) < 0)
        std::reverse(ring.begin(), ring.end());
    return ring;
}

// Builds one instance from a JSON file whose "items" each hold an outline and a demand. The bed's
// width is summed up while the parts are collected, so it is set only after the loop.
Instance readStrip(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    Instance instance;
    instance.name = QFileInfo(path).baseName().toStdString();
    instance.strip = true;
    double width = 0;
    for (const QJsonValue& value : root.value("items").toArray()) {
        const QJsonObject item = value.toObject();
        QPolygonF ring;
        for (const QJsonValue& point : item.value("shape").toObject().value("data").toArray())
            ring << QPointF(point.toArray()[0].toDouble(), point.toArray()[1].toDouble());
        ring = counterClockwise(ring);
        // Each demanded copy becomes a part of its own and widens the bed: an item 20 mm wide with
        // a demand of 3 adds three parts and 60 mm. A missing demand counts as 1.
        for (int k = 0; k < item.value("demand").toInt(1); ++k) {
            instance.parts.push_back(ring);
            width += ring.boundingRect().width();
        }
    }
    instance.bed = QSizeF(width, root.value("strip_height").toDouble());
    return instance;
}

// Reads a whitespace-separated text whose values have meaning only by their order: the number of
// bins, a piece count per bin, a width and a height, then for each piece its vertex count and
// coordinates. Skipping or adding one read shifts all that follow.
Instance readBins(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly | QIODevice::Text);
    QTextStream in(&file);
    Instance instance;
    instance.name = QFileInfo(path).baseName().toStdString();
    int bins = 0;
    in >> bins;
    instance.optimumBins = bins;
    int pieces = 0;
    // Only the total matters, not which bin a piece came from: counts of 3 and 4 give 7 pieces to
    // read below.
    for (int b = 0; b < bins; ++b) {
        int count = 0;
        in >> count;
        pieces += count;
    }
    // Read to move the stream on to the pieces; the bed itself is fixed at 1000 x 1000.
    double width = 0;
    double height = 0;
    in >> width >> height;
    instance.bed = QSizeF(1000, 1000);
    for (int k = 0; k < pieces; ++k) {
        int vertices = 0;
        in >> vertices;
        QPolygonF ring;
        for (int v = 0; v < vertices; ++v) {
            double x = 0;
            double y = 0;
            in >> x >> y;
            ring << QPointF(x, y);
        }
        // Pieces are given where they were cut; the packer starts each at
        // the origin like an item in its own frame.
        ring = counterClockwise(ring);
        // topLeft() holds the smallest x and y, so a piece whose box starts at (120, 40) moves by
        // (-120, -40) and its box then starts at (0, 0).
        instance.parts.push_back(ring.translated(-ring.boundingRect().topLeft()));
    }
    return instance;
}

// Sorting by name keeps the order of benchmarks and table rows the same from run to run, strips
// before bins. A folder that is missing or has no matching files adds nothing, and main stops if
// both come out empty.
std::vector<Instance> readInstances()
{
    std::vector<Instance> instances;
    const QDir folder(dataFolder());
    for (const QString& name : QDir(folder.filePath("strip")).entryList({"*.json"}, QDir::Files, QDir::Name))
        instances.push_back(readStrip(folder.filePath("strip/" + name)));
    for (const QString& name : QDir(folder.filePath("bins")).entryList({"*.txt"}, QDir::Files, QDir::Name))
        instances.push_back(readBins(folder.filePath("bins/" + name)));
    return instances;
}

// One packer's outcome on an instance.
struct Outcome {
    int placed = 0;
    int bins = 0;
    double utilisation = 0; // part area over used area
    double nfpSeconds1 = 0;
    double nfpSeconds8 = 0;
    double placementSeconds1 = 0;
    double placementSeconds8 = 0;
    double totalSeconds = 0;
    int overlaps = 0;
    bool sameOnBothThreadCounts = true;
};

// Placed drawn outlines (in millimetres, per bin) that overlap, or leave the
// bed, by more than the judge's reach.
int countOverlaps(const std::map<int, std::vector<QPolygonF>>& byBin, QSizeF bed)
{
    std::vector<drawnjudge::DrawnItem> items;
    for (const auto& [bin, outlines] : byBin) {
        for (const QPolygonF& outline : outlines)
            items.push_back({"part " + std::to_string(items.size()), bin, {outline}});
    }
    const QVector<QPolygonF> area{QPolygonF(QRectF(QPointF(0, 0), bed))};
    return int(drawnjudge::packingProblems(items, area).size());
}

// The denominator of the utilisation. On a 1000 x 1000 bed, three bins cost 3,000,000 square
// millimetres however full the last one is; a strip 500 high with its rightmost part ending at
// 1200 costs 600,000.
double usedArea(const std::map<int, std::vector<QPolygonF>>& byBin, const Instance& instance)
{
    if (!instance.strip)
        return double(byBin.size()) * instance.bed.width() * instance.bed.height();
    double right = 0;
    for (const auto& [bin, outlines] : byBin) {
        for (const QPolygonF& outline : outlines)
            right = std::max(right, outline.boundingRect().right());
    }
    return right * instance.bed.height();
}

// Derives the figures from the placed outlines alone, so both packers are measured by the same
// yardstick. The outlines must be in millimetres with the bed's corner at the origin, and the map
// must hold only bins that received a part, since its size is the bin count.
void summarise(Outcome& outcome, const std::map<int, std::vector<QPolygonF>>& byBin, const Instance& instance)
{
    double partArea = 0;
    for (const auto& [bin, outlines] : byBin) {
        outcome.placed += int(outlines.size());
        for (const QPolygonF& outline : outlines)
            partArea += std::fabs(signedArea(outline));
    }
    outcome.bins = int(byBin.size());
    const double used = usedArea(byBin, instance);
    // Nothing placed means no used area; the test keeps 0 / 0 out of the table.
    outcome.utilisation = used > 0 ? partArea / used : 0;
    outcome.overlaps = countOverlaps(byBin, instance.bed);
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The parts as the packer builds them: simplified at level 3 as the core's
// outline does, then made to hold the drawn outline (safe) or left as they
// are (the packer before it made them safe), grown by a MinDist of 0.
QVector<NestPart> partsOf(const Instance& instance, bool safe)
{
    QVector<NestPart> parts;
    for (size_t k = 0; k < instance.parts.size(); ++k) {
        const QPolygonF& drawn = instance.parts[k];
        const QPolygonF simplified = simplifyPolygon(drawn, 3);
        parts.append(NestPart(safe ? safePartOutline(simplified, {drawn}, 0.0) : grownPartOutline(simplified, 0.0),
                              int(k) + 1, 0.0));
    }
    std::mt19937 engine(1);
    orderParts(parts, PartOrderLargestFirst, engine);
    return parts;
}

NestPart bedBin(const Instance& instance)
{
    return NestPart(rectToPolygon(QRectF(QPointF(0, 0), instance.bed)), -1, 0.0, nullptr, true);
}

// The drawn outlines where the placement put them, bin by bin.
std::map<int, std::vector<QPolygonF>> drawnByBin(const Instance& instance, const QVector<QVector<Placement>>& bins)
{
    std::map<int, std::vector<QPolygonF>> byBin;
    for (int b = 0; b < bins.size(); ++b) {
        for (const Placement& p : bins[b]) {
            const QPolygonF& drawn = instance.parts[size_t(p.itemId - 1)];
            byBin[b].push_back(rotatePolygon(drawn, -p.rotation).translated(p.position));
        }
    }
    return byBin;
}

Outcome packOurs(const Instance& instance)
{
    const QVector<NestPart> parts = partsOf(instance, true);
    const NestPart bin = bedBin(instance);

    Outcome outcome;
    NfpCache cache;
    for (int threads : {1, 8}) {
        cache.clear();
        omp_set_num_threads(threads);
        const auto start = std::chrono::steady_clock::now();
        fillNfpCache(parts, bin, cache);
        (threads == 1 ? outcome.nfpSeconds1 : outcome.nfpSeconds8) = secondsSince(start);
    }
    // The one-thread run works on a copy, whose polygons stay shared with
    // the cache the eight-thread run then uses up as the plug-in does.
    omp_set_num_threads(1);
    auto start = std::chrono::steady_clock::now();
    const QVector<QVector<Placement>> onOne = placeInBins(parts, {}, bin, cache);
    outcome.placementSeconds1 = secondsSince(start);
    omp_set_num_threads(8);
    start = std::chrono::steady_clock::now();
    const QVector<QVector<Placement>> bins = placeInBins(parts, {}, bin, std::move(cache));
    outcome.placementSeconds8 = secondsSince(start);
    outcome.totalSeconds = outcome.nfpSeconds8 + outcome.placementSeconds8;
    outcome.sameOnBothThreadCounts = onOne == bins;
    summarise(outcome, drawnByBin(instance, bins), instance);
    return outcome;
}

// The same run on the simplified outlines as they are, untimed: what the
// safe outlines cost in utilisation, and how many drawn outlines overlap
// without them.
Outcome packUnguarded(const Instance& instance)
{
    const QVector<NestPart> parts = partsOf(instance, false);
    const NestPart bin = bedBin(instance);
    NfpCache cache;
    fillNfpCache(parts, bin, cache);
    Outcome outcome;
    summarise(outcome, drawnByBin(instance, placeInBins(parts, {}, bin, std::move(cache))), instance);
    return outcome;
}

// libnest2d works on clockwise, closed integer contours. Its own scale of
// 10^6 units per millimetre overflows 64-bit cross products on beds of
// metres, so micrometres are used.
constexpr double kNestUnits = 1000.0;

// Walks the outline from its last point to its first, which turns counter-clockwise into
// clockwise, and repeats the first point to close it. A coordinate of 12.3456 mm becomes 12346
// units. The outline must not be empty, since front() is read.
libnest2d::Item toNestItem(const QPolygonF& outline)
{
    ClipperLib::Path path;
    for (int k = outline.size() - 1; k >= 0; --k)
        path.emplace_back(ClipperLib::cInt(std::llround(outline[k].x() * kNestUnits)),
                          ClipperLib::cInt(std::llround(outline[k].y() * kNestUnits)));
    path.push_back(path.front());
    return libnest2d::Item(path);
}

// Undoes the scale and the closing point of toNestItem. The points stay clockwise, which summarise
// tolerates because it takes absolute areas.
QPolygonF fromNestShape(const ClipperLib::Polygon& shape)
{
    QPolygonF polygon;
    for (const ClipperLib::IntPoint& p : shape.Contour)
        polygon << QPointF(double(p.X) / kNestUnits, double(p.Y) / kNestUnits);
    if (polygon.size() > 1 && polygon.first() == polygon.last())
        polygon.removeLast();
    return polygon;
}

Outcome packLibnest2d(const Instance& instance)
{
    std::vector<libnest2d::Item> items;
    for (const QPolygonF& outline : instance.parts)
        items.push_back(toNestItem(outline));
    // The box is given by its size and centre. Placing the centre at half the size puts the
    // minimum corner at the origin: a 1000 mm side is 1,000,000 units with its centre at 500,000.
    const libnest2d::Box bed(libnest2d::Coord(std::llround(instance.bed.width() * kNestUnits)),
                             libnest2d::Coord(std::llround(instance.bed.height() * kNestUnits)),
                             {libnest2d::Coord(std::llround(instance.bed.width() * kNestUnits / 2)),
                              libnest2d::Coord(std::llround(instance.bed.height() * kNestUnits / 2))});
    libnest2d::NestConfig<libnest2d::NfpPlacer, libnest2d::FirstFitSelection> config;
    // A single allowed rotation of 0 keeps the parts as they are, matching the conditions of
    // packOurs.
    config.placer_config.rotations = {0.0};
    config.placer_config.alignment = libnest2d::NfpPlacer::Config::Alignment::BOTTOM_LEFT;
    config.placer_config.starting_point = libnest2d::NfpPlacer::Config::Alignment::BOTTOM_LEFT;

    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    // The results are written back into the items, so they are read from there afterwards. The 0
    // is the distance between parts.
    libnest2d::nest(items, bed, 0, config);
    outcome.totalSeconds = secondsSince(start);

    std::map<int, std::vector<QPolygonF>> byBin;
    for (const libnest2d::Item& item : items) {
        // A negative id marks an item that was put in no bin; it is left out and lowers the placed
        // count.
        if (item.binId() < 0)
            continue;
        // The box's minimum corner is the bed's origin.
        byBin[item.binId()].push_back(fromNestShape(item.transformedShape())
                                          .translated(-double(bed.minCorner().X) / kNestUnits,
                                                      -double(bed.minCorner().Y) / kNestUnits));
    }
    summarise(outcome, byBin, instance);
    return outcome;
}

std::map<std::string, Outcome> ours;
std::map<std::string, Outcome> unguarded;
std::map<std::string, Outcome> theirs;

void report(benchmark::State& state, const Outcome& outcome, const Instance& instance)
{
    if (!outcome.sameOnBothThreadCounts)
        state.SkipWithError("the placement differs between 1 and 8 threads");
    else if (outcome.overlaps > 0)
        state.SkipWithError("overlapping parts or parts outside the bed");
    else if (outcome.placed == 0)
        state.SkipWithError("nothing placed");
    state.counters["parts"] = double(instance.parts.size());
    state.counters["placed"] = outcome.placed;
    state.counters["bins"] = outcome.bins;
    state.counters["utilisation"] = outcome.utilisation;
    state.counters["overlaps"] = outcome.overlaps;
}

void registerInstance(const Instance& instance)
{
    benchmark::RegisterBenchmark(("ours/" + instance.name).c_str(), [instance](benchmark::State& state) {
        Outcome outcome;
        for (auto _ : state)
            outcome = packOurs(instance);
        ours[instance.name] = outcome;
        unguarded[instance.name] = packUnguarded(instance);
        state.counters["nfp_s_1thread"] = outcome.nfpSeconds1;
        state.counters["nfp_s_8threads"] = outcome.nfpSeconds8;
        state.counters["placement_s_1thread"] = outcome.placementSeconds1;
        state.counters["placement_s_8threads"] = outcome.placementSeconds8;
        report(state, outcome, instance);
    })->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("libnest2d/" + instance.name).c_str(), [instance](benchmark::State& state) {
        Outcome outcome;
        for (auto _ : state)
            outcome = packLibnest2d(instance);
        theirs[instance.name] = outcome;
        report(state, outcome, instance);
    })->Iterations(1)->Unit(benchmark::kMillisecond);
}

void printTable(const std::vector<Instance>& instances)
{
    std::printf("\n%-12s %5s | %-28s | %10s %10s %8s | %10s %10s %8s | %-20s | %-22s %8s | %7s\n", "instance",
                "parts", "ours: placed bins util ovl", "nfp 1t (s)", "nfp 8t (s)", "speedup", "place 1t", "place 8t",
                "speedup", "unguarded: util ovl", "libnest2d: placed bins util ovl", "time (s)", "opt bins");
    const auto ratio = [](double one, double eight) { return eight > 0 ? one / eight : 0.0; };
    for (const Instance& instance : instances) {
        const auto o = ours.find(instance.name);
        const auto u = unguarded.find(instance.name);
        const auto t = theirs.find(instance.name);
        if (o == ours.end() || u == unguarded.end() || t == theirs.end())
            continue;
        const Outcome& a = o->second;
        const Outcome& g = u->second;
        const Outcome& b = t->second;
        std::printf("%-12s %5zu | %6d %4d %6.1f%% %4d       | %10.3f %10.3f %7.1fx | %10.3f %10.3f %7.1fx | "
                    "%9.1f%% %4d       | %6d %4d %6.1f%% %4d %10.3f | %7s\n",
                    instance.name.c_str(), instance.parts.size(), a.placed, a.bins, 100 * a.utilisation,
                    a.overlaps, a.nfpSeconds1, a.nfpSeconds8, ratio(a.nfpSeconds1, a.nfpSeconds8),
                    a.placementSeconds1, a.placementSeconds8, ratio(a.placementSeconds1, a.placementSeconds8),
                    100 * g.utilisation, g.overlaps, b.placed, b.bins, 100 * b.utilisation, b.overlaps,
                    b.totalSeconds, instance.strip ? "-" : std::to_string(instance.optimumBins).c_str());
    }
}

void silence(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

int main(int argc, char** argv)
{
    // Drops Qt's messages, which would otherwise mix with the benchmark output.
    qInstallMessageHandler(silence);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::vector<Instance> instances = readInstances();
    if (instances.empty()) {
        std::fprintf(stderr, "No instances in %s\n", qPrintable(dataFolder()));
        return 1;
    }
    // Registration has to come before the run, and the table after it, because the run fills the
    // two result maps.
    for (const Instance& instance : instances)
        registerInstance(instance);
    benchmark::RunSpecifiedBenchmarks();
    printTable(instances);
    benchmark::Shutdown();
    return 0;
}
