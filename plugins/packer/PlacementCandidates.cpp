// Candidate positions of the bin placement and their snapping.
#include "PlacementCandidates.h"

#include "ParallelJobs.h"
#include "PlacementCheck.h"

#include "geometry/ClipperUnits.h"

#include <algorithm>
#include <cmath>

namespace {

// How far a candidate may lie from an exact position and still be moved
// onto it: a few slacks, far below the placement check's margin.
constexpr double kSnapReachMm = 4 * kExactFitSlackMm;
// Coordinates per axis from which the sorts of ExactPositions run side by
// side.
constexpr std::size_t kSideBySideSortValues = 8192;

// The number is the tie-break of orderCheapest, so it is given only once the list is complete.
void numberInOrder(std::vector<PlacementCandidate>& candidates)
{
    for (std::size_t k = 0; k < candidates.size(); ++k)
        candidates[k].order = k;
}

// Drops exact duplicates only; values that differ by rounding both stay. The ascending order is
// what the binary search in snap and the buckets rely on.
void sortUnique(std::vector<double>& values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

} // namespace

// Builds a bitmap over the range of the values, one bit per bucket, set when at least one value
// falls in it. The input must be ascending, as its ends are taken as the lowest and highest value.
CoordinateBuckets::CoordinateBuckets(const std::vector<double>& sortedMm)
{
    if (sortedMm.empty())
        return;
    m_empty = false;
    m_lowMm = sortedMm.front();
    m_highMm = sortedMm.back();
    const double spanMm = m_highMm - m_lowMm;
    // Without a finite span no width can be derived; m_bucketed stays false and mayHold then
    // answers true, leaving the decision to the search.
    if (!std::isfinite(spanMm))
        return;
    const std::size_t buckets = std::min(kMaxBuckets, kBucketsPerValue * sortedMm.size());
    // When all values are equal the span is 0 and the minimum width applies.
    m_widthMm = std::max(kMinBucketMm, spanMm / double(buckets));
    m_count = bucketOf(m_highMm) + 1;
    // Rounded up to whole 64-bit words: 65 buckets take (65 + 63) / 64 = 2 words. Bucket 70 would
    // be bit 6 of word 1.
    m_occupied.assign((m_count + 63) / 64, 0);
    for (const double mm : sortedMm) {
        const std::size_t bucket = bucketOf(mm);
        m_occupied[bucket / 64] |= std::uint64_t(1) << (bucket % 64);
    }
    m_bucketed = true;
}

// A false answer is certain, a true one is not: an occupied bucket may hold only values just
// outside the range.
bool CoordinateBuckets::mayHold(double fromMm, double toMm) const
{
    if (m_empty)
        return false;
    // NaN fails every comparison below and would reach the conversion to a bucket number, so it is
    // answered here.
    if (!m_bucketed || std::isnan(fromMm) || std::isnan(toMm))
        return true;
    // Rejecting ranges beyond either end first means the clamped limits below stay between the
    // lowest and highest value, hence within the bitmap.
    if (toMm < m_lowMm || fromMm > m_highMm)
        return false;
    // Every member inside the range lies in a bucket from `first` to `last`:
    // subtraction, division and truncation never reverse an order.
    const std::size_t first = bucketOf(std::max(fromMm, m_lowMm));
    const std::size_t last = bucketOf(std::min(toMm, m_highMm));
    for (std::size_t bucket = first; bucket <= last; ++bucket) {
        if (m_occupied[bucket / 64] & (std::uint64_t(1) << (bucket % 64)))
            return true;
    }
    return false;
}

// Puts the cheapest candidates from `from` onwards into [from, to), sorted, and leaves those
// before `from` alone. A caller can thus order a long list stretch by stretch, going on at the
// previous `to`, without sorting the rest.
void orderCheapest(std::vector<PlacementCandidate>& candidates, std::size_t from, std::size_t to)
{
    to = std::min(to, candidates.size());
    if (from >= to)
        return;
    const auto cheaper = [](const PlacementCandidate& x, const PlacementCandidate& y) {
        // Equal costs fall back to the order number, so the result does not depend on how the
        // unstable library sorts arrange ties.
        return x.cost < y.cost || (x.cost == y.cost && x.order < y.order);
    };
    const auto first = candidates.begin() + std::ptrdiff_t(from);
    const auto last = candidates.begin() + std::ptrdiff_t(to);
    if (last != candidates.end())
        std::nth_element(first, last, candidates.end(), cheaper);
    std::sort(first, last, cheaper);
}

// Width counts twice, so growing upwards is preferred. Around a 10 by 10 box, 5 more in width
// costs 2 * 15 + 10 = 40, 5 more in height 2 * 10 + 15 = 35.
double placementCost(const QRectF& placedBox, const QRectF& partBox)
{
    const QRectF box = placedBox.isNull() ? partBox : placedBox.united(partBox);
    return 2 * box.width() + box.height();
}

// With nothing placed yet, the cost is just the x of the part's first vertex, so the leftmost
// position comes first and ties keep ring order. Subtracting firstVertex turns a position into a
// translation of the outline.
std::vector<PlacementCandidate> emptyBinCandidates(const QVector<QPolygonF>& binNfp, QPointF firstVertex)
{
    std::vector<PlacementCandidate> candidates;
    for (const QPolygonF& ring : binNfp) {
        for (const QPointF& vertex : ring)
            candidates.push_back({vertex - firstVertex, vertex.x(), true});
    }
    numberInOrder(candidates);
    orderCheapest(candidates, 0, candidates.size());
    return candidates;
}

ExactPositions::ExactPositions(const std::vector<ShiftedRing>& regions, const std::vector<ShiftedRing>& outlines,
                               const QPolygonF& partOutline)
{
    const auto add = [](std::vector<double>& xs, std::vector<double>& ys, const ShiftedRing& shifted) {
        for (const QPointF& p : *shifted.ring) {
            xs.push_back(p.x() + shifted.shift.x());
            ys.push_back(p.y() + shifted.shift.y());
        }
    };
    for (const ShiftedRing& region : regions)
        add(m_x.region, m_y.region, region);
    for (const ShiftedRing& outline : outlines)
        add(m_x.outline, m_y.outline, outline);
    // Offsets are measured from the part's first vertex, so an outline coordinate minus an offset
    // is where the first vertex must go for that part vertex to line up with it.
    if (!partOutline.isEmpty())
        add(m_x.offsets, m_y.offsets, {&partOutline, -partOutline.first()});
    // Six sorts, side by side when there is enough to sort; each writes only
    // its own axis's list (and the buckets of that axis's outline
    // coordinates once they are sorted).
    Axis* const axes[] = {&m_x, &m_y};
    // Sorts 0 to 2 belong to x and 3 to 5 to y; sort 4, for example, is y's outline list.
    const auto sortOne = [&axes](int sort) {
        Axis& axis = *axes[sort / 3];
        switch (sort % 3) {
        case 0:
            sortUnique(axis.region);
            break;
        case 1:
            sortUnique(axis.outline);
            axis.outlineBuckets = CoordinateBuckets(axis.outline);
            break;
        default:
            sortUnique(axis.offsets);
        }
    };
    // Counting x alone is enough, because each point added one value to both axes. With one job
    // the loop below steps through all six sorts on the calling thread; with six, each job does
    // one.
    const int jobs = m_x.region.size() + m_x.outline.size() >= kSideBySideSortValues ? 6 : 1;
    runParallelJobs(jobs, [&](int job) {
        for (int sort = job; sort < 6; sort += jobs)
            sortOne(sort);
    });
}

// The axes snap independently, so x may line up with one vertex and y with a different one.
QPointF ExactPositions::snapped(QPointF position) const
{
    return QPointF(m_x.snap(position.x()), m_y.snap(position.y()));
}

// Returns the nearest exact coordinate closer than the reach, or v itself when there is none.
// `distance` shrinks with each hit, narrowing later searches, and the strict comparison keeps the
// first of two equally near values.
double ExactPositions::Axis::snap(double v) const
{
    double best = v;
    double distance = kSnapReachMm;
    const auto consider = [&](const std::vector<double>& values, double offset) {
        const auto it = std::lower_bound(values.begin(), values.end(), v + offset - distance);
        for (auto k = it; k != values.end() && *k <= v + offset + distance; ++k) {
            if (std::fabs(*k - offset - v) < distance) {
                distance = std::fabs(*k - offset - v);
                best = *k - offset;
            }
        }
    };
    // Most offsets find no outline coordinate within reach; the buckets say
    // so without a search.
    for (double offset : offsets) {
        if (outlineBuckets.mayHold(v + offset - distance, v + offset + distance))
            consider(outline, offset);
    }
    // Outline coordinates take precedence; the region is asked only if they moved nothing. If v
    // already matched one exactly, distance is 0 and the region cannot move it either.
    if (best == v)
        consider(region, 0.0);
    return best;
}

// Here `shift` still holds the position of the part's first vertex, and the cost is a placeholder;
// snapAndCost turns both into their final values.
std::vector<PlacementCandidate> touchingPositions(const std::vector<ShiftedRing>& touching)
{
    std::vector<PlacementCandidate> candidates;
    for (const ShiftedRing& shifted : touching) {
        for (const QPointF& vertex : *shifted.ring)
            candidates.push_back({vertex + shifted.shift, 0.0, false});
    }
    return candidates;
}

// Run it exactly once per candidate: it reads `shift` as a position and overwrites it with a
// translation, so a second pass would subtract the first vertex again. The outline must not be
// empty and `to` must not exceed the list's size.
void snapAndCost(std::vector<PlacementCandidate>& candidates, std::size_t from, std::size_t to,
                 const ExactPositions& exact, const QRectF& placedBox, const QPolygonF& partOutline)
{
    const QRectF partBox = partOutline.boundingRect();
    const QPointF first = partOutline.first();
    for (std::size_t k = from; k < to; ++k) {
        PlacementCandidate& candidate = candidates[k];
        const QPointF found = candidate.shift;
        const QPointF snapped = exact.snapped(found);
        // A candidate moved by snapping loses the flag, as its new position was not taken from the
        // free region. QPointF compares approximately, so a change of rounding size keeps it.
        candidate.onFreeRegion = candidate.onFreeRegion && snapped == found;
        candidate.shift = snapped - first;
        candidate.cost = placementCost(placedBox, partBox.translated(candidate.shift));
    }
}

// Blocks cover disjoint ranges, the last one possibly shorter, so concurrent jobs write to
// different candidates.
void snapAndCostBlock(std::vector<PlacementCandidate>& candidates, int block, const ExactPositions& exact,
                      const QRectF& placedBox, const QPolygonF& partOutline)
{
    const std::size_t from = std::size_t(block) * kCandidatesPerJob;
    snapAndCost(candidates, from, std::min(candidates.size(), from + kCandidatesPerJob), exact, placedBox,
                partOutline);
}

std::vector<PlacementCandidate> costedCandidates(const ClipperLib::Paths& freeRegion,
                                                 const std::vector<PlacementCandidate>& touching,
                                                 const ExactPositions& exact, const QRectF& placedBox,
                                                 const QPolygonF& partOutline)
{
    std::vector<PlacementCandidate> candidates;
    for (const ClipperLib::Path& ring : freeRegion) {
        // Pieces of the free region far smaller than the tolerance of the
        // no-fit polygons are kept: such a sliver is where the slack opened
        // an exact fit in a corner.
        if (ring.size() < 3 || ClipperLib::Area(ring) == 0)
            continue;
        for (const ClipperLib::IntPoint& p : ring)
            candidates.push_back({QPointF(clipperUnitsToMm(p.X), clipperUnitsToMm(p.Y)), 0.0, true});
    }
    // Each job snaps only the candidates of its own block.
    runParallelJobs(candidateBlocks(candidates.size()),
                    [&](int block) { snapAndCostBlock(candidates, block, exact, placedBox, partOutline); });
    // The touching candidates join after the snapping, so they must arrive already snapped and
    // costed. Being numbered last, they lose ties to candidates of the free region.
    candidates.insert(candidates.end(), touching.begin(), touching.end());
    numberInOrder(candidates);
    return candidates;
}
