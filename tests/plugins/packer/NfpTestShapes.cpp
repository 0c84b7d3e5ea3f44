// Seeded shape generators for the no-fit-polygon tests.
#include "NfpTestShapes.h"

#include "NfpOracle.h"

#include <algorithm>
#include <cmath>

namespace nfpshapes {

namespace {

// Multiples of ten are whole numbers that a double holds exactly, so the swaps and negations in
// quarterTurned add no rounding and a 10 mm part meets a 10 mm slot with no gap.
constexpr double kGridMm = 10.0;

// Both ends can be drawn, and low must not exceed high. The callers that pick a start vertex pass
// size - 1, so their ring must have at least one point.
int uniformInt(std::mt19937& rng, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(rng);
}

double uniformReal(std::mt19937& rng, double low, double high)
{
    return std::uniform_real_distribution<double>(low, high)(rng);
}

// The bar lies on top and the stem hangs down to y = 0. The stem must leave some bar on both
// sides: with stemX at 0 the last two vertices would coincide.
QPolygonF tShape(double width, double height, double stemX, double stemWidth, double bar)
{
    return QPolygonF({{stemX, 0},
                      {stemX + stemWidth, 0},
                      {stemX + stemWidth, height - bar},
                      {width, height - bar},
                      {width, height},
                      {0, height},
                      {0, height - bar},
                      {stemX, height - bar}});
}

} // namespace

QPolygonF randomConvex(std::mt19937& rng, int vertices, double radius, QPointF centre)
{
    QPolygonF points;
    for (int k = 0; k < vertices; ++k) {
        const double angle = uniformReal(rng, 0, 2 * M_PI);
        const double r = radius * uniformReal(rng, 0.5, 1.0);
        points << centre + QPointF(r * std::cos(angle), r * std::sin(angle));
    }
    const QPolygonF hull = nfporacle::convexHull(points);
    // The range comes from the hull, not from `vertices`, because points inside the hull are
    // dropped and the hull may be smaller.
    return startingAt(hull, uniformInt(rng, 0, hull.size() - 1));
}

QPolygonF randomStar(std::mt19937& rng, int vertices, double radius, QPointF centre)
{
    QPolygonF star;
    const double step = 2 * M_PI / vertices;
    for (int k = 0; k < vertices; ++k) {
        // A jitter of 0.3 of a step either way keeps neighbouring angles 0.4 to 1.6 steps apart,
        // so the vertices stay in angular order and the ring cannot cross itself. With five
        // vertices the gaps are 28.8 to 115.2 degrees; from four vertices up they stay below 180,
        // which keeps the centre inside.
        const double angle = step * (k + uniformReal(rng, -0.3, 0.3));
        const double r = radius * uniformReal(rng, 0.35, 1.0);
        star << centre + QPointF(r * std::cos(angle), r * std::sin(angle));
    }
    return startingAt(star, uniformInt(rng, 0, vertices - 1));
}

QPolygonF bluntStar(std::mt19937& rng, int vertices, double radius, QPointF centre)
{
    const QPolygonF star = randomStar(rng, vertices, radius, centre);
    std::uniform_real_distribution<double> cut(0.01, 0.09);
    QPolygonF blunt;
    for (int k = 0; k < star.size(); ++k) {
        const QPointF previous = star[(k + star.size() - 1) % star.size()];
        const QPointF here = star[k];
        const QPointF next = star[(k + 1) % star.size()];
        // A point 0.01 to 0.09 mm from the corner towards a neighbour. The neighbour must not
        // coincide with the corner, as the division is by their distance.
        const auto toward = [&](QPointF to) {
            const QPointF d = to - here;
            return here + d * (cut(rng) / std::hypot(d.x(), d.y()));
        };
        blunt << toward(previous) << toward(next);
    }
    return blunt;
}

QPolygonF randomOrthogonal(std::mt19937& rng, int maxCells)
{
    // These are sizes in cells. The cases below raise them to the least their shape needs, so even
    // with maxCells at 1 a T or U is 3 by 2 cells.
    const int w = uniformInt(rng, 1, maxCells);
    const int h = uniformInt(rng, 1, maxCells);
    QPolygonF shape;
    switch (uniformInt(rng, 0, 3)) {
    case 0:
        shape = rectangle(w * kGridMm, h * kGridMm);
        break;
    case 1: {
        const int width = std::max(w, 2);
        const int height = std::max(h, 2);
        shape = lShape(width * kGridMm, height * kGridMm, uniformInt(rng, 1, width - 1) * kGridMm,
                       uniformInt(rng, 1, height - 1) * kGridMm);
        break;
    }
    case 2: {
        const int width = std::max(w, 3);
        const int height = std::max(h, 2);
        const int stemWidth = uniformInt(rng, 1, width - 2);
        // At least one cell of bar remains on either side: for width 5 and stemWidth 2, stemX is 1
        // or 2, which leaves two cells or one on the right.
        const int stemX = uniformInt(rng, 1, width - stemWidth - 1);
        shape = tShape(width * kGridMm, height * kGridMm, stemX * kGridMm, stemWidth * kGridMm,
                       uniformInt(rng, 1, height - 1) * kGridMm);
        break;
    }
    default: {
        const int width = std::max(w, 3);
        const int height = std::max(h, 2);
        const int slotWidth = uniformInt(rng, 1, width - 2);
        const int slotX = uniformInt(rng, 1, width - slotWidth - 1);
        shape = uShape(width * kGridMm, height * kGridMm, slotX * kGridMm, slotWidth * kGridMm,
                       uniformInt(rng, 1, height - 1) * kGridMm);
        break;
    }
    }
    // The turn is about the origin and the shape is not moved back: a 20 x 10 rectangle turned
    // once spans x from -10 to 0.
    shape = quarterTurned(shape, uniformInt(rng, 0, 3));
    return startingAt(shape, uniformInt(rng, 0, shape.size() - 1));
}

QPolygonF digitisedEllipse(double rx, double ry, int points, QPointF centre)
{
    QPolygonF ring;
    for (int k = 0; k < points; ++k) {
        const double a = 2 * M_PI * k / points;
        ring << centre + QPointF(rx * std::cos(a), ry * std::sin(a));
    }
    return ring;
}

QPolygonF digitisedArcBand(double innerRadius, double outerRadius, double sweepDegrees, int points)
{
    const double sweep = sweepDegrees * M_PI / 180;
    QPolygonF ring;
    for (int k = 0; k < points; ++k) {
        // Dividing by points - 1 puts a point on both ends of the arc, so `points` must be at
        // least 2. Four points over 90 degrees fall at 0, 30, 60 and 90.
        const double a = sweep * k / (points - 1);
        ring << QPointF(outerRadius * std::cos(a), outerRadius * std::sin(a));
    }
    // The inner arc runs backwards so that the ring stays counter-clockwise; the straight ends are
    // the edges joining the two arcs.
    for (int k = points - 1; k >= 0; --k) {
        const double a = sweep * k / (points - 1);
        ring << QPointF(innerRadius * std::cos(a), innerRadius * std::sin(a));
    }
    return ring;
}

QPolygonF randomBentPolygon(std::mt19937& rng)
{
    // Corners on a circle, spaced so every side is 20 to 200 mm long.
    const int corners = uniformInt(rng, 3, 6);
    const double radius = uniformReal(rng, 20, 100);
    QPolygonF base;
    const double step = 2 * M_PI / corners;
    for (int k = 0; k < corners; ++k) {
        const double a = step * (k + uniformReal(rng, -0.15, 0.15));
        base << QPointF(radius * std::cos(a), radius * std::sin(a));
    }
    QPolygonF bent;
    for (int k = 0; k < corners; ++k) {
        const QPointF from = base[k];
        const QPointF to = base[(k + 1) % corners];
        const QPointF along = to - from;
        const double length = std::hypot(along.x(), along.y());
        // The base runs counter-clockwise, so its outside is on the right of each side: a side
        // along +x gives (0, -1).
        const QPointF outward(along.y() / length, -along.x() / length);
        const double side = uniformInt(rng, 0, 1) ? 1.0 : -1.0;
        const double bow = uniformReal(rng, 0.05, 1.0);
        // The full bow is reached only by a vertex at mid-chord: one inner vertex stands at it,
        // while two, at t = 1/3 and 2/3, stand at 8/9 of it.
        const int inner = uniformInt(rng, 1, 40);
        bent << from;
        for (int i = 1; i <= inner; ++i) {
            const double t = double(i) / (inner + 1);
            // A parabola over the chord, its peak `bow` off it.
            bent << from + along * t + outward * (side * bow * 4 * t * (1 - t));
        }
    }
    return bent;
}

QPolygonF randomDigitisedCurve(std::mt19937& rng)
{
    const int points = uniformInt(rng, 32, 720);
    // Drawn evenly in the logarithm, so small radii are as well represented as large ones: half
    // the draws fall below about 17 mm.
    const double r = std::exp(uniformReal(rng, std::log(1.0), std::log(300.0)));
    switch (uniformInt(rng, 0, 2)) {
    case 0:
        return digitisedEllipse(r, r, points);
    case 1:
        // Since r is at least 1, the floor of 1 mm never makes the second radius larger than the
        // first.
        return digitisedEllipse(r, std::max(1.0, r * uniformReal(rng, 0.1, 0.9)), points);
    default:
        return digitisedArcBand(r * uniformReal(rng, 0.3, 0.9), r, uniformReal(rng, 30, 300), points / 2);
    }
}

QPolygonF withCollinearRuns(std::mt19937& rng, const QPolygonF& polygon)
{
    QPolygonF result;
    for (int k = 0; k < polygon.size(); ++k) {
        const QPointF from = polygon[k];
        const QPointF to = polygon[(k + 1) % polygon.size()];
        result << from;
        // Extra points divide the edge evenly: three on an edge from (0, 0) to (40, 0) fall at x =
        // 10, 20 and 30. With none drawn, the edge stays as it was.
        const int extra = uniformInt(rng, 0, 5);
        for (int i = 1; i <= extra; ++i)
            result << from + (to - from) * (double(i) / (extra + 1));
    }
    return result;
}

QPolygonF quarterTurned(QPolygonF polygon, int turns)
{
    // Swapping and negating coordinates avoids the rounding of a sine and cosine. A negative count
    // of turns leaves the polygon unchanged.
    for (QPointF& p : polygon) {
        for (int k = 0; k < turns % 4; ++k)
            p = QPointF(-p.y(), p.x());
    }
    return polygon;
}

QPolygonF reversedKeepingFirst(QPolygonF polygon)
{
    // Vertices 0, 1, 2, 3 become 0, 3, 2, 1. The ring must not be empty, since the reversal starts
    // one past its beginning.
    std::reverse(polygon.begin() + 1, polygon.end());
    return polygon;
}

// Direction and shape stay the same, but vertex 0 is the point whose positions a no-fit polygon
// describes, so the choice shifts the expected loop. Starting four vertices at 2 gives 2, 3, 0, 1.
QPolygonF startingAt(const QPolygonF& polygon, int first)
{
    QPolygonF rotated;
    for (int k = 0; k < polygon.size(); ++k)
        rotated << polygon[(first + k) % polygon.size()];
    return rotated;
}

QPolygonF rectangle(double width, double height)
{
    return QPolygonF({{0, 0}, {width, 0}, {width, height}, {0, height}});
}

// With (30, 30, 10, 10, 10) the slot spans x from 10 to 20 and is open from y = 10 upwards. Both
// arms need a width above zero, and base must be below height.
QPolygonF uShape(double width, double height, double slotX, double slotWidth, double base)
{
    return QPolygonF({{0, 0},
                      {width, 0},
                      {width, height},
                      {slotX + slotWidth, height},
                      {slotX + slotWidth, base},
                      {slotX, base},
                      {slotX, height},
                      {0, height}});
}

// The notch at the upper right measures width - arm by height - foot: (40, 40, 10, 10) leaves
// exactly 30 x 30.
QPolygonF lShape(double width, double height, double arm, double foot)
{
    return QPolygonF({{0, 0}, {width, 0}, {width, foot}, {arm, foot}, {arm, height}, {0, height}});
}

} // namespace nfpshapes
