// The tool-path planner on 100, 1 000 and 10 000 small closed outlines spread
// over the engraver's bed: the whole plan, and the random-swap improvement on
// its own. Reports the tour length after the Morton sort and after the
// improvement, and the cost of one swap, which must not grow with the number
// of items.
#include "TestScene.h"
#include "StartOrder.h"
#include "ToolPathPlanner.h"
#include "ToolPathPreview.h"
#include "items/LayoutItem.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace {

constexpr float kDpi = 600.0f;
constexpr int kCommandsPerSquare = 4 + 5; // settings, then a closed square

// A scene whose job 0 holds `count` 4 x 4 mm squares at reproducible random
// places on the bed.
struct PlannerScene {
    explicit PlannerScene(int count)
    {
        std::mt19937 placement(2024);
        const QSize bed = fixture.scene.bedSize();
        std::uniform_real_distribution<double> x(0.0, bed.width() - 6.0);
        std::uniform_real_distribution<double> y(0.0, bed.height() - 6.0);
        for (int i = 0; i < count; ++i) {
            LayoutItem* item = fixture.makeItem(QRectF(x(placement), y(placement), 4, 4));
            fixture.scene.addItem(item);
            items.append(item);
        }
    }

    testsupport::TestScene fixture;
    QList<LayoutItem*> items;
};

PlannerScene& sceneOf(int count)
{
    static std::map<int, std::unique_ptr<PlannerScene>> scenes;
    std::unique_ptr<PlannerScene>& scene = scenes[count];
    if (!scene)
        scene = std::make_unique<PlannerScene>(count);
    return *scene;
}

QList<StartRecord> mortonOrder(const QList<LayoutItem*>& items)
{
    QList<StartRecord> records;
    for (LayoutItem* item : items)
        records.append(makeStartRecord(item));
    sortByMortonKey(records);
    return records;
}

void planVectorCommands(benchmark::State& state)
{
    const int count = int(state.range(0));
    PlannerScene& scene = sceneOf(count);
    const QSize bed = scene.fixture.scene.bedSize();
    for (auto _ : state) {
        const QList<Lumbra::Job::VectorCommand> commands =
            buildVectorCommands(scene.items, kDpi, previewSettings(), bed);
        if (commands.size() != count * kCommandsPerSquare) {
            state.SkipWithError("the plan lost or added commands");
            break;
        }
        benchmark::DoNotOptimize(commands.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void randomSwaps(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QList<StartRecord> sorted = mortonOrder(sceneOf(count).items);
    const double mortonLength = -pathFitness(sorted);
    double improvedLength = 0.0;
    std::mt19937 engine(7);
    for (auto _ : state) {
        state.PauseTiming();
        QList<StartRecord> records = sorted;
        state.ResumeTiming();
        improveByRandomSwaps(records, engine);
        state.PauseTiming();
        improvedLength = -pathFitness(records);
        if (records.size() != count || !(improvedLength > 0.0)) {
            state.SkipWithError("the improvement lost records");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["morton_mm"] = mortonLength;
    state.counters["improved_mm"] = improvedLength;
    // An inverted rate: the time one swap takes.
    state.counters["per_swap"] = benchmark::Counter(double(state.iterations()) * kImprovementSwaps,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(planVectorCommands)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(randomSwaps)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
