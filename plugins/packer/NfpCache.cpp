// Filling the no-fit-polygon cache.
#include "NfpCache.h"

#include "ConvexNoFitPolygon.h"
#include "MinkowskiNoFitPolygon.h"
#include "OrbitNoFitPolygon.h"
#include "PackingProgress.h"
#include "ParallelJobs.h"
#include "PlacementCheck.h"
#include "RectInnerFitPolygon.h"

#include "geometry/PolygonBasics.h"

#include <QDebug>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <numeric>
#include <thread>
#include <tuple>
#include <unordered_map>

namespace {

// The orbit's single loop may run either way round; a region from Clipper
// is already oriented (outer rings positive, holes negative).
QVector<QPolygonF> orientedLoop(QVector<QPolygonF> loops)
{
    for (QPolygonF& loop : loops)
        loop = positivelyOriented(loop);
    return loops;
}

// A polygon list holding no more room than its points: the cache holds
// every pair of a run until its placement ends, and polygons built point by
// point keep up to twice the room they use.
QVector<QPolygonF> compactNfp(QVector<QPolygonF> nfp)
{
    for (QPolygonF& ring : nfp)
        ring.squeeze();
    nfp.squeeze();
    return nfp;
}

// Records with the same turned outline, bit for bit, form one class; two
// tasks whose records are of the same classes, with the same inside flag and
// bin kind, compute the same polygon.
struct OutlineBits {
    QPolygonF turned;

    bool operator==(const OutlineBits& other) const
    {
        return turned.size() == other.turned.size()
            && std::memcmp(turned.constData(), other.turned.constData(), sizeof(QPointF) * turned.size()) == 0;
    }
};

struct OutlineBitsHash {
    std::size_t operator()(const OutlineBits& outline) const noexcept
    {
        return qHash(QByteArray::fromRawData(reinterpret_cast<const char*>(outline.turned.constData()),
                                             static_cast<int>(sizeof(QPointF) * outline.turned.size())));
    }
};

// The class of every record by item id and rotation, the keys' own terms;
// each outline is turned and hashed once, not once per task.
class OutlineClasses {
public:
    int of(const NestPart& record, double rotation)
    {
        const auto key = std::make_pair(record.itemId, rotation);
        const auto known = m_byRecord.find(key);
        if (known != m_byRecord.end())
            return known->second;
        const auto added = m_byOutline.emplace(OutlineBits{rotatePolygon(record.outline, -rotation)},
                                               static_cast<int>(m_byOutline.size()));
        m_byRecord.emplace(key, added.first->second);
        return added.first->second;
    }

private:
    std::map<std::pair<int, double>, int> m_byRecord;
    std::unordered_map<OutlineBits, int, OutlineBitsHash> m_byOutline;
};

struct TaskShape {
    int classA;
    int classB;
    bool inside;
    bool rectangle;

    bool operator==(const TaskShape& other) const
    {
        return std::tie(classA, classB, inside, rectangle)
            == std::tie(other.classA, other.classB, other.inside, other.rectangle);
    }
};

struct TaskShapeHash {
    std::size_t operator()(const TaskShape& shape) const noexcept
    {
        return (static_cast<std::size_t>(shape.classA) * 1000003u + static_cast<std::size_t>(shape.classB)) * 4u
            + (shape.inside ? 1u : 0u) + (shape.rectangle ? 2u : 0u);
    }
};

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
    // Room for every pair up front: a task is not moved as the list grows.
    tasks.reserve(records.size() + records.size() * (records.size() - 1) / 2);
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
    OutlineClasses classes;
    std::unordered_map<TaskShape, int, TaskShapeHash> distinct;
    QVector<int> jobOfTask(tasks.size());
    QVector<int> firstTaskOfJob;
    for (int t = 0; t < tasks.size(); ++t) {
        const NfpTask& task = tasks[t];
        const TaskShape shape{classes.of(task.stationary, task.key.rotationA), classes.of(task.orbiting, task.key.rotationB),
                              task.key.inside, task.stationary.isRectangle};
        const auto [found, added] = distinct.emplace(shape, firstTaskOfJob.size());
        if (added)
            firstTaskOfJob.append(t);
        jobOfTask[t] = found->second;
    }

    const int jobs = firstTaskOfJob.size();
    std::vector<QVector<QPolygonF>> results(static_cast<size_t>(jobs));
    std::atomic<int> done{0};
    const std::thread::id caller = std::this_thread::get_id();
    const NfpFunction& nfp = compute ? compute : NfpFunction(computeNfp);
    // Each worker writes only the result slot of the job it took. Only the
    // calling thread reports, so the values never go back and the receiver
    // (a signal of the run, in the plug-in) is never reached from a worker
    // that Qt does not know.
    runParallelJobs(jobs, [&](int job) {
        results[static_cast<size_t>(job)] = compactNfp(nfp(tasks[firstTaskOfJob[job]]));
        const int finished = ++done;
        if (progress && std::this_thread::get_id() == caller)
            progress(nfpProgress(finished, jobs));
    });
    if (progress && jobs > 0)
        progress(nfpProgress(jobs, jobs));

    for (int t = 0; t < tasks.size(); ++t) {
        if (results[static_cast<size_t>(jobOfTask[t])].isEmpty())
            qDebug() << "Error creating nfp: " << tasks[t].key.idA << "/" << tasks[t].key.idB;
    }
    // Into the cache in key order, each beside the one before: the keys are
    // missing ones, so every insertion is new.
    QVector<int> byKey(tasks.size());
    std::iota(byKey.begin(), byKey.end(), 0);
    std::sort(byKey.begin(), byKey.end(), [&tasks](int x, int y) { return tasks[x].key < tasks[y].key; });
    auto hint = cache.end();
    for (const int t : byKey) {
        hint = cache.emplace_hint(hint, tasks[t].key, results[static_cast<size_t>(jobOfTask[t])]);
        ++hint;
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
