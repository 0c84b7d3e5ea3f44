// Boolean operations on polygon lists through Clipper.
#include "geometry/PolygonBoolean.h"

#include "geometry/ClipperPaths.h"

#include <QDebug>

namespace {

void addPolygons(ClipperLib::Clipper& clipper, const QList<QPolygonF>& polygons,
                 ClipperLib::PolyType role)
{
    for (const QPolygonF& polygon : polygons)
        clipper.AddPath(toCleanClipperPath(polygon), role, true);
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
