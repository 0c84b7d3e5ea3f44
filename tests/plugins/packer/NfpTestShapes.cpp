// Seeded shape generators for the no-fit-polygon tests.
#include "NfpTestShapes.h"

#include "NfpOracle.h"

#include <algorithm>
#include <cmath>

namespace nfpshapes {

namespace {

// Random shapes are drawn from a generator that the caller owns and each draw advances, so a shape
// depends on the seed and on all draws before it. Convex shapes are hulls of scattered points,
// stars join points at rising angles, and orthogonal shapes are sized in whole cells of kGridMm
// and then turned. Each random shape is finally passed through startingAt, so that its first
// vertex, the reference point of a no-fit polygon, varies as well. The fixed shapes start at the
// origin and run counter-clockwise.
constexpr double kGridMm = 10.0;

// Both ends are included, and low must not exceed high.
int uniformInt(std::mt19937& rng, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(rng);
}

double uniformReal(std::mt19937& rng, double low, double high)
{
    return std::uniform_real_distribution<double>(low, high)(rng);
}

// The bar lies along the top and the stem reaches down to y = 0. The stem must start right of 0
// and end left of width, and the bar must be lower than height, or edges collapse.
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
    // Points inside the hull are dropped, so the result may have fewer vertices than were drawn.
    const QPolygonF hull = nfporacle::convexHull(points);
    return startingAt(hull, uniformInt(rng, 0, hull.size() - 1));
}

QPolygonF randomStar(std::mt19937& rng, int vertices, double radius, QPointF centre)
{
    QPolygonF star;
    const double step = 2 * M_PI / vertices;
    for (int k = 0; k < vertices; ++k) {
        // The shift of at most 0.3 steps keeps the angles rising, so the outline cannot cross
        // itself. With 8 vertices a step is 45 degrees, and neighbours stay between 18 and 72
        // degrees apart.
        const double angle = step * (k + uniformReal(rng, -0.3, 0.3));
        const double r = radius * uniformReal(rng, 0.35, 1.0);
        star << centre + QPointF(r * std::cos(angle), r * std::sin(angle));
    }
    return startingAt(star, uniformInt(rng, 0, vertices - 1));
}

QPolygonF randomOrthogonal(std::mt19937& rng, int maxCells)
{
    // These are sizes in cells. The shapes below raise them to the least they need, so an L, T or
    // U can exceed a small maxCells.
    const int w = uniformInt(rng, 1, maxCells);
    const int h = uniformInt(rng, 1, maxCells);
    QPolygonF shape;
    switch (uniformInt(rng, 0, 3)) {
    case 0:
        shape = rectangle(w * kGridMm, h * kGridMm);
        break;
    case 1: {
        // Two cells each way leave at least one for the arm or foot and one for the notch.
        const int width = std::max(w, 2);
        const int height = std::max(h, 2);
        shape = lShape(width * kGridMm, height * kGridMm, uniformInt(rng, 1, width - 1) * kGridMm,
                       uniformInt(rng, 1, height - 1) * kGridMm);
        break;
    }
    case 2: {
        const int width = std::max(w, 3);
        const int height = std::max(h, 2);
        // Both ranges keep at least one cell of bar on either side of the stem: with width 4 and
        // stemWidth 2, stemX can only be 1.
        const int stemWidth = uniformInt(rng, 1, width - 2);
        const int stemX = uniformInt(rng, 1, width - stemWidth - 1);
        shape = tShape(width * kGridMm, height * kGridMm, stemX * kGridMm, stemWidth * kGridMm,
                       uniformInt(rng, 1, height - 1) * kGridMm);
        break;
    }
    default: {
        const int width = std::max(w, 3);
        const int height = std::max(h, 2);
        // The slot leaves an arm of at least one cell on each side, just as the stem of the T
        // leaves bar on both sides.
        const int slotWidth = uniformInt(rng, 1, width - 2);
        const int slotX = uniformInt(rng, 1, width - slotWidth - 1);
        shape = uShape(width * kGridMm, height * kGridMm, slotX * kGridMm, slotWidth * kGridMm,
                       uniformInt(rng, 1, height - 1) * kGridMm);
        break;
    }
    }
    shape = quarterTurned(shape, uniformInt(rng, 0, 3));
    return startingAt(shape, uniformInt(rng, 0, shape.size() - 1));
}

QPolygonF quarterTurned(QPolygonF polygon, int turns)
{
    for (QPointF& p : polygon) {
        // Swapping and negating coordinates avoids the rounding of sine and cosine: (10, 20)
        // becomes (-20, 10), then (-10, -20). A negative count leaves the polygon unchanged.
        for (int k = 0; k < turns % 4; ++k)
            p = QPointF(-p.y(), p.x());
    }
    return polygon;
}

QPolygonF reversedKeepingFirst(QPolygonF polygon)
{
    // Vertices 0, 1, 2, 3 become 0, 3, 2, 1. The polygon must not be empty, since the range starts
    // one past its beginning.
    std::reverse(polygon.begin() + 1, polygon.end());
    return polygon;
}

QPolygonF startingAt(const QPolygonF& polygon, int first)
{
    QPolygonF rotated;
    // With first = 2, vertices 0, 1, 2, 3 become 2, 3, 0, 1. The index `first` must not be
    // negative.
    for (int k = 0; k < polygon.size(); ++k)
        rotated << polygon[(first + k) % polygon.size()];
    return rotated;
}

QPolygonF rectangle(double width, double height)
{
    return QPolygonF({{0, 0}, {width, 0}, {width, height}, {0, height}});
}

QPolygonF uShape(double width, double height, double slotX, double slotWidth, double base)
{
    // The third to sixth edges trace the right arm's top, the slot and the left arm's top:
    // uShape(30, 30, 10, 10, 10) has a slot from x 10 to 20, open at the top and with its floor at
    // y = 10.
    return QPolygonF({{0, 0},
                      {width, 0},
                      {width, height},
                      {slotX + slotWidth, height},
                      {slotX + slotWidth, base},
                      {slotX, base},
                      {slotX, height},
                      {0, height}});
}

QPolygonF lShape(double width, double height, double arm, double foot)
{
    return QPolygonF({{0, 0}, {width, 0}, {width, foot}, {arm, foot}, {arm, height}, {0, height}});
}

} // namespace nfpshapes
