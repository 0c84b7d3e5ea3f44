// Judging packings by their drawn outlines, with Clipper.
#include "DrawnPackingJudge.h"

#include "geometry/ClipperUnits.h"

#include <QRectF>

#include <polyclipping/clipper.hpp>

#include <cmath>

namespace drawnjudge {

namespace {

// Areas below this, in square millimetres, are Clipper's rounding.
constexpr double kAreaFloorMm2 = 1e-9;

// Converts millimetres to Clipper's integer units, of which clipperScale make up one millimetre.
ClipperLib::Path toPath(const QPolygonF& ring)
{
    ClipperLib::Path path;
    polygonToIntPath(ring.cbegin(), ring.cend(), path);
    return path;
}

// Each ring filled by itself, whatever its direction, all united.
ClipperLib::Paths regionOf(const QVector<QPolygonF>& rings)
{
    ClipperLib::Clipper clipper;
    for (const QPolygonF& ring : rings) {
        ClipperLib::Paths pieces;
        // Splits a ring that crosses itself into simple pieces, with outer boundaries oriented
        // positively and holes negatively.
        ClipperLib::SimplifyPolygon(toPath(ring), pieces, ClipperLib::pftNonZero);
        for (const ClipperLib::Path& piece : pieces) {
            // Leaves out the holes, so each ring counts as solid. The union below can still have a
            // hole where several rings enclose a gap.
            if (ClipperLib::Orientation(piece))
                clipper.AddPath(piece, ClipperLib::ptSubject, true);
        }
    }
    ClipperLib::Paths region;
    clipper.Execute(ClipperLib::ctUnion, region, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return region;
}

// The negative distance moves the boundary inwards. Parts narrower than twice `byMm` vanish, and
// the result can be empty.
ClipperLib::Paths shrunk(const ClipperLib::Paths& region, double byMm)
{
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.AddPaths(region, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths result;
    offset.Execute(result, -byMm * clipperScale);
    return result;
}

// Holes have negative area in Clipper, so the plain sum already subtracts them. The division by
// the squared scale turns square units into square millimetres.
double areaOf(ClipperLib::ClipType type, const ClipperLib::Paths& subject, const ClipperLib::Paths& clip)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    ClipperLib::Paths result;
    clipper.Execute(type, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double area = 0;
    for (const ClipperLib::Path& path : result)
        area += ClipperLib::Area(path);
    return std::fabs(area) / (clipperScale * clipperScale);
}

// Uniting with a null rectangle returns the other one, so the first ring sets the bounds. Without
// rings they stay null.
QRectF boundsOf(const QVector<QPolygonF>& rings)
{
    QRectF bounds;
    for (const QPolygonF& ring : rings)
        bounds = bounds.united(ring.boundingRect());
    return bounds;
}

// Holds what the pair loop needs again and again, so each item's regions are computed only once.
struct Judged {
    ClipperLib::Paths region;
    ClipperLib::Paths inner; // shrunk by the reach
    QRectF bounds;
};

} // namespace

// Returns one line per broken rule, and an empty list if the packing holds. `judged` runs parallel
// to `items`, and each pair is tested once because j starts after i.
std::vector<std::string> packingProblems(const std::vector<DrawnItem>& items, const QVector<QPolygonF>& area,
                                         const QVector<QPolygonF>& keptFree)
{
    std::vector<std::string> problems;
    const ClipperLib::Paths areaRegion = regionOf(area);
    const ClipperLib::Paths keptFreeRegion = regionOf(keptFree);
    std::vector<Judged> judged;
    for (const DrawnItem& item : items) {
        const ClipperLib::Paths region = regionOf(item.rings);
        judged.push_back({region, shrunk(region, kReachMm), boundsOf(item.rings)});
    }
    for (size_t i = 0; i < items.size(); ++i) {
        // What is left of the shrunk item after removing the area lies outside it, so reaching
        // over the edge by no more than kReachMm is not reported.
        if (areaOf(ClipperLib::ctDifference, judged[i].inner, areaRegion) > kAreaFloorMm2)
            problems.push_back(items[i].name + " reaches outside its area");
        if (!keptFree.isEmpty() && areaOf(ClipperLib::ctIntersection, judged[i].inner, keptFreeRegion) > kAreaFloorMm2)
            problems.push_back(items[i].name + " reaches into a kept-free region");
        for (size_t j = i + 1; j < items.size(); ++j) {
            // Items in different bins cannot collide, and the cheap test of the bounds spares most
            // distant pairs the Clipper run.
            if (items[i].bin != items[j].bin || !judged[i].bounds.intersects(judged[j].bounds))
                continue;
            // Only one side is shrunk. Shrinking both would let two items overlap by up to twice
            // kReachMm before it is reported.
            if (areaOf(ClipperLib::ctIntersection, judged[i].inner, judged[j].region) > kAreaFloorMm2)
                problems.push_back(items[i].name + " and " + items[j].name + " overlap");
        }
    }
    return problems;
}

// One problem per line; the text is empty when there are none.
std::string joined(const std::vector<std::string>& problems)
{
    std::string text;
    for (const std::string& problem : problems)
        text += problem + "\n";
    return text;
}

} // namespace drawnjudge
