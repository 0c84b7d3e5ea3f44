// Cost of clustering many layout items of 100 vertices each:
// - sparse: circles far apart, no two bounding rectangles meet;
// - dense: thin diagonal bands whose bounding rectangles overlap about six
//   neighbours each while the bands stay 2 mm apart, so every such pair needs
//   the exact outline tests and nothing merges;
// - merging: overlapping circles that end in one cluster.
// Prints how much 1 000 items cost against 200 for each family; growth with
// the square of the item count gives 25.
#include "MedianReporter.h"
#include "TestScene.h"
#include "items/LayoutItem.h"
#include "scene/ItemClustering.h"
#include "scene/PrintViewScene.h"

#include <QApplication>
#include <QPen>
#include <QtMath>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kSmallCount = 200;
constexpr int kLargeCount = 1000;
constexpr int kVertices = 100;
constexpr int kPerRow = 50;
constexpr double kSquareGrowth = 25.0;
// Away from the bed's top edge: for stroked thin bands of many collinear
// points that lie near y = 0, QPainterPath::intersects reports overlaps that
// are not there.
const QPointF kOriginMm(20.0, 20.0);

QPolygonF circleMm(double radius)
{
    QPolygonF points;
    for (int k = 0; k < kVertices; ++k) {
        const double angle = 2.0 * M_PI * k / kVertices;
        points << QPointF(radius * (1.0 + std::cos(angle)), radius * (1.0 + std::sin(angle)));
    }
    return points;
}

// A band 0.3 mm thick from (0, 0) to (10, 10): half the vertices along one
// side, half back along the other.
QPolygonF diagonalBandMm()
{
    QPolygonF points;
    const int half = kVertices / 2;
    for (int k = 0; k < half; ++k) {
        const double t = 10.0 * k / (half - 1);
        points << QPointF(t + 0.3, t);
    }
    for (int k = half - 1; k >= 0; --k) {
        const double t = 10.0 * k / (half - 1);
        points << QPointF(t, t + 0.3);
    }
    return points;
}

struct Family {
    QPolygonF outline;
    double stepXMm;
    double stepYMm;
    bool oneCluster; // all items end in one cluster; otherwise every item in its own
};

Family sparseFamily() { return {circleMm(4.0), 10.0, 10.0, false}; }
Family denseFamily() { return {diagonalBandMm(), 3.0, 12.0, false}; }
Family mergingFamily() { return {circleMm(5.0), 8.0, 8.0, true}; }

// A leaf of job 0 with a 1 mm cosmetic pen, as the item factory makes it.
LayoutItem* placeItem(testsupport::TestScene& fixture, const QPolygonF& outline, QPointF position)
{
    QPainterPath path;
    path.addPolygon(outline);
    path.closeSubpath();
    auto* item = new LayoutItem(path, &fixture.settingsHub);
    item->recordUndo = false;
    QPen pen(Qt::black);
    pen.setCosmetic(true);
    pen.setWidth(1);
    item->setPen(pen);
    item->id = fixture.scene.assignItemId(-1);
    item->setPos(position);
    item->shape.position = position;
    item->recordUndo = true;
    fixture.scene.addItem(item);
    return item;
}

void clusterFamily(benchmark::State& state, Family (*makeFamily)())
{
    const int count = int(state.range(0));
    const Family family = makeFamily();
    testsupport::TestScene fixture;
    QList<LayoutItem*> items;
    for (int i = 0; i < count; ++i)
        items.append(placeItem(fixture, family.outline,
                               kOriginMm + QPointF(i % kPerRow * family.stepXMm, i / kPerRow * family.stepYMm)));
    QCoreApplication::processEvents();

    const int expectedClusters = family.oneCluster ? 1 : count;
    for (auto _ : state) {
        // Leaves only: clustering changes nothing, so every round sees the
        // same layout.
        const QList<ItemCluster> clusters = fixture.scene.clusterItems(items);
        if (clusters.size() != expectedClusters) {
            state.SkipWithError("unexpected number of clusters");
            break;
        }
        benchmark::DoNotOptimize(clusters);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK_CAPTURE(clusterFamily, sparse, sparseFamily)
    ->Arg(kSmallCount)->Arg(kLargeCount)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(clusterFamily, dense, denseFamily)
    ->Arg(kSmallCount)->Arg(kLargeCount)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(clusterFamily, merging, mergingFamily)
    ->Arg(kSmallCount)->Arg(kLargeCount)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const auto& entry : reporter.medians) {
        const double small = reporter.median(entry.first, kSmallCount);
        const double large = reporter.median(entry.first, kLargeCount);
        if (small <= 0.0 || large <= 0.0)
            continue;
        std::printf("%s: %d items cost %.2f times %d items (square growth gives %.0f)\n", entry.first.c_str(),
                    kLargeCount, large / small, kSmallCount, kSquareGrowth);
    }
    return 0;
}
