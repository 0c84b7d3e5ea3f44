// Bin placement.
#include "BinPlacement.h"

#include "PackingProgress.h"
#include "ParallelJobs.h"
#include "PlacementCandidates.h"
#include "PlacementCheck.h"

#include "geometry/ClipperPaths.h"
#include "geometry/PolygonBasics.h"

#include <QDebug>

#include <polyclipping/clipper.hpp>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <optional>

namespace {

constexpr double kAreaTolerance = 1e-8;
// Candidates first tested for a free position at once, and how many of them
// one parallel job tests.
constexpr std::size_t kFirstFreeBlock = 8;
constexpr std::size_t kFreeTestsPerJob = 32;

void reportMissingNfp()
{
    qDebug() << "Can't place the part because the NFP doesn't exist";
}

struct Record {
    QPolygonF outline; // turned, not moved
    QPointF position;
    int itemId;
    double rotation;
    bool obstacle;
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

ClipperLib::IntPoint toUnits(QPointF p)
{
    return ClipperLib::IntPoint(mmToClipperUnits(p.x()), mmToClipperUnits(p.y()));
}

// One bin being filled.
class BinFill {
public:
    BinFill(const QVector<NestPart>& obstacles, const NestPart& bin, const NfpCache& cache)
        : m_cache(cache), m_check(bin.outline, bin.isRectangle)
        , m_binOutline(bin.isRectangle ? QPolygonF(bin.outline.boundingRect()) : bin.outline)
    {
        for (const NestPart& obstacle : obstacles) {
            m_records.push_back({obstacle.outline, QPointF(), obstacle.itemId, obstacle.rotation, true});
            m_check.addPlaced(obstacle.outline);
        }
    }

    // The position of the part in this bin, or nothing.
    std::optional<QPointF> place(const Record& part)
    {
        const auto binNfp = m_cache.find({-1, part.itemId, true, 0.0, part.rotation});
        if (binNfp == m_cache.end() || binNfp->second.isEmpty()) {
            reportMissingNfp();
            return std::nullopt;
        }
        std::vector<const QVector<QPolygonF>*> nfps;
        for (const Record& placed : m_records) {
            const auto found = m_cache.find({placed.itemId, part.itemId, false, placed.rotation, part.rotation});
            if (found == m_cache.end()) {
                reportMissingNfp();
                return std::nullopt;
            }
            // A pair whose no-fit polygon could not be made blocks the part
            // in this bin: nothing would keep the two apart.
            if (found->second.isEmpty())
                return std::nullopt;
            nfps.push_back(&found->second);
        }

        const PlacementCheck::Part checked(part.outline);
        const QPointF first = part.outline.first();
        const std::vector<PlacementCandidate> candidates = m_records.empty()
            ? emptyBinCandidates(binNfp->second, first)
            : candidatesAmongRecords(part, binNfp->second, nfps);
        // Cheapest first, the first free one that passes the check; whether
        // a candidate is free is found a block at a time on OpenMP's threads.
        // The blocks grow, as the first candidate is mostly the one taken.
        std::vector<char> free;
        std::size_t block = kFirstFreeBlock;
        for (std::size_t from = 0; from < candidates.size(); from += block, block *= 2) {
            const std::size_t to = std::min(candidates.size(), from + block);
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

private:
    // Works out the bin's free region for the part (kept for isFree) and
    // offers its corners and the touching positions.
    std::vector<PlacementCandidate> candidatesAmongRecords(const Record& part, const QVector<QPolygonF>& binNfp,
                                                           const std::vector<const QVector<QPolygonF>*>& nfps)
    {
        m_binRegion = widenedRegion(binNfp, kExactFitSlackMm);
        m_regions.assign(nfps.size(), {});
        m_regionBounds.assign(nfps.size(), {});
        // Each job writes only the region of its own record.
        runParallelJobs(int(nfps.size()), [&](int j) {
            m_regions[j] = translatedPaths(shrunkNfp(*nfps[j]), toUnits(m_records[j].position));
            m_regionBounds[j] = boundsOf(m_regions[j]);
        });
        // The free region is worked out beside the snapping of the touching
        // positions, which does not need it.
        const std::launch launch = omp_get_max_threads() > 1 ? std::launch::async : std::launch::deferred;
        std::future<ClipperLib::Paths> fit = std::async(launch, [this] { return freeRegion(); });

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
        const std::vector<PlacementCandidate> touchingCosted =
            touchingCandidates(touching, exact, placedBox, part.outline);
        return costedCandidates(fit.get(), touchingCosted, exact, placedBox, part.outline);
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
            if (record.obstacle)
                continue;
            const QRectF box = record.outline.boundingRect().translated(record.position);
            points << box.topLeft() << box.bottomRight();
        }
        return points.isEmpty() ? QRectF() : points.boundingRect();
    }

    const NfpCache& m_cache;
    PlacementCheck m_check;
    QPolygonF m_binOutline;
    std::vector<Record> m_records; // obstacles first, then the parts placed
    ClipperLib::Paths m_binRegion;
    std::vector<ClipperLib::Paths> m_regions;
    std::vector<ClipperLib::IntRect> m_regionBounds;
};

} // namespace

QVector<QVector<Placement>> placeInBins(const QVector<NestPart>& parts, const QVector<NestPart>& obstacles,
                                        const NestPart& bin, const NfpCache& cache,
                                        const ProgressFunction& progress,
                                        const QVector<NestPart>& firstBinObstacles)
{
    std::vector<Record> remaining;
    remaining.reserve(static_cast<size_t>(parts.size()));
    for (const NestPart& part : parts)
        remaining.push_back({rotatePolygon(part.outline, -part.rotation), QPointF(), part.itemId, part.rotation, false});
    const int total = parts.size();

    QVector<QVector<Placement>> bins;
    while (!remaining.empty()) {
        BinFill fill(bins.isEmpty() ? obstacles + firstBinObstacles : obstacles, bin, cache);
        QVector<Placement> placements;
        std::vector<Record> left;
        for (const Record& part : remaining) {
            const bool costed = fill.size() > 0;
            const std::optional<QPointF> position = part.outline.size() >= 3 ? fill.place(part) : std::nullopt;
            if (!position) {
                left.push_back(part);
                continue;
            }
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
