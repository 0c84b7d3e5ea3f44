// Seeded shapes for the no-fit-polygon and packing property tests: random
// convex and star-shaped polygons, orthogonal shapes on a 10 mm grid that
// turn by exact quarter turns, so slots and parts fit exactly, and outlines
// with slight bends: long edges bowed a little off their chords, digitised
// circles, ellipses and arcs, collinear runs.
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
// A random star whose tips are cut off by two edges each shorter than 0.1 mm,
// which never limit a slide: such a tip can sink into the other polygon.
QPolygonF bluntStar(std::mt19937& rng, int vertices, double radius, QPointF centre = QPointF());
// A random rectangle, L, T or U shape (the U with a slot from the top) on a
// 10 mm grid, turned by a random number of quarter turns.
QPolygonF randomOrthogonal(std::mt19937& rng, int maxCells);

// A counter-clockwise ellipse of `points` points starting at its right end.
QPolygonF digitisedEllipse(double rx, double ry, int points, QPointF centre = QPointF());
// A counter-clockwise ring sector between two arcs of `points` points each
// (the inner arc concave), from angle 0 through `sweepDegrees`.
QPolygonF digitisedArcBand(double innerRadius, double outerRadius, double sweepDegrees, int points);
// A convex polygon of three to six corners and sides 20 to 200 mm whose
// sides carry vertices standing 0.05 to 1 mm off the chord, all to one side
// (inward or outward, side by side), so every side is a long gentle bend.
QPolygonF randomBentPolygon(std::mt19937& rng);
// A random digitised curve: a circle, an ellipse or an arc band of 32 to 720
// points with radii 1 to 300 mm.
QPolygonF randomDigitisedCurve(std::mt19937& rng);
// The polygon with extra points put exactly on its edges, in runs.
QPolygonF withCollinearRuns(std::mt19937& rng, const QPolygonF& polygon);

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
