// Filling the no-fit-polygon cache.
#include "NfpCache.h"

#include "ConvexNoFitPolygon.h"
#include "MinkowskiNoFitPolygon.h"
#include "OrbitNoFitPolygon.h"
#include "ParallelJobs.h"
#include "PlacementCheck.h"
#include "RectInnerFitPolygon.h"

#include "geometry/PolygonBasics.h"

#include <QDebug>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <tuple>
#include <unordered_map>

namespace {

// The orbit's single loop may run either way round; a region from Clipper
// is already oriented (outer rings positive, holes negative).
QVector<QPolygonF> orientedLoop(QVector<QPolygonF> loops)
{
    for (QPolygonF& loop : loops) {
        if (signedArea(loop) < 0)
            std::reverse(loop.begin(), loop.end());
    }
    return loops;
}

// What makes two tasks compute the same polygon: the turned outlines, the
// inside flag and whether the stationary record is the bed rectangle.
struct TaskShape {
    QPolygonF a;
    QPolygonF b;
    bool inside;
    bool rectangle;

    bool operator==(const TaskShape& other) const
    {
        return inside == other.inside && rectangle == other.rectangle && sameBits(a, other.a)
            && sameBits(b, other.b);
    }
    static bool sameBits(const QPolygonF& x, const QPolygonF& y)
    {
        return x.size() == y.size() && std::memcmp(x.constData(), y.constData(), sizeof(QPointF) * x.size()) == 0;
    }
};

struct TaskShapeHash {
    std::size_t operator()(const TaskShape& shape) const noexcept
    {
        std::size_t seed = (shape.inside ? 1 : 0) + (shape.rectangle ? 2 : 0);
        for (const QPolygonF* polygon : {&shape.a, &shape.b}) {
            const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(polygon->constData()),
                                                             static_cast<int>(sizeof(QPointF) * polygon->size()));
            seed = seed * 1000003u ^ qHash(bytes);
        }
        return seed;
    }
};

TaskShape shapeOf(const NfpTask& task)
{
    return {rotatePolygon(task.stationary.outline, -task.key.rotationA),
            rotatePolygon(task.orbiting.outline, -task.key.rotationB), task.key.inside,
            task.stationary.isRectangle};
}

} // namespace

bool operator<(const NfpKey& x, const NfpKey& y)
{
    return std::tie(x.idA, x.idB, x.inside, x.rotationA, x.rotationB)
        < std::tie(y.idA, y.idB, y.inside, y.rotationA, y.rotationB);
}

bool operator==(const NfpKey& x, const NfpKey& y)
{
    return !(x < y) && !(y < x);
}

QVector<NfpTask> collectNfpTasks(const QVector<NestPart>& records, const NestPart& bin, const NfpCache& cache)
{
    QVector<NfpTask> tasks;
    for (int i = 0; i < records.size(); ++i) {
        const NfpKey binKey{bin.itemId, records[i].itemId, true, 0.0, records[i].rotation};
        if (cache.find(binKey) == cache.end())
            tasks.append({bin, records[i], binKey, {}});
        for (int j = 0; j < i; ++j) {
            const NfpKey key{records[j].itemId, records[i].itemId, false, records[j].rotation, records[i].rotation};
            if (cache.find(key) == cache.end())
                tasks.append({records[j], records[i], key, {}});
        }
    }
    return tasks;
}

void fillNfpCache(const QVector<NestPart>& records, const NestPart& bin, NfpCache& cache,
                  const ProgressFunction& progress, const NfpFunction& compute)
{
    QVector<NfpTask> tasks = collectNfpTasks(records, bin, cache);

    // Identical pairs (copies of one part) are computed once.
    std::unordered_map<TaskShape, int, TaskShapeHash> distinct;
    QVector<int> jobOfTask(tasks.size());
    QVector<int> firstTaskOfJob;
    for (int t = 0; t < tasks.size(); ++t) {
        const auto [found, added] = distinct.emplace(shapeOf(tasks[t]), firstTaskOfJob.size());
        if (added)
            firstTaskOfJob.append(t);
        jobOfTask[t] = found->second;
    }

    const int jobs = firstTaskOfJob.size();
    std::vector<QVector<QPolygonF>> results(static_cast<size_t>(jobs));
    std::atomic<int> done{0};
    const NfpFunction& nfp = compute ? compute : NfpFunction(computeNfp);
    // Each worker writes only the result slot of the job it took.
    runParallelJobs(jobs, [&](int job) {
        results[static_cast<size_t>(job)] = nfp(tasks[firstTaskOfJob[job]]);
        const int finished = ++done;
        if (progress)
            progress(5 + static_cast<int>(85.0f * (static_cast<float>(finished) / static_cast<float>(jobs))));
    });

    for (int t = 0; t < tasks.size(); ++t) {
        const size_t job = static_cast<size_t>(jobOfTask[t]);
        tasks[t].result = results[job];
        if (tasks[t].result.isEmpty())
            qDebug() << "Error creating nfp: " << tasks[t].key.idA << "/" << tasks[t].key.idB;
        cache[tasks[t].key] = tasks[t].result;
    }
}

QVector<QPolygonF> computeNfp(const NfpTask& task)
{
    const QPolygonF a = rotatePolygon(task.stationary.outline, -task.key.rotationA);
    const QPolygonF b = rotatePolygon(task.orbiting.outline, -task.key.rotationB);
    if (task.stationary.isRectangle)
        return rectInnerFitPolygon(NfpPolygon{a}, NfpPolygon{b});
    if (!task.key.inside) {
        if (const std::optional<QPolygonF> merged = convexOuterNfp(a, b))
            return orientedLoop({*merged});
    }
    NfpPolygon fixed{a};
    NfpPolygon moving{b};
    const QVector<QPolygonF> orbit = orbitNoFitPolygon(fixed, moving, task.key.inside);
    if (!orbit.isEmpty())
        return orientedLoop(orbit);
    return task.key.inside ? minkowskiInnerNfp(a, b) : minkowskiOuterNfp(a, b, kExactFitSlackMm);
}
