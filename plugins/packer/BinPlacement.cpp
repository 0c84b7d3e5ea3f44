// Bin placement.
#include "BinPlacement.h"

#include "PackingProgress.h"
#include "PlacementCheck.h"

#include "geometry/ClipperPaths.h"
#include "geometry/PolygonBasics.h"

#include <QDebug>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <optional>

namespace {

constexpr double kAreaTolerance = 1e-8;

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
        std::vector<NfpKey> keys;
        for (const Record& placed : m_records) {
            keys.push_back({placed.itemId, part.itemId, false, placed.rotation, part.rotation});
            const auto found = m_cache.find(keys.back());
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
            : costedCandidates(part, binNfp->second, keys, nfps);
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
                                            const std::vector<NfpKey>& keys,
                                            const std::vector<const QVector<QPolygonF>*>& nfps)
    {
        m_binRegion = widenedRegion(binNfp, kExactFitSlackMm);
        m_regions.assign(nfps.size(), {});
        m_regionBounds.assign(nfps.size(), {});
        ClipperLib::Clipper clipper;
        clipper.AddPaths(m_binRegion, ClipperLib::ptSubject, true);
        for (size_t j = 0; j < nfps.size(); ++j) {
            m_regions[j] = translatedPaths(shrunkNfp(keys[j], *nfps[j]), toUnits(m_records[j].position));
            m_regionBounds[j] = boundsOf(m_regions[j]);
            clipper.AddPaths(m_regions[j], ClipperLib::ptClip, true);
        }
        ClipperLib::Paths fit;
        clipper.Execute(ClipperLib::ctDifference, fit, ClipperLib::pftNonZero, ClipperLib::pftNonZero);

        const ExactCoordinates exact = exactCoordinates(part, binNfp, nfps);
        const QRectF placedBox = placedPartsBox();
        const QRectF partBox = part.outline.boundingRect();
        const QPointF first = part.outline.first();
        std::vector<Candidate> candidates;
        const auto offer = [&](QPointF vertex, bool onFitRegion) {
            const QPointF shift = vertex - first;
            candidates.push_back({shift, cost(placedBox, partBox.translated(shift)), onFitRegion});
        };
        for (const ClipperLib::Path& ring : fit) {
            // Pieces of the free region far smaller than the tolerance of
            // the no-fit polygons are kept: such a sliver is where the slack
            // opened an exact fit in a corner.
            if (ring.size() < 3 || ClipperLib::Area(ring) == 0)
                continue;
            for (const ClipperLib::IntPoint& p : ring) {
                const QPointF corner(clipperUnitsToMm(p.X), clipperUnitsToMm(p.Y));
                const QPointF snapped = exact.snapped(corner);
                offer(snapped, snapped == corner);
            }
        }
        // Touching positions are vertices of the regions themselves too.
        for (size_t j = 0; j < nfps.size(); ++j) {
            for (const QPolygonF& ring : *nfps[j]) {
                for (const QPointF& vertex : ring)
                    offer(exact.snapped(vertex + m_records[j].position), false);
            }
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& x, const Candidate& y) { return x.cost < y.cost; });
        return candidates;
    }

    // Where a candidate is moved back to when it lies within a few slacks:
    // a position at which a vertex of the part lies on the line of a vertex
    // of the bin or of a record (an edge flush with an edge), else a vertex
    // of an unwidened region (a region from Clipper's Minkowski sums was made
    // with slack itself). An exact fit then sits exactly in place.
    struct ExactCoordinates {
        std::vector<double> regionXs, regionYs;   // positions of the first vertex
        std::vector<double> outlineXs, outlineYs; // positions of any vertex
        std::vector<double> offsetXs, offsetYs;   // each vertex of the part less its first

        QPointF snapped(QPointF p) const
        {
            return QPointF(snap(regionXs, outlineXs, offsetXs, p.x()), snap(regionYs, outlineYs, offsetYs, p.y()));
        }

        static double snap(const std::vector<double>& region, const std::vector<double>& outline,
                           const std::vector<double>& offsets, double v)
        {
            double best = v;
            double distance = 4 * kExactFitSlackMm;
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
    };

    ExactCoordinates exactCoordinates(const Record& part, const QVector<QPolygonF>& binNfp,
                                      const std::vector<const QVector<QPolygonF>*>& nfps) const
    {
        ExactCoordinates exact;
        const auto add = [](std::vector<double>& xs, std::vector<double>& ys, const QPolygonF& ring, QPointF shift) {
            for (const QPointF& p : ring) {
                xs.push_back(p.x() + shift.x());
                ys.push_back(p.y() + shift.y());
            }
        };
        for (const QPolygonF& ring : binNfp)
            add(exact.regionXs, exact.regionYs, ring, QPointF());
        for (size_t j = 0; j < nfps.size(); ++j) {
            for (const QPolygonF& ring : *nfps[j])
                add(exact.regionXs, exact.regionYs, ring, m_records[j].position);
        }
        add(exact.outlineXs, exact.outlineYs, m_binOutline, QPointF());
        for (const Record& record : m_records)
            add(exact.outlineXs, exact.outlineYs, record.outline, record.position);
        const QPointF first = part.outline.first();
        add(exact.offsetXs, exact.offsetYs, part.outline, -first);
        for (std::vector<double>* values : {&exact.regionXs, &exact.regionYs, &exact.outlineXs, &exact.outlineYs,
                                            &exact.offsetXs, &exact.offsetYs}) {
            std::sort(values->begin(), values->end());
            values->erase(std::unique(values->begin(), values->end()), values->end());
        }
        return exact;
    }

    // A record's region shrunk by the slack, at the record's own origin;
    // kept per pair, as every later part of the bin meets it again.
    const ClipperLib::Paths& shrunkNfp(const NfpKey& key, const QVector<QPolygonF>& nfp)
    {
        const auto found = m_shrunkNfps.find(key);
        if (found != m_shrunkNfps.end())
            return found->second;
        ClipperLib::Paths region;
        addRegion(region, nfp);
        return m_shrunkNfps.emplace(key, offsetClosedPaths(region, -kExactFitSlackMm)).first->second;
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

    static double cost(const QRectF& placedBox, const QRectF& partBox)
    {
        const QRectF box = placedBox.isNull() ? partBox : placedBox.united(partBox);
        return 2 * box.width() + box.height();
    }

    const NfpCache& m_cache;
    PlacementCheck m_check;
    QPolygonF m_binOutline;
    std::vector<Record> m_records; // obstacles first, then the parts placed
    ClipperLib::Paths m_binRegion;
    std::vector<ClipperLib::Paths> m_regions;
    std::vector<ClipperLib::IntRect> m_regionBounds;
    std::map<NfpKey, ClipperLib::Paths> m_shrunkNfps;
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
