// Candidate positions of the bin placement and their snapping.
#include "PlacementCandidates.h"

#include "PlacementCheck.h"

#include "geometry/ClipperUnits.h"

#include <algorithm>
#include <cmath>

namespace {

// How far a candidate may lie from an exact position and still be moved
// onto it: a few slacks, far below the placement check's margin.
constexpr double kSnapReachMm = 4 * kExactFitSlackMm;

void sortCheapestFirst(std::vector<PlacementCandidate>& candidates)
{
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const PlacementCandidate& x, const PlacementCandidate& y) { return x.cost < y.cost; });
}

void sortUnique(std::vector<double>& values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

} // namespace

double placementCost(const QRectF& placedBox, const QRectF& partBox)
{
    const QRectF box = placedBox.isNull() ? partBox : placedBox.united(partBox);
    return 2 * box.width() + box.height();
}

std::vector<PlacementCandidate> emptyBinCandidates(const QVector<QPolygonF>& binNfp, QPointF firstVertex)
{
    std::vector<PlacementCandidate> candidates;
    for (const QPolygonF& ring : binNfp) {
        for (const QPointF& vertex : ring)
            candidates.push_back({vertex - firstVertex, vertex.x(), true});
    }
    sortCheapestFirst(candidates);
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
    if (!partOutline.isEmpty())
        add(m_x.offsets, m_y.offsets, {&partOutline, -partOutline.first()});
    for (Axis* axis : {&m_x, &m_y}) {
        for (std::vector<double>* values : {&axis->region, &axis->outline, &axis->offsets})
            sortUnique(*values);
    }
}

QPointF ExactPositions::snapped(QPointF position) const
{
    return QPointF(m_x.snap(position.x()), m_y.snap(position.y()));
}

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
    for (double offset : offsets)
        consider(outline, offset);
    if (best == v)
        consider(region, 0.0);
    return best;
}

std::vector<PlacementCandidate> costedCandidates(const ClipperLib::Paths& freeRegion,
                                                 const std::vector<ShiftedRing>& touching,
                                                 const ExactPositions& exact, const QRectF& placedBox,
                                                 const QPolygonF& partOutline)
{
    const QRectF partBox = partOutline.boundingRect();
    const QPointF first = partOutline.first();
    std::vector<PlacementCandidate> candidates;
    const auto offer = [&](QPointF vertex, bool onFreeRegion) {
        const QPointF shift = vertex - first;
        candidates.push_back({shift, placementCost(placedBox, partBox.translated(shift)), onFreeRegion});
    };
    for (const ClipperLib::Path& ring : freeRegion) {
        // Pieces of the free region far smaller than the tolerance of the
        // no-fit polygons are kept: such a sliver is where the slack opened
        // an exact fit in a corner.
        if (ring.size() < 3 || ClipperLib::Area(ring) == 0)
            continue;
        for (const ClipperLib::IntPoint& p : ring) {
            const QPointF corner(clipperUnitsToMm(p.X), clipperUnitsToMm(p.Y));
            const QPointF snapped = exact.snapped(corner);
            offer(snapped, snapped == corner);
        }
    }
    // Touching positions are vertices of the regions themselves too.
    for (const ShiftedRing& shifted : touching) {
        for (const QPointF& vertex : *shifted.ring)
            offer(exact.snapped(vertex + shifted.shift), false);
    }
    sortCheapestFirst(candidates);
    return candidates;
}
