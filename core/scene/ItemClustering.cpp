// Overlap and proximity tests between clusters of layout items, and the merge
// passes that join overlapping clusters.
#include "scene/ItemClustering.h"

#include "items/LayoutItem.h"

#include <QGraphicsPathItem>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// Two points touch when their Manhattan distance is below this, in mm.
constexpr double kTouchDistanceMm = 0.5;

// What the pair tests need of one item: its stroked shape in scene
// coordinates, the rectangle of its control points, and its element points
// sorted by x for the proximity search.
struct SceneOutline {
    QPainterPath path;
    QRectF reach;
    std::vector<QPointF> pointsByX;
};

// The element points of a path, sorted by x. Points with a NaN or infinite
// coordinate are left out: they are never closer than the touch distance to
// anything, and they would break the ordering.
std::vector<QPointF> sortedElementPoints(const QPainterPath& path)
{
    std::vector<QPointF> points;
    points.reserve(std::size_t(path.elementCount()));
    for (int k = 0; k < path.elementCount(); ++k) {
        const QPainterPath::Element element = path.elementAt(k);
        if (std::isfinite(element.x) && std::isfinite(element.y))
            points.emplace_back(element.x, element.y);
    }
    std::sort(points.begin(), points.end(), [](const QPointF& p, const QPointF& q) { return p.x() < q.x(); });
    return points;
}

// Whether some point of `few` and some point of `many`, both sorted by x, are
// closer than the touch distance.
bool sortedPointsTouch(const std::vector<QPointF>& few, const std::vector<QPointF>& many)
{
    if (few.size() > many.size())
        return sortedPointsTouch(many, few);
    for (const QPointF& p : few) {
        auto q = std::lower_bound(many.begin(), many.end(), p.x() - kTouchDistanceMm,
                                  [](const QPointF& point, double x) { return point.x() < x; });
        for (; q != many.end() && q->x() - p.x() < kTouchDistanceMm; ++q) {
            if (std::abs(q->x() - p.x()) + std::abs(q->y() - p.y()) < kTouchDistanceMm)
                return true;
        }
    }
    return false;
}

// True when no point of one rectangle comes within the touch distance of the
// other along x or y. Then their paths can neither touch nor intersect.
bool farApart(const QRectF& a, const QRectF& b)
{
    return b.left() - a.right() >= kTouchDistanceMm || a.left() - b.right() >= kTouchDistanceMm ||
           b.top() - a.bottom() >= kTouchDistanceMm || a.top() - b.bottom() >= kTouchDistanceMm;
}

SceneOutline sceneOutlineOf(const LayoutItem* item)
{
    SceneOutline outline;
    outline.path = item->mapToScene(item->QGraphicsPathItem::shape());
    outline.reach = outline.path.controlPointRect();
    outline.pointsByX = sortedElementPoints(outline.path);
    return outline;
}

// Scene outlines made on first use and kept while the cache lives, so that a
// clustering run strokes every item once instead of once per pair.
class SceneOutlineCache {
public:
    const SceneOutline& outlineOf(const LayoutItem* item)
    {
        auto found = outlines.find(item);
        if (found == outlines.end())
            found = outlines.emplace(item, sceneOutlineOf(item)).first;
        return found->second;
    }

private:
    std::unordered_map<const LayoutItem*, SceneOutline> outlines;
};

bool outlinesMeet(const SceneOutline& x, const SceneOutline& y)
{
    if (x.path.elementCount() == 0 || y.path.elementCount() == 0 || farApart(x.reach, y.reach))
        return false;
    return sortedPointsTouch(x.pointsByX, y.pointsByX) || x.path.intersects(y.path);
}

bool clustersOverlap(const ItemCluster& a, const ItemCluster& b, SceneOutlineCache& cache)
{
    if (a.bounds.contains(b.bounds) || b.bounds.contains(a.bounds))
        return true;
    if (!a.bounds.intersects(b.bounds))
        return false;
    for (const LayoutItem* x : a.items) {
        if (!x)
            continue;
        const SceneOutline& outlineX = cache.outlineOf(x);
        for (const LayoutItem* y : b.items) {
            if (y && outlinesMeet(outlineX, cache.outlineOf(y)))
                return true;
        }
    }
    return false;
}

} // namespace

bool itemsOverlap(const ItemCluster& a, const ItemCluster& b)
{
    SceneOutlineCache cache;
    return clustersOverlap(a, b, cache);
}

bool pathsTouch(const QPainterPath& a, const QPainterPath& b)
{
    return sortedPointsTouch(sortedElementPoints(a), sortedElementPoints(b));
}

QList<ItemCluster> mergeOverlappingClusters(QList<ItemCluster> clusters)
{
    SceneOutlineCache cache;
    bool merged = true;
    while (merged && clusters.size() >= 2) {
        merged = false;
        for (int i = 0; i < clusters.size() - 1; ++i) {
            int j = i + 1;
            while (j < clusters.size()) {
                if (!clustersOverlap(clusters[i], clusters[j], cache)) {
                    ++j;
                    continue;
                }
                ItemCluster& target = clusters[i];
                target.bounds = target.bounds.united(clusters[j].bounds);
                target.items.append(clusters[j].items);
                clusters.removeAt(j);
                merged = true;
            }
        }
    }
    return clusters;
}
