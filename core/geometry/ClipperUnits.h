// Carrying millimetre coordinates to and from Clipper's 64-bit integer units.
// Every conversion to Clipper in the project goes through mmToClipperUnits, so
// a coordinate that no integer can hold is reported instead of being cast.
#pragma once

#include <QList>
#include <QPointF>
#include <QPolygonF>

#include <polyclipping/clipper.hpp>

// Clipper integer units per millimetre, in both directions: a round trip keeps
// 0.00001 mm.
constexpr double clipperScale = 100000.0;

// A coordinate that is not a number, infinite, or beyond the range Clipper
// accepts (|value| < 2^62 units). Derives from Clipper's own exception, so one
// handler catches this and Clipper's "coordinate outside allowed range".
class ClipperCoordinateError : public ClipperLib::clipperException {
public:
    explicit ClipperCoordinateError(double mm);
};

// mm × clipperScale truncated toward zero. Throws ClipperCoordinateError for
// NaN, infinities and products whose magnitude reaches 2^62.
ClipperLib::cInt mmToClipperUnits(double mm);

// units converted to double and divided by clipperScale.
double clipperUnitsToMm(ClipperLib::cInt units);

// Appends one IntPoint per point of [first, last), in order, through
// mmToClipperUnits (so it throws as that does; points appended before the bad
// one stay in the path). Callers reserve the path first.
template <typename PointIterator>
void polygonToIntPath(PointIterator first, PointIterator last, ClipperLib::Path& path)
{
    for (; first != last; ++first)
        path.emplace_back(mmToClipperUnits(first->x()), mmToClipperUnits(first->y()));
}

// One point per IntPoint, in order; an empty path gives an empty polygon.
QPolygonF intPathToPolygon(ClipperLib::Path path);

// One polygon per path, in order, through intPathToPolygon.
QList<QPolygonF> pathsToPolygons(const ClipperLib::Paths& paths);
