// Seeded shapes for the no-fit-polygon property tests: random convex and
// star-shaped polygons, and orthogonal shapes on a 10 mm grid that turn by
// exact quarter turns, so slots and parts fit exactly.
#pragma once

#include <QPolygonF>

#include <random>

namespace nfpshapes {

// A counter-clockwise convex polygon of at most `vertices` vertices around
// `centre`, its first vertex at a random place on the hull.
QPolygonF randomConvex(std::mt19937& rng, int vertices, double radius, QPointF centre = QPointF());
// A star-shaped, generally concave, counter-clockwise polygon around centre:
// one vertex per evenly spread angle, radii between 0.35 and 1 times radius.
QPolygonF randomStar(std::mt19937& rng, int vertices, double radius, QPointF centre = QPointF());
// A random rectangle, L, T or U shape (the U with a slot from the top) on a
// 10 mm grid, turned by a random number of quarter turns.
QPolygonF randomOrthogonal(std::mt19937& rng, int maxCells);

// The polygon turned by `turns` quarter turns about the origin, exactly.
QPolygonF quarterTurned(QPolygonF polygon, int turns);
// The same ring in the opposite direction, vertex 0 kept first.
QPolygonF reversedKeepingFirst(QPolygonF polygon);
// The same ring starting at vertex `first`.
QPolygonF startingAt(const QPolygonF& polygon, int first);

// Fixed orthogonal shapes, lower-left corner at the origin, in millimetres.
QPolygonF rectangle(double width, double height);
// An upright U: a base of height `base` with two arms; the slot between the
// arms is slotWidth wide and starts slotX from the left.
QPolygonF uShape(double width, double height, double slotX, double slotWidth, double base);
// An L: the full-height arm is `arm` wide, the foot `foot` high.
QPolygonF lShape(double width, double height, double arm, double foot);

} // namespace nfpshapes
