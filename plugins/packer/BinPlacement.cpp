// Bin placement.
#include "BinPlacement.h"

#include "PlacementCheck.h"

#include "geometry/ClipperUnits.h"
#include "geometry/PolygonBasics.h"

#include <QDebug>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

namespace {

constexpr double kAreaTolerance = 1e-8;
constexpr double kCleanDistanceUnits = 1.415;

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

ClipperLib::Path toCleanPath(const QPolygonF& polygon, QPointF shift = QPointF())
{
    ClipperLib::Path path;
    path.reserve(static_cast<size_t>(polygon.size()));
    const QPolygonF moved = polygon.translated(shift);
    polygonToIntPath(moved.cbegin(), moved.cend(), path);
    ClipperLib::CleanPolygon(path, kCleanDistanceUnits);
    return path;
}

// A region of rings (positive) and holes (negative) as Clipper paths,
// dropping rings without area.
void addRegion(ClipperLib::Paths& paths, const QVector<QPolygonF>& region, QPointF shift)
{
    for (const QPolygonF& ring : region) {
        if (ring.size() < 3 || std::fabs(signedArea(ring)) < kAreaTolerance)
            continue;
        paths.push_back(toCleanPath(ring, shift));
    }
}

// Whether p lies strictly inside one region (rings and holes with the
// nonzero rule); on any of its outlines is not inside.
bool strictlyInside(const ClipperLib::IntPoint& p, const ClipperLib::Paths& region)
{
    int winding = 0;
    for (const ClipperLib::Path& ring : region) {
        const int location = ClipperLib::PointInPolygon(p, ring);
        if (location == -1)
            return false;
        if (location == 1)
            winding += ClipperLib::Orientation(ring) ? 1 : -1;
    }
    return winding != 0;
}

bool insideOrOn(const ClipperLib::IntPoint& p, const ClipperLib::Paths& region)
{
    int winding = 0;
    for (const ClipperLib::Path& ring : region) {
        const int location = ClipperLib::PointInPolygon(p, ring);
        if (location == -1)
            return true;
        if (location == 1)
            winding += ClipperLib::Orientation(ring) ? 1 : -1;
    }
    return winding != 0;
}

struct Candidate {
    QPointF shift;
    double cost;
    bool onFitRegion; // a vertex of the free region itself, needing no further test
};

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
        std::vector<Candidate> candidates = m_records.empty()
            ? firstCandidates(binNfp->second, first)
            : costedCandidates(part, binNfp->second, nfps);
        for (const Candidate& candidate : candidates) {
            if (!candidate.onFitRegion && !isFree(candidate.shift + first))
                continue;
            if (m_check.accepts(checked, candidate.shift))
                return candidate.shift;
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
    // Empty bin: bin no-fit polygon vertices by smallest x, the first met
    // among equals.
    static std::vector<Candidate> firstCandidates(const QVector<QPolygonF>& binNfp, QPointF first)
    {
        std::vector<Candidate> candidates;
        for (const QPolygonF& ring : binNfp) {
            for (const QPointF& vertex : ring)
                candidates.push_back({vertex - first, vertex.x(), true});
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& x, const Candidate& y) { return x.cost < y.cost; });
        return candidates;
    }

    std::vector<Candidate> costedCandidates(const Record& part, const QVector<QPolygonF>& binNfp,
                                            const std::vector<const QVector<QPolygonF>*>& nfps)
    {
        m_binRegion.clear();
        addRegion(m_binRegion, binNfp, QPointF());
        m_regions.assign(nfps.size(), {});
        m_regionBounds.assign(nfps.size(), {});
        ClipperLib::Clipper clipper;
        clipper.AddPaths(m_binRegion, ClipperLib::ptSubject, true);
        for (size_t j = 0; j < nfps.size(); ++j) {
            addRegion(m_regions[j], *nfps[j], m_records[j].position);
            m_regionBounds[j] = boundsOf(m_regions[j]);
            clipper.AddPaths(m_regions[j], ClipperLib::ptClip, true);
        }
        ClipperLib::Paths fit;
        clipper.Execute(ClipperLib::ctDifference, fit, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        if (m_binRegion.empty())
            fit = freeStretches(binNfp);

        const QRectF placedBox = placedPartsBox();
        const QRectF partBox = part.outline.boundingRect();
        const QPointF first = part.outline.first();
        std::vector<Candidate> candidates;
        const auto offer = [&](QPointF vertex, bool onFitRegion) {
            const QPointF shift = vertex - first;
            candidates.push_back({shift, cost(placedBox, partBox.translated(shift)), onFitRegion});
        };
        const bool stretches = m_binRegion.empty();
        for (const ClipperLib::Path& ring : fit) {
            if (!stretches
                && (ring.size() < 3 || std::fabs(ClipperLib::Area(ring)) < kAreaTolerance * clipperScale * clipperScale))
                continue;
            for (const ClipperLib::IntPoint& p : ring)
                offer(QPointF(clipperUnitsToMm(p.X), clipperUnitsToMm(p.Y)), true);
        }
        // Touching positions the free region has no area around (an exact
        // fit into a slot or a gap) are vertices of the regions themselves.
        for (size_t j = 0; j < nfps.size(); ++j) {
            for (const QPolygonF& ring : *nfps[j]) {
                for (const QPointF& vertex : ring)
                    offer(vertex + m_records[j].position, false);
            }
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& x, const Candidate& y) { return x.cost < y.cost; });
        return candidates;
    }

    // A bin region without area (a part exactly as wide or as tall as the
    // bin): the pieces of its outline that no record's region covers, as
    // open paths whose ends are the candidates.
    ClipperLib::Paths freeStretches(const QVector<QPolygonF>& binNfp) const
    {
        ClipperLib::Clipper clipper;
        for (const QPolygonF& ring : binNfp) {
            if (ring.isEmpty())
                continue;
            ClipperLib::Path line;
            line.reserve(static_cast<size_t>(ring.size()) + 1);
            polygonToIntPath(ring.cbegin(), ring.cend(), line);
            line.push_back(line.front());
            clipper.AddPath(line, ClipperLib::ptSubject, false);
        }
        for (const ClipperLib::Paths& region : m_regions)
            clipper.AddPaths(region, ClipperLib::ptClip, true);
        ClipperLib::PolyTree tree;
        clipper.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        ClipperLib::Paths open;
        ClipperLib::OpenPathsFromPolyTree(tree, open);
        return open;
    }

    // A position of the part's first vertex inside the bin's region and
    // strictly inside no record's region.
    bool isFree(QPointF position) const
    {
        const ClipperLib::IntPoint p = toUnits(position);
        // A bin region without area cannot be tested by winding; the check
        // of the chosen position covers the bin then.
        if (!m_binRegion.empty() && !insideOrOn(p, m_binRegion))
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
        QVector<QPointF> points;
        for (const Record& record : m_records) {
            if (record.obstacle)
                continue;
            const QRectF box = record.outline.boundingRect().translated(record.position);
            points << box.topLeft() << box.bottomRight();
        }
        return points.isEmpty() ? QRectF() : pointsBoundingRect(points);
    }

    static double cost(const QRectF& placedBox, const QRectF& partBox)
    {
        const QRectF box = placedBox.isNull() ? partBox : placedBox.united(partBox);
        return 2 * box.width() + box.height();
    }

    const NfpCache& m_cache;
    PlacementCheck m_check;
    std::vector<Record> m_records; // obstacles first, then the parts placed
    ClipperLib::Paths m_binRegion;
    std::vector<ClipperLib::Paths> m_regions;
    std::vector<ClipperLib::IntRect> m_regionBounds;
};

} // namespace

QRectF pointsBoundingRect(const QVector<QPointF>& points)
{
    const double largest = std::numeric_limits<double>::max();
    QPointF low(largest, largest);
    QPointF high(-largest, -largest);
    for (const QPointF& p : points) {
        low = QPointF(std::min(low.x(), p.x()), std::min(low.y(), p.y()));
        high = QPointF(std::max(high.x(), p.x()), std::max(high.y(), p.y()));
    }
    return QRectF(low, high);
}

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
                progress(90 - static_cast<int>(static_cast<float>(fill.size() * -10) / static_cast<float>(total)));
        }
        if (placements.isEmpty())
            break;
        bins.append(placements);
        remaining = std::move(left);
    }
    return bins;
}
