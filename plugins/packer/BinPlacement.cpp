// Bin placement.
#include "BinPlacement.h"

#include "PackingProgress.h"
#include "ParallelJobs.h"
#include "PlacementCandidates.h"
#include "PlacementCheck.h"

#include "geometry/ClipperPaths.h"
#include "geometry/PolygonBasics.h"

#include <QDebug>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr double kAreaTolerance = 1e-8;
// Candidates first tested for a free position at once, how much larger each
// next block is, and how many of them one parallel job tests.
constexpr std::size_t kFirstFreeBlock = 8;
constexpr std::size_t kFreeBlockGrowth = 4;
constexpr std::size_t kFreeTestsPerJob = 32;
// Points of no-fit polygons a job of the records' regions takes at least.
constexpr std::size_t kRegionPointsPerJob = 1024;

void reportMissingNfp()
{
    qDebug() << "Can't place the part because the NFP doesn't exist";
}

struct Record {
    QPolygonF outline; // turned, not moved
    QPointF position;
    int itemId;
    double rotation;
    int index; // place among the parts; -1 for an obstacle
    bool obstacle() const { return index < 0; }
};

// A region of rings (positive) and holes (negative) as Clipper paths,
// dropping rings without area.
void addRegion(ClipperLib::Paths& paths, const QVector<QPolygonF>& region)
{
    for (const QPolygonF& ring : region) {
        if (ring.size() < 3 || std::fabs(signedArea(ring)) < kAreaTolerance)
            continue;
        paths.push_back(toCleanClipperPath(ring));
    }
}

// The winding number of p in one region (rings and holes with the nonzero
// rule), or nothing when p lies on one of its outlines.
std::optional<int> windingAt(const ClipperLib::IntPoint& p, const ClipperLib::Paths& region)
{
    int winding = 0;
    for (const ClipperLib::Path& ring : region) {
        const int location = ClipperLib::PointInPolygon(p, ring);
        if (location == -1)
            return std::nullopt;
        if (location == 1)
            winding += ClipperLib::Orientation(ring) ? 1 : -1;
    }
    return winding;
}

// Whether p lies strictly inside the region; on any of its outlines is not
// inside.
bool strictlyInside(const ClipperLib::IntPoint& p, const ClipperLib::Paths& region)
{
    const std::optional<int> winding = windingAt(p, region);
    return winding && *winding != 0;
}

bool insideOrOn(const ClipperLib::IntPoint& p, const ClipperLib::Paths& region)
{
    const std::optional<int> winding = windingAt(p, region);
    return !winding || *winding != 0;
}

ClipperLib::IntRect boundsOf(const ClipperLib::Paths& paths)
{
    const ClipperLib::cInt largest = std::numeric_limits<ClipperLib::cInt>::max();
    ClipperLib::IntRect bounds{largest, largest, -largest, -largest};
    for (const ClipperLib::Path& path : paths) {
        for (const ClipperLib::IntPoint& p : path) {
            bounds.left = std::min(bounds.left, p.X);
            bounds.top = std::min(bounds.top, p.Y);
            bounds.right = std::max(bounds.right, p.X);
            bounds.bottom = std::max(bounds.bottom, p.Y);
        }
    }
    return bounds;
}

// The first record of each job and, last, the number of records: jobs of
// at least kRegionPointsPerJob points of no-fit polygons, the last one
// taking what is left.
std::vector<std::size_t> jobsByPoints(const std::vector<const QVector<QPolygonF>*>& nfps)
{
    std::vector<std::size_t> firstOfJob{0};
    std::size_t points = 0;
    for (std::size_t j = 0; j < nfps.size(); ++j) {
        for (const QPolygonF& ring : *nfps[j])
            points += std::size_t(ring.size());
        if (points >= kRegionPointsPerJob) {
            firstOfJob.push_back(j + 1);
            points = 0;
        }
    }
    if (firstOfJob.back() != nfps.size())
        firstOfJob.push_back(nfps.size());
    return firstOfJob;
}

ClipperLib::IntPoint toUnits(QPointF p)
{
    return ClipperLib::IntPoint(mmToClipperUnits(p.x()), mmToClipperUnits(p.y()));
}

// The run's cache as the placement uses it up. Polygons a later step cannot
// need are dropped; every few megabytes so dropped, the allocator is asked to
// give its free pages back. Without that, the memory of polygons computed on
// the no-fit workers stays with those workers' heaps, and the placement's
// own allocations, made on other threads, would come on top of it.
class ConsumedCache {
public:
    explicit ConsumedCache(NfpCache& cache) : m_cache(cache) {}

    // The entry of `key`, or null when there is none.
    const QVector<QPolygonF>* find(const NfpKey& key) const
    {
        const auto found = m_cache.find(key);
        return found == m_cache.end() ? nullptr : &found->second;
    }

    void forget(const NfpKey& key)
    {
        const auto found = m_cache.find(key);
        if (found == m_cache.end())
            return;
        // Polygons shared with another copy of the cache stay where they are.
        if (found->second.isDetached()) {
            for (const QPolygonF& ring : found->second)
                m_forgottenBytes += sizeof(QPointF) * std::size_t(ring.size());
        }
        m_cache.erase(found);
        if (m_forgottenBytes < kTrimAfterBytes)
            return;
        m_forgottenBytes = 0;
#if defined(__GLIBC__)
        ::malloc_trim(0);
#endif
    }

private:
    static constexpr std::size_t kTrimAfterBytes = std::size_t(4) << 20;

    NfpCache& m_cache;
    std::size_t m_forgottenBytes = 0;
};

// One bin being filled.
class BinFill {
public:
    BinFill(const QVector<NestPart>& obstacles, const NestPart& bin, ConsumedCache& cache)
        : m_cache(cache), m_check(bin.outline, bin.isRectangle)
        , m_binOutline(bin.isRectangle ? QPolygonF(bin.outline.boundingRect()) : bin.outline)
    {
        for (const NestPart& obstacle : obstacles) {
            m_records.push_back({obstacle.outline, QPointF(), obstacle.itemId, obstacle.rotation, -1});
            m_check.addPlaced(obstacle.outline);
        }
    }

    // The position of the part in this bin, or nothing.
    std::optional<QPointF> place(const Record& part)
    {
        const QVector<QPolygonF>* binNfp = m_cache.find({-1, part.itemId, true, 0.0, part.rotation});
        if (binNfp == nullptr || binNfp->isEmpty()) {
            reportMissingNfp();
            return std::nullopt;
        }
        std::vector<const QVector<QPolygonF>*> nfps;
        for (const Record& placed : m_records) {
            const QVector<QPolygonF>* found =
                m_cache.find({placed.itemId, part.itemId, false, placed.rotation, part.rotation});
            if (found == nullptr) {
                reportMissingNfp();
                return std::nullopt;
            }
            // A pair whose no-fit polygon could not be made blocks the part
            // in this bin: nothing would keep the two apart.
            if (found->isEmpty())
                return std::nullopt;
            nfps.push_back(found);
        }

        const PlacementCheck::Part checked(part.outline);
        const QPointF first = part.outline.first();
        std::vector<PlacementCandidate> candidates = m_records.empty()
            ? emptyBinCandidates(*binNfp, first)
            : candidatesAmongRecords(part, *binNfp, nfps);
        // Cheapest first, the first free one that passes the check; the
        // candidates are ordered, and found free on OpenMP's threads, a block
        // at a time. The blocks grow, as the first candidate is mostly the
        // one taken.
        std::vector<char> free;
        std::size_t block = kFirstFreeBlock;
        for (std::size_t from = 0; from < candidates.size(); from += block, block *= kFreeBlockGrowth) {
            const std::size_t to = std::min(candidates.size(), from + block);
            orderCheapest(candidates, from, to);
            markFree(candidates, from, to, first, free);
            for (std::size_t k = from; k < to; ++k) {
                if (free[k - from] && m_check.accepts(checked, candidates[k].shift))
                    return candidates[k].shift;
            }
        }
        return std::nullopt;
    }

    void add(const Record& part, QPointF position)
    {
        Record placed = part;
        placed.position = position;
        m_records.push_back(placed);
        m_check.addPlaced(part.outline.translated(position));
    }

    int size() const { return static_cast<int>(m_records.size()); }

    // Drops the no-fit polygons of the part with the parts of this bin, once
    // it has been tried here: those records lie in no other bin, and the part
    // meets this bin only once.
    void forgetPairsWith(const Record& part)
    {
        for (const Record& placed : m_records) {
            if (!placed.obstacle())
                m_cache.forget({placed.itemId, part.itemId, false, placed.rotation, part.rotation});
        }
    }

private:
    // Works out the bin's free region for the part (kept for isFree) and
    // offers its corners and the touching positions.
    std::vector<PlacementCandidate> candidatesAmongRecords(const Record& part, const QVector<QPolygonF>& binNfp,
                                                           const std::vector<const QVector<QPolygonF>*>& nfps)
    {
        m_binRegion = widenedRegion(binNfp, kExactFitSlackMm);
        m_regions.assign(nfps.size(), {});
        m_regionBounds.assign(nfps.size(), {});
        // Records in jobs of some thousand points; each job writes only the
        // regions of its own records.
        const std::vector<std::size_t> firstOfJob = jobsByPoints(nfps);
        runParallelJobs(int(firstOfJob.size()) - 1, [&](int job) {
            for (std::size_t j = firstOfJob[job]; j < firstOfJob[job + 1]; ++j) {
                m_regions[j] = translatedPaths(shrunkNfp(*nfps[j]), toUnits(m_records[j].position));
                m_regionBounds[j] = boundsOf(m_regions[j]);
            }
        });
        std::vector<ShiftedRing> regions;
        std::vector<ShiftedRing> touching;
        for (const QPolygonF& ring : binNfp)
            regions.push_back({&ring, QPointF()});
        for (size_t j = 0; j < nfps.size(); ++j) {
            for (const QPolygonF& ring : *nfps[j])
                touching.push_back({&ring, m_records[j].position});
        }
        regions.insert(regions.end(), touching.begin(), touching.end());
        std::vector<ShiftedRing> outlines{{&m_binOutline, QPointF()}};
        for (const Record& record : m_records)
            outlines.push_back({&record.outline, record.position});
        const ExactPositions exact(regions, outlines, part.outline);
        const QRectF placedBox = placedPartsBox();

        // This thread works out the free region (its memory, the largest of
        // the placement's, stays with one heap) while the others snap the
        // touching positions, which do not need it; each job writes only its
        // own block.
        std::vector<PlacementCandidate> touchingCosted = touchingPositions(touching);
        ClipperLib::Paths fit;
        runBesideParallelJobs([&] { fit = freeRegion(); }, candidateBlocks(touchingCosted.size()), [&](int block) {
            snapAndCostBlock(touchingCosted, block, exact, placedBox, part.outline);
        });
        return costedCandidates(fit, touchingCosted, exact, placedBox, part.outline);
    }

    // The bin's region less every record's region. Reads only members that
    // stay as they are while it runs.
    ClipperLib::Paths freeRegion() const
    {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(m_binRegion, ClipperLib::ptSubject, true);
        for (const ClipperLib::Paths& region : m_regions)
            clipper.AddPaths(region, ClipperLib::ptClip, true);
        ClipperLib::Paths fit;
        clipper.Execute(ClipperLib::ctDifference, fit, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        return fit;
    }

    // A record's region shrunk by the slack, at the record's own origin.
    static ClipperLib::Paths shrunkNfp(const QVector<QPolygonF>& nfp)
    {
        ClipperLib::Paths region;
        addRegion(region, nfp);
        return offsetClosedPaths(region, -kExactFitSlackMm);
    }

    // The bin's region grown by `byMm`. A ring without area (a part exactly
    // as wide or as tall as the bin) becomes a thin strip round its segment.
    static ClipperLib::Paths widenedRegion(const QVector<QPolygonF>& region, double byMm)
    {
        ClipperLib::ClipperOffset offset(kClipperMiterLimit, kClipperArcToleranceUnits);
        for (const QPolygonF& ring : region) {
            if (ring.isEmpty())
                continue;
            ClipperLib::Path path = toClipperPath(ring);
            if (std::fabs(signedArea(ring)) >= kAreaTolerance) {
                offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
                continue;
            }
            path.push_back(path.front());
            offset.AddPath(path, ClipperLib::jtSquare, ClipperLib::etOpenSquare);
        }
        ClipperLib::Paths widened;
        offset.Execute(widened, byMm * clipperScale);
        return widened;
    }

    // free[k - from] for each candidate k from `from` to `to`: on the free
    // region, or found free by isFree. Each job writes only its own flags.
    void markFree(const std::vector<PlacementCandidate>& candidates, std::size_t from, std::size_t to, QPointF first,
                  std::vector<char>& free) const
    {
        free.assign(to - from, 0);
        const int jobs = int((to - from + kFreeTestsPerJob - 1) / kFreeTestsPerJob);
        runParallelJobs(jobs, [&](int job) {
            const std::size_t begin = from + std::size_t(job) * kFreeTestsPerJob;
            const std::size_t end = std::min(to, begin + kFreeTestsPerJob);
            for (std::size_t k = begin; k < end; ++k) {
                const PlacementCandidate& candidate = candidates[k];
                free[k - from] = candidate.onFreeRegion || isFree(candidate.shift + first);
            }
        });
    }

    // A position of the part's first vertex inside the bin's region and
    // strictly inside no record's region.
    bool isFree(QPointF position) const
    {
        const ClipperLib::IntPoint p = toUnits(position);
        if (!insideOrOn(p, m_binRegion))
            return false;
        for (size_t j = 0; j < m_regions.size(); ++j) {
            const ClipperLib::IntRect& b = m_regionBounds[j];
            if (p.X < b.left || p.X > b.right || p.Y < b.top || p.Y > b.bottom)
                continue;
            if (strictlyInside(p, m_regions[j]))
                return false;
        }
        return true;
    }

    QRectF placedPartsBox() const
    {
        QPolygonF points;
        for (const Record& record : m_records) {
            if (record.obstacle())
                continue;
            const QRectF box = record.outline.boundingRect().translated(record.position);
            points << box.topLeft() << box.bottomRight();
        }
        return points.isEmpty() ? QRectF() : points.boundingRect();
    }

    ConsumedCache& m_cache;
    PlacementCheck m_check;
    QPolygonF m_binOutline;
    std::vector<Record> m_records; // obstacles first, then the parts placed
    ClipperLib::Paths m_binRegion;
    std::vector<ClipperLib::Paths> m_regions;
    std::vector<ClipperLib::IntRect> m_regionBounds;
};

// Drops every no-fit polygon a placed part could still have been tried by:
// with the bin, the obstacles and the parts before it.
void forgetPlacedPart(ConsumedCache& cache, const Record& part, const QVector<NestPart>& parts,
                      const QVector<NestPart>& obstacles)
{
    cache.forget({-1, part.itemId, true, 0.0, part.rotation});
    for (const NestPart& obstacle : obstacles)
        cache.forget({obstacle.itemId, part.itemId, false, obstacle.rotation, part.rotation});
    for (int k = 0; k < part.index; ++k)
        cache.forget({parts[k].itemId, part.itemId, false, parts[k].rotation, part.rotation});
}

} // namespace

QVector<QVector<Placement>> placeInBins(const QVector<NestPart>& parts, const QVector<NestPart>& obstacles,
                                        const NestPart& bin, NfpCache cache, const ProgressFunction& progress,
                                        const QVector<NestPart>& firstBinObstacles)
{
    std::vector<Record> remaining;
    remaining.reserve(static_cast<size_t>(parts.size()));
    for (int k = 0; k < parts.size(); ++k) {
        const NestPart& part = parts[k];
        remaining.push_back({rotatePolygon(part.outline, -part.rotation), QPointF(), part.itemId, part.rotation, k});
    }
    const QVector<NestPart> everyObstacle = obstacles + firstBinObstacles;
    ConsumedCache consumed(cache);
    const int total = parts.size();

    QVector<QVector<Placement>> bins;
    while (!remaining.empty()) {
        BinFill fill(bins.isEmpty() ? everyObstacle : obstacles, bin, consumed);
        QVector<Placement> placements;
        std::vector<Record> left;
        for (const Record& part : remaining) {
            const bool costed = fill.size() > 0;
            const std::optional<QPointF> position = part.outline.size() >= 3 ? fill.place(part) : std::nullopt;
            fill.forgetPairsWith(part);
            if (!position) {
                left.push_back(part);
                continue;
            }
            forgetPlacedPart(consumed, part, parts, everyObstacle);
            fill.add(part, *position);
            placements.append({*position, part.itemId, part.rotation});
            if (costed && progress)
                progress(placementProgress(fill.size(), total));
        }
        if (placements.isEmpty())
            break;
        bins.append(placements);
        remaining = std::move(left);
    }
    return bins;
}
