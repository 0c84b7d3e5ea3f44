// Boolean operations on polygon lists through Clipper.
#include "geometry/PolygonBoolean.h"

#include "geometry/ClipperUnits.h"

#include <QDebug>

namespace {

// Points closer than this (in Clipper units, about √2) are merged before
// clipping, which keeps Clipper away from slivers made by the truncation.
constexpr double kCleanDistanceUnits = 1.415;

void addPolygons(ClipperLib::Clipper& clipper, const QList<QPolygonF>& polygons,
                 ClipperLib::PolyType role)
{
    for (const QPolygonF& polygon : polygons) {
        ClipperLib::Path path;
        path.reserve(static_cast<size_t>(polygon.size()));
        polygonToIntPath(polygon.cbegin(), polygon.cend(), path);
        ClipperLib::CleanPolygon(path, kCleanDistanceUnits);
        clipper.AddPath(path, role, true);
    }
}

} // namespace

QList<QPolygonF> clipPolygonLists(const QList<QPolygonF>& subjects, const QList<QPolygonF>& clips,
                                  ClipperLib::ClipType type)
{
    ClipperLib::Clipper clipper;
    addPolygons(clipper, subjects, ClipperLib::ptSubject);
    addPolygons(clipper, clips, ClipperLib::ptClip);
    ClipperLib::Paths solution;
    if (!clipper.Execute(type, solution, ClipperLib::pftPositive, ClipperLib::pftPositive)) {
        qDebug() << "Polygon clipping failed; the result is left empty.";
        return {};
    }
    return pathsToPolygons(solution);
}

QList<QPolygonF> subtractPolygons(const QList<QPolygonF>& subjects, const QList<QPolygonF>& clips)
{
    return clipPolygonLists(subjects, clips, ClipperLib::ctDifference);
}
