// Boolean operations of Clipper on two lists of millimetre polygons.
#pragma once

#include <QList>
#include <QPolygonF>

#include <polyclipping/clipper.hpp>

// Subjects and clips are read as closed rings with the positive fill rule;
// each is cleaned at 1.415 Clipper units before it is added. The result holds
// one polygon per output path in Clipper's order, outer rings and holes alike,
// none closed by a repeated point.
// Empty subjects give an empty list for an intersection or a difference; a
// union of no subjects gives the union of the clips. When Clipper reports failure a debug
// line is written and the result is empty. Coordinates Clipper cannot hold
// throw ClipperLib::clipperException (see ClipperUnits.h).
QList<QPolygonF> clipPolygonLists(const QList<QPolygonF>& subjects, const QList<QPolygonF>& clips,
                                  ClipperLib::ClipType type);

// clipPolygonLists(subjects, clips, ctDifference).
QList<QPolygonF> subtractPolygons(const QList<QPolygonF>& subjects, const QList<QPolygonF>& clips);
