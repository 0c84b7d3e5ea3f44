// Cost of putting many items of distinct colours and ids into one job and
// moving them all to another job: every step registers or releases property
// uses in the settings hub. Prints how much the 10 000-item case costs
// against the 1 000-item case; linear growth gives about 10.
#include "MedianReporter.h"
#include "TestScene.h"
#include "items/LayoutItem.h"
#include "scene/PrintJob.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kSmallCount = 1000;
constexpr int kLargeCount = 10000;
constexpr double kRatioLimit = 12.0;

QColor distinctColor(int index)
{
    return QColor::fromRgb(QRgb(0xff000000u | unsigned(index + 1) * 37u));
}

void addAndMoveItems(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<testsupport::TestScene>();
        const int target = fixture->scene.createJob(1, 0, -1)->id;
        std::vector<LayoutItem*> items;
        items.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i)
            items.push_back(fixture->makeItem(QRectF(i % 600, i % 500, 5, 5), distinctColor(i)));
        state.ResumeTiming();

        for (LayoutItem* item : items)
            fixture->scene.addItem(item);
        // The host's event loop runs between two user operations; among
        // other things it lets the scene polish the items it was given.
        QCoreApplication::processEvents();
        for (LayoutItem* item : items)
            fixture->scene.moveItemToJob(item, target);

        state.PauseTiming();
        if (fixture->scene.jobs.at(target)->items.size() != count)
            state.SkipWithError("items missing from the target job");
        QCoreApplication::processEvents();
        fixture.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(addAndMoveItems)
    ->Arg(kSmallCount)
    ->Arg(kLargeCount)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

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

    const double smallTime = reporter.median("addAndMoveItems", kSmallCount);
    const double largeTime = reporter.median("addAndMoveItems", kLargeCount);
    if (smallTime <= 0.0 || largeTime <= 0.0)
        return 0;
    const double ratio = largeTime / smallTime;
    std::printf("%d items cost %.2f times %d items (limit about %.0f)\n", kLargeCount, ratio, kSmallCount, kRatioLimit);
    return 0;
}
