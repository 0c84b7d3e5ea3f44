// Where the bin placement tries a part: the candidate positions of an empty
// bin and of a bin holding records, their cost and their order by it, and
// the snapping that moves a candidate found with slack back onto the exact
// flush position nearby.
// Positions are translations of the part's turned outline, in millimetres
// in bin coordinates.
#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QVector>

#include <polyclipping/clipper.hpp>

#include <cstdint>
#include <vector>

struct PlacementCandidate {
    QPointF shift;     // translation of the part's turned outline
    double cost = 0.0; // 2 × width + height of the box round the bin's parts with this one
    bool onFreeRegion = false; // a vertex of the free region itself, needing no test against it
    std::size_t order = 0;     // place in the list as found: of equal costs the earlier goes first
};

// Moves the cheapest of candidates[from..] to the places from to `to`
// (excluded; at most the list's end), cheapest first and equal costs by
// `order`; those after `to` are left in no particular order. Called for
// growing `to` with `from` the previous `to`, it orders the list as a full
// sort would, a block at a time, so that a search that stops at the first
// good candidate sorts little more than it reads.
void orderCheapest(std::vector<PlacementCandidate>& candidates, std::size_t from, std::size_t to);

// A ring of a polygon list moved by `shift`; the ring is not owned.
struct ShiftedRing {
    const QPolygonF* ring = nullptr;
    QPointF shift;
};

// 2 × width + height of the box round `placedBox` and `partBox`; a null
// placedBox (no part in the bin yet) counts the part's box alone.
double placementCost(const QRectF& placedBox, const QRectF& partBox);

// The candidates of a bin without records: every vertex of the bin's no-fit
// polygon less the part's first vertex, by smallest x, the first met among
// equal x (rings in order, vertices in order); each on the free region, its
// cost that x. Sorted. Empty when the no-fit polygon has no vertex.
std::vector<PlacementCandidate> emptyBinCandidates(const QVector<QPolygonF>& binNfp, QPointF firstVertex);

// Which stretches of one axis hold a coordinate of a set, in buckets of at
// least kMinBucketMm, at most kBucketsPerValue per coordinate and kMaxBuckets
// in all (wider buckets where the set spans more): a quick "none here"
// before a search of the sorted set itself. So about one bucket in
// kBucketsPerValue is taken, whatever the span.
class CoordinateBuckets {
public:
    static constexpr double kMinBucketMm = 0.00025;
    static constexpr std::size_t kBucketsPerValue = 256;
    static constexpr std::size_t kMaxBuckets = std::size_t(1) << 22;

    // `sortedMm` ascending. A set whose span is not finite is not bucketed:
    // mayHold then says true to every range.
    explicit CoordinateBuckets(const std::vector<double>& sortedMm = {});

    // False only when no coordinate c of the set has from <= c <= to (with
    // the comparisons done in doubles as written); true for a range with a
    // NaN end.
    bool mayHold(double fromMm, double toMm) const;

private:
    std::size_t bucketOf(double mm) const { return static_cast<std::size_t>((mm - m_lowMm) / m_widthMm); }

    std::vector<std::uint64_t> m_occupied; // one bit per bucket
    std::size_t m_count = 0;
    double m_lowMm = 0.0;
    double m_highMm = 0.0;
    double m_widthMm = kMinBucketMm;
    bool m_empty = true;
    bool m_bucketed = false;
};

// The coordinates a candidate is moved back onto when it lies within
// 4 × kExactFitSlackMm of one: first a position at which a vertex of the part
// lies on the x (or y) of a vertex of the bin's or a record's outline (an
// edge flush with an edge), the nearest of those; only when none is near, the
// nearest vertex coordinate of an unwidened no-fit region. x and y snap each
// on its own; a coordinate with nothing near stays as it is.
class ExactPositions {
public:
    // `regions`: no-fit rings at bin coordinates (positions of the part's
    // first vertex); `outlines`: the bin's and the records' outlines at bin
    // coordinates; `partOutline`: the part's turned outline, not moved.
    // Sorts its coordinates on OpenMP's threads when there are many.
    ExactPositions(const std::vector<ShiftedRing>& regions, const std::vector<ShiftedRing>& outlines,
                   const QPolygonF& partOutline);

    // Safe to call from several threads at once.
    QPointF snapped(QPointF position) const;

private:
    struct Axis {
        std::vector<double> region;  // first-vertex positions
        std::vector<double> outline; // positions of any vertex
        std::vector<double> offsets; // each vertex of the part less its first
        CoordinateBuckets outlineBuckets;
        double snap(double v) const;
    };
    Axis m_x;
    Axis m_y;
};

// Candidates snapped by one parallel job: enough to outweigh handing out
// the job.
constexpr std::size_t kCandidatesPerJob = 512;

// How many jobs of kCandidatesPerJob candidates cover `count`.
inline int candidateBlocks(std::size_t count)
{
    return int((count + kCandidatesPerJob - 1) / kCandidatesPerJob);
}

// The touching positions of a bin holding records: every vertex of the
// touching rings (no-fit rings at bin coordinates) in ring order, each to
// be tested against the free region; not yet snapped (see snapAndCost).
std::vector<PlacementCandidate> touchingPositions(const std::vector<ShiftedRing>& touching);

// Candidates `from` to `to` (excluded) of a list whose shifts hold the
// positions found: each shift becomes the snapped position less the part's
// first vertex, with its cost, and a candidate stays on the free region only
// where snapping left it in place. `partOutline` is the part's turned
// outline and `placedBox` the box round the bin's parts so far (null for
// none). Writes only those candidates, so blocks of one list can be snapped
// on several threads at once.
void snapAndCost(std::vector<PlacementCandidate>& candidates, std::size_t from, std::size_t to,
                 const ExactPositions& exact, const QRectF& placedBox, const QPolygonF& partOutline);

// snapAndCost of block `block` of kCandidatesPerJob candidates (the last
// block may be shorter): one parallel job's share.
void snapAndCostBlock(std::vector<PlacementCandidate>& candidates, int block, const ExactPositions& exact,
                      const QRectF& placedBox, const QPolygonF& partOutline);

// The candidates of a bin holding records, in the order found, each with
// that `order` (see orderCheapest for their order by cost): every vertex of
// each ring of `freeRegion` (Clipper units) that has area, snapped and
// costed, counted on the free region when snapping left it in place; then
// the `touching` ones, already snapped. The corners are snapped on OpenMP's
// threads; the list is the same for any number of them.
std::vector<PlacementCandidate> costedCandidates(const ClipperLib::Paths& freeRegion,
                                                 const std::vector<PlacementCandidate>& touching,
                                                 const ExactPositions& exact, const QRectF& placedBox,
                                                 const QPolygonF& partOutline);
