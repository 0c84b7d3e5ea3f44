// Measures and transforms of millimetre polygons that the layout, the packer
// and the shape plug-ins share. A polygon is read as a closed ring; none of
// these adds or removes a closing point. All are pure and re-entrant.
#pragma once

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

// The points at `indices`, in list order. The indices must be valid.
QPolygonF pointsAtIndices(const QPolygonF& polygon, const QList<int>& indices);

// Half the shoelace sum including the closing edge: positive when the points
// run counter-clockwise with y up (clockwise on Qt's y-down screen). Fewer
// than three points give 0; a repeated closing point changes nothing.
double signedArea(const QPolygonF& polygon);

// The polygon with its points in reverse order when signedArea is negative,
// else unchanged, so its signed area is never negative.
QPolygonF positivelyOriented(QPolygonF polygon);

// The point turned by minus `degrees`, as QTransform::rotate(-degrees) maps
// it: an item's rotation turns a point of the rotated item back.
QPointF rotatePoint(QPointF point, double degrees);

// rotatePoint applied to every point.
QPolygonF rotatePolygon(const QPolygonF& polygon, double degrees);

// Every point scaled about the origin.
QPolygonF scalePolygon(const QPolygonF& polygon, double sx, double sy);

// Three corners relative to the top-left corner: (0, 0), (width, 0),
// (width, height). They span the rectangle's size; the fourth corner is left
// out on purpose.
QPolygonF rectToPolygon(const QRectF& rect);
