// Cleaning, convex hull and simplification by level. The worked cases pin the
// exact points; random outlines are checked against Clipper for containment.
#include "geometry/PolygonSimplification.h"

#include "geometry/PolygonBasics.h"
#include "geometry/PolygonBoolean.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <random>

namespace {

constexpr double kPi = 3.14159265358979323846;

QPolygonF polygon(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

// (0, 0), (0.4, 0), then a corner at (0.4, 0) turning by `degrees`, then a
// far point: whether (0.4, 0) survives tells whether that turn alone is
// kept. The arms are short enough that dropping the corner of a turn below
// 2.5626 degrees moves the outline by less than the cleaning tolerance.
QPolygonF singleTurn(double degrees)
{
    const double a = degrees * kPi / 180.0;
    // The arms of 0.4 mm are longer than the 0.2 mm closeness limit, so closeness can't be what
    // drops the corner. 1 - cos 2.5626° is just above 0.001, while 1 - cos 2.5° is about 0.00095.
    return polygon({{0, 0}, {0.4, 0}, {0.4 + 0.4 * std::cos(a), 0.4 * std::sin(a)}, {0, 30}});
}

// Points on a circle of `radius` mm, one every `stepDegrees`,
// counter-clockwise.
QPolygonF arc(int count, double stepDegrees, double radius)
{
    // The run is open: 30 points in steps of 1 degree end at 29 degrees, and the closing edge is a
    // long chord back to the start.
    QPolygonF points;
    for (int i = 0; i < count; ++i) {
        const double a = i * stepDegrees * kPi / 180.0;
        points.append(QPointF(radius * std::cos(a), radius * std::sin(a)));
    }
    return points;
}

// Points of the ellipse with semi-axes 130.6 and 31.6 mm whose bounding box
// starts at the origin, counter-clockwise from its right end.
QPolygonF ellipse(int count)
{
    QPolygonF points;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * kPi * i / count;
        // Adding the semi-axes to the centre shifts the box to run from 0 to 261.2 across and 0 to
        // 63.2 down, the values the bounding box check relies on.
        points.append(QPointF(130.6 + 130.6 * std::cos(a), 31.6 + 31.6 * std::sin(a)));
    }
    return points;
}

double segmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    // t is the place of the foot of the perpendicular along the segment. Clamping it to 0..1
    // measures points beyond an end to that end, and a segment of no length gets t = 0, the
    // distance to `a`, without a division by zero.
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF closest = a + ab * t;
    return std::hypot(p.x() - closest.x(), p.y() - closest.y());
}

// How far the point lies from the closed ring.
double ringDistance(QPointF p, const QPolygonF& ring)
{
    double best = std::numeric_limits<double>::infinity();
    // The index wraps round, so the edge from the last point back to the first is measured too.
    for (int k = 0; k < ring.size(); ++k)
        best = std::min(best, segmentDistance(p, ring[k], ring[(k + 1) % ring.size()]));
    return best;
}

// The largest distance of a drawn point from the cleaned ring.
double largestCut(const QPolygonF& drawn, const QPolygonF& cleaned)
{
    // The measure goes one way, from the drawn points to the cleaned ring. That is what dropping
    // points can spoil, since a dropped point may end up off the new edge.
    double largest = 0;
    for (const QPointF& p : drawn)
        largest = std::max(largest, ringDistance(p, cleaned));
    return largest;
}

// Index 3, the point (5, 5), is the inner corner. The hull tests expect the other five indices,
// and refining the hull has to bring this one back.
const QPolygonF kLShape = polygon({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}});

} // namespace

TEST(CleanPolygon, DropsStraightAndClosePoints)
{
    struct Case {
        const char* name;
        QPolygonF input;
        QPolygonF expected;
    };
    // The expected lists fix the order as well as the points. Closeness is judged against the last
    // kept point, so (0.1, 0.05) goes because it lies near (0, 0). The last point is not put to
    // that test against the first, so (0.1, 0.1) stays.
    const Case cases[] = {
        {"straight point dropped", polygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}}),
         polygon({{0, 0}, {10, 0}, {10, 10}})},
        {"repeated first point not appended", polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}),
         polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}})},
        {"point within 0.2 of the last kept dropped", polygon({{0, 0}, {0.1, 0.05}, {10, 0}, {10, 10}}),
         polygon({{0, 0}, {10, 0}, {10, 10}})},
        {"zero-length edge keeps its first end", polygon({{0, 0}, {5, 0}, {5, 0}, {10, 0}, {10, 10}}),
         polygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}})},
        {"negative orientation reversed", polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}}),
         polygon({{10, 0}, {10, 10}, {0, 10}, {0, 0}})},
        {"two points unchanged", polygon({{0, 0}, {0, 0.1}}), polygon({{0, 0}, {0, 0.1}})},
        {"empty unchanged", QPolygonF(), QPolygonF()},
        {"last point kept even when close", polygon({{0, 0}, {10, 0}, {10, 10}, {0.1, 0.1}}),
         polygon({{0, 0}, {10, 0}, {10, 10}, {0.1, 0.1}})},
        {"turn of 2.5626 degrees kept alone", singleTurn(2.5626),
         polygon({{0, 0}, {0.4, 0}, singleTurn(2.5626)[2], {0, 30}})},
        {"turn of 2.5 degrees dropped alone", singleTurn(2.5), polygon({{0, 0}, singleTurn(2.5)[2], {0, 30}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleanPolygon(c.input), c.expected) << c.name;
}

TEST(CleanPolygon, SmallTurnsAddUpUntilTheyCount)
{
    // Each 1 degree turn adds 1 − cos 1° ≈ 0.000152: the seventh in a row
    // brings the sum past 0.001, so every seventh point is kept. On a radius
    // of 3 mm the chords over seven degrees stay within the tolerance.
    const QPolygonF input = arc(30, 1.0, 3.0);
    const QPolygonF cleaned = cleanPolygon(input);
    // Six turns add up to about 0.00091 and seven to about 0.00107, so index 7 is the first to be
    // kept, and the sum then starts again from zero. Index 29 is there because the last point is
    // kept, not because of its turn.
    const QPolygonF expected = pointsAtIndices(input, {0, 7, 14, 21, 28, 29});
    EXPECT_EQ(cleaned, expected);
}

TEST(CleanPolygon, GentleBendsKeepEveryDrawnPointWithinTheTolerance)
{
    struct Case {
        const char* name;
        QPolygonF drawn;
    };
    // A long, nearly straight left edge: its middle vertex turns too little
    // to count, but the chord over it would pass 0.43 mm inside.
    const QPolygonF nearlyStraightEdge = polygon({{0.43, 72.76}, {0, 44.85}, {0.52, 16.95}, {150, 16.95}, {150, 72.76}});
    // On the arc of radius 50 a chord over seven degrees would pass about 0.093 mm inside, against
    // 0.0056 mm at radius 3. Here it is the distance, not the sum of turns, that the cleaning has
    // to watch.
    const Case cases[] = {
        {"ellipse 130.6 x 31.6 of 90 points", ellipse(90)},
        {"ellipse 130.6 x 31.6 of 360 points", ellipse(360)},
        {"ellipse 130.6 x 31.6 of 720 points", ellipse(720)},
        {"arc of radius 50 in one degree steps", arc(30, 1.0, 50.0)},
        {"nearly straight long edge", nearlyStraightEdge},
    };
    for (const Case& c : cases) {
        const QPolygonF cleaned = cleanPolygon(c.drawn);
        EXPECT_LE(largestCut(c.drawn, cleaned), kCleanToleranceMm + 1e-9) << c.name;
        // The + 1 allows a result of the same size as the drawing; cleaning may keep all the
        // points but not add one.
        EXPECT_LT(cleaned.size(), c.drawn.size() + 1) << c.name;
    }
    EXPECT_EQ(cleanPolygon(nearlyStraightEdge), nearlyStraightEdge);
    const QRectF box = cleanPolygon(ellipse(720)).boundingRect();
    // The topmost and bottommost points may themselves be dropped, so the box may shrink by up to
    // the tolerance at either side.
    EXPECT_NEAR(box.top(), 0.0, kCleanToleranceMm);
    EXPECT_NEAR(box.bottom(), 63.2, kCleanToleranceMm);
    // Cleaning still drops points: a fine drawing does not come back whole.
    EXPECT_LT(cleanPolygon(ellipse(720)).size(), 400);
}

namespace {

// The rule written out plainly: at every point the chord from the last kept
// point to the next point is measured against each point in between.
bool chordPassesClose(const QPolygonF& p, int lastKept, int end)
{
    const QPointF a = p[lastKept];
    const QPointF e = p[end] - a;
    const double length = std::hypot(e.x(), e.y());
    for (int j = lastKept + 1; j < end; ++j) {
        const QPointF d = p[j] - a;
        const double r = std::hypot(d.x(), d.y());
        // A point this near to the last kept one is within the tolerance of the chord's start
        // whatever the chord's direction, so it sets no condition.
        if (r <= kCleanToleranceMm)
            continue;
        // These points fail at once: one lying farther out than the chord's end, or behind its
        // start. For the rest the foot of the perpendicular falls on the chord, so the distance to
        // the line below is also the distance to the chord itself.
        if (length == 0 || r > length || QPointF::dotProduct(d, e) <= 0)
            return false;
        // The cross product is the area spanned by `d` and the chord; divided by the chord's
        // length it gives the perpendicular distance.
        if (std::fabs(d.x() * e.y() - d.y() * e.x()) / length > kCleanToleranceMm)
            return false;
    }
    return true;
}

// Needs at least two points, since the first edge is read before the loop. It serves as the slow
// reference for `cleanPolygon`: the chord is checked afresh against the points in between at each
// step.
QPolygonF plainClean(const QPolygonF& p)
{
    const auto unitOf = [](QPointF d) {
        const double length = std::hypot(d.x(), d.y());
        // An edge of no length gets the zero vector, whose dot product is 0, so it adds 1 to the
        // sum and passes the limit. With (0, 0), (5, 0), (5, 0) the first (5, 0) is therefore
        // kept, and the second then falls to the closeness test.
        return length < 1e-8 ? QPointF() : d / length;
    };
    QPolygonF result;
    result << p[0];
    int lastKept = 0;
    QPointF u = unitOf(p[1] - p[0]);
    double sum = 0;
    for (int i = 1; i + 1 < p.size(); ++i) {
        const QPointF v = unitOf(p[i + 1] - p[i]);
        // This is 1 - cos of the turn between two drawn edges. It has no sign, so left and right
        // turns add up instead of cancelling.
        sum += std::fabs(QPointF::dotProduct(v, u) - 1.0);
        // Closeness is judged per axis: a distance of 0.2 along x or y is enough to count as far.
        const bool far = std::fabs(p[i].x() - p[lastKept].x()) >= 0.2 || std::fabs(p[i].y() - p[lastKept].y()) >= 0.2;
        // The chord is tested to the next point, because dropping point i would make the outline
        // run at least that far. A point that is too close is dropped even when it turns sharply,
        // but the sum is not reset, so the turn still counts at the next point.
        if ((sum >= 0.001 || !chordPassesClose(p, lastKept, i + 1)) && far) {
            result << p[i];
            lastKept = i;
            sum = 0;
        }
        // The direction moves on at dropped points too, so turns are measured between neighbouring
        // drawn edges and not from the last kept point.
        u = v;
    }
    const QPointF last = p.last();
    // The loop stops before the last point, so it is added here without a turn or closeness test.
    // It is left out when it repeats the first point, since the ring closes by itself.
    if (std::fabs(last.x() - p[0].x()) >= 1e-8 || std::fabs(last.y() - p[0].y()) >= 1e-8)
        result << last;
    // Orientation comes last: reversing before the walk would start it at another point and could
    // keep different points.
    return positivelyOriented(result);
}

// Long edges whose vertices stand a little off the chord, digitised arcs of
// many radii and back-tracking wiggles, all in one open run read as a ring.
QPolygonF randomBends(std::mt19937& engine)
{
    std::uniform_real_distribution<double> unit(0, 1);
    QPolygonF points;
    points << QPointF(0, 0);
    QPointF heading(1, 0);
    for (int piece = 0; piece < 6; ++piece) {
        // The product lies in 0 up to but not including 3, so the three kinds are equally likely.
        const int kind = int(unit(engine) * 3);
        const QPointF normal(-heading.y(), heading.x());
        if (kind == 0) {
            const double length = 20 + 180 * unit(engine);
            const int vertices = 2 + int(unit(engine) * 12);
            const QPointF start = points.last();
            for (int k = 1; k <= vertices; ++k) {
                const double off = (0.05 + 0.95 * unit(engine)) * (unit(engine) < 0.5 ? -1 : 1);
                // The last vertex gets no offset, so the piece ends on its own line and `heading`
                // is still right for the next one.
                points << start + heading * (length * k / vertices) + normal * (k < vertices ? off : 0.0);
            }
        } else if (kind == 1) {
            const double radius = 1 + 299 * unit(engine);
            const double sweep = (0.2 + 2.5 * unit(engine)) * (unit(engine) < 0.5 ? -1 : 1);
            const int vertices = 8 + int(unit(engine) * 200);
            // The centre lies to the left of the heading for a positive sweep and to the right for
            // a negative one, so the arc leaves in the direction the outline was already going.
            const QPointF centre = points.last() + normal * radius * (sweep > 0 ? 1 : -1);
            const double start = std::atan2(points.last().y() - centre.y(), points.last().x() - centre.x());
            for (int k = 1; k <= vertices; ++k) {
                const double a = start + sweep * k / vertices;
                points << centre + QPointF(std::cos(a), std::sin(a)) * radius;
            }
            // The last short chord of the arc stands in for its end direction, which the next
            // piece takes up.
            const QPointF end = points.last() - points[points.size() - 2];
            heading = end / std::hypot(end.x(), end.y());
        } else {
            // Steps of up to 1.5 mm per axis in random directions make the outline turn back on
            // itself, which exercises the branch for points behind the chord's start or beyond its
            // end.
            for (int k = 0; k < 6; ++k)
                points << points.last() + QPointF(unit(engine) - 0.5, unit(engine) - 0.5) * 3.0;
        }
    }
    return points;
}

} // namespace

TEST(CleanPolygon, ChordTestAgreesWithThePlainLoop)
{
    // The fixed seed makes a rerun of the same build draw the same shapes, so the trial number in
    // the message is enough to find a failing one again.
    std::mt19937 engine(31);
    for (int trial = 0; trial < 300; ++trial) {
        const QPolygonF drawn = randomBends(engine);
        ASSERT_EQ(cleanPolygon(drawn), plainClean(drawn)) << "trial " << trial;
    }
}

TEST(CleanPolygon, DigitisedCurvesStayWithinTheTolerance)
{
    // Points at least 0.3 mm apart, so the 0.2 mm closeness never drops one
    // and the tolerance alone decides.
    std::mt19937 engine(17);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 200; ++trial) {
        const double rx = 1 + 299 * unit(engine);
        // Every third trial is a circle, and by the next line every fourth is an open piece of 0.2
        // to 0.9 of a full turn.
        const double ry = trial % 3 == 0 ? rx : 1 + 299 * unit(engine);
        const double sweep = trial % 4 == 0 ? 2 * kPi * (0.2 + 0.7 * unit(engine)) : 2 * kPi;
        const int wanted = 32 + int(unit(engine) * 689);
        // The smaller radius gives the tightest spacing, so it sets the cap: a full circle of
        // radius 1 gets at most 6.283 / 0.3, that is 20 points, whatever `wanted` says.
        const int vertices = std::min(wanted, int(sweep * std::min(rx, ry) / 0.3));
        // Small short pieces leave too few points to be a curve: 0.2 of a turn at radius 1 allows
        // just 4, and the trial is skipped.
        if (vertices < 8)
            continue;
        QPolygonF drawn;
        for (int k = 0; k < vertices; ++k) {
            const double a = sweep * k / vertices;
            drawn << QPointF(rx * std::cos(a), ry * std::sin(a));
        }
        EXPECT_LE(largestCut(drawn, cleanPolygon(drawn)), kCleanToleranceMm + 1e-9)
            << "trial " << trial << ": " << rx << " x " << ry << ", " << vertices << " points";
    }
}

TEST(CleanPolygon, ResultIsNeverNegativelyOriented)
{
    std::mt19937 engine(7);
    std::uniform_real_distribution<double> coordinate(-20, 20);
    for (int trial = 0; trial < 200; ++trial) {
        QPolygonF input;
        // The count runs from 3 to 11 points, which may well cross each other.
        for (int i = 0; i < 3 + trial % 9; ++i)
            input.append(QPointF(coordinate(engine), coordinate(engine)));
        const QPolygonF cleaned = cleanPolygon(input);
        ASSERT_FALSE(cleaned.isEmpty()) << trial;
        // Zero is allowed, since an outline without area has no direction to correct.
        EXPECT_GE(signedArea(cleaned), 0.0) << trial;
        // The first point is the start of the walk and is kept without a test. It is searched for
        // in the whole result because a reversal moves it from the front.
        EXPECT_TRUE(cleaned.contains(input[0])) << trial;
    }
}

TEST(ConvexHull, WalksFromTheLeftmostPoint)
{
    struct Case {
        const char* name;
        QPolygonF input;
        QList<int> hull;
    };
    // The hull is given as indices into the input, starting at the leftmost point, so callers can
    // go on to look at the points between two hull corners. Copies of one place yield a single
    // index, the lowest one in these cases.
    const Case cases[] = {
        {"square", polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), {0, 1, 2, 3}},
        {"first in index order wins on a line", polygon({{5, 0}, {0, 0}, {10, 0}, {5, 5}}), {1, 0, 3}},
        {"leftmost of equal x is the lowest index", polygon({{0, 10}, {10, 0}, {0, 0}, {10, 10}}), {0, 2, 1, 3}},
        {"L shape leaves out the notch", kLShape, {0, 1, 2, 4, 5}},
        {"single point", polygon({{3, 4}}), {0}},
        {"empty", QPolygonF(), {}},
        // Without the repeat check this walk never returns to its start.
        {"out and back along a line", polygon({{5, 0}, {10, 0}, {0, 0}}), {2, 0, 1}},
        {"repeated point", polygon({{1, 0}, {1, 0}, {0, 0}, {0, 1}}), {2, 0, 3}},
        {"repeated start", polygon({{0, 0}, {0, 0}, {4, 0}, {4, 4}, {0, 4}}), {0, 2, 3, 4}},
        {"repeat of the last vertex", polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 4}}), {0, 1, 2, 3}},
        {"every point the same", polygon({{2, 2}, {2, 2}, {2, 2}}), {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convexHull(c.input), c.hull) << c.name;
}

TEST(ConvexHull, EnclosesEveryPointOfRandomClouds)
{
    std::mt19937 engine(11);
    std::uniform_real_distribution<double> coordinate(-100, 100);
    for (int trial = 0; trial < 300; ++trial) {
        QPolygonF cloud;
        for (int i = 0; i < 3 + trial % 40; ++i)
            cloud.append(QPointF(coordinate(engine), coordinate(engine)));
        const QList<int> hull = convexHull(cloud);
        ASSERT_GE(hull.size(), 3) << trial;
        // A walk that went round more than once would list more corners than there are points.
        ASSERT_LE(hull.size(), cloud.size()) << trial;
        for (int c = 0; c < hull.size(); ++c) {
            const QPointF a = cloud[hull[c]];
            const QPointF b = cloud[hull[(c + 1) % hull.size()]];
            for (const QPointF& p : cloud) {
                // The cross product is positive when `p` lies to the left of the edge from `a` to
                // `b`. With a hull running counter-clockwise, no point may lie to the right; the
                // small negative limit allows for rounding.
                const double side = (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
                EXPECT_GE(side, -1e-9) << "trial " << trial << ", edge " << c;
            }
        }
    }
}

TEST(SimplifyPolygon, LevelsFromCleaningToRefinedHull)
{
    struct Case {
        const char* name;
        QPolygonF input;
        int level;
        QPolygonF expected;
    };
    const QPolygonF triangle = polygon({{0, 0}, {10, 0}, {0, 10}});
    const QPolygonF lHull = pointsAtIndices(kLShape, {0, 1, 2, 4, 5});
    // Level 0 cleans, level 1 and any negative level give the hull, and from 2 on hidden points
    // are put back. INT_MIN and INT_MAX check that the level is not used in arithmetic that breaks
    // at the ends of the range. The zero-area outline comes back in the order of its hull walk,
    // indices 2, 0, 1.
    const Case cases[] = {
        {"level 0 cleans", polygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}}), 0, polygon({{0, 0}, {10, 0}, {10, 10}})},
        {"L shape at level 1 is its hull", kLShape, 1, lHull},
        {"negative level is the hull", kLShape, -3, lHull},
        {"lowest level is the hull", kLShape, INT_MIN, lHull},
        {"L shape at level 2 is itself", kLShape, 2, kLShape},
        {"L shape at a huge level is itself", kLShape, INT_MAX, kLShape},
        {"triangle at level 0", triangle, 0, triangle},
        {"triangle at level 1", triangle, 1, triangle},
        {"triangle at level 5", triangle, 5, triangle},
        {"two points at level 0", polygon({{0, 0}, {1, 1}}), 0, polygon({{0, 0}, {1, 1}})},
        {"two points at level 3", polygon({{0, 0}, {1, 1}}), 3, polygon({{0, 0}, {1, 1}})},
        {"zero-area outline ends", polygon({{5, 0}, {10, 0}, {0, 0}}), 1000, polygon({{0, 0}, {5, 0}, {10, 0}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(simplifyPolygon(c.input, c.level), c.expected) << c.name;
}

TEST(SimplifyPolygon, RefinementPutsBackOnePointPerEdgeAndPass)
{
    // A comb: the hull runs along the tops of the teeth and hides two
    // notches; each pass puts back the deepest remaining point of each notch.
    const QPolygonF comb = polygon({{0, 0}, {30, 0}, {30, 20}, {25, 20}, {22, 10}, {20, 5}, {18, 10},
                                    {15, 20}, {10, 20}, {5, 10}, {0, 20}});
    // Level 1 is the bare hull: indices 4 to 6 form one hidden notch and index 9 the other.
    EXPECT_EQ(simplifyPolygon(comb, 1), pointsAtIndices(comb, {0, 1, 2, 3, 7, 8, 10}));
    // The first pass adds the deepest point of each notch, index 5 at (20, 5) and index 9 at (5,
    // 10).
    EXPECT_EQ(simplifyPolygon(comb, 2), pointsAtIndices(comb, {0, 1, 2, 3, 5, 7, 8, 9, 10}));
    // Index 5 has split its notch into two edges, so the second pass can add a point on either
    // side of it, indices 4 and 6. After that nothing is hidden and a higher level changes
    // nothing.
    EXPECT_EQ(simplifyPolygon(comb, 3), comb);
    EXPECT_EQ(simplifyPolygon(comb, 4), comb);
}

TEST(SimplifyPolygon, EveryLevelStillCoversTheOutline)
{
    std::mt19937 engine(5);
    std::uniform_real_distribution<double> radius(3, 10);
    std::uniform_real_distribution<double> jitter(0, 1);
    for (int trial = 0; trial < 60; ++trial) {
        const int count = 8 + trial;
        QPolygonF star;
        for (int i = 0; i < count; ++i) {
            // The jitter shifts a point by less than 0.8 of a step, so the angles keep rising and
            // the star does not cross itself.
            const double a = (i + 0.8 * jitter(engine)) * 2 * kPi / count;
            const double r = radius(engine);
            star.append(QPointF(r * std::cos(a), r * std::sin(a)));
        }
        // Coverage is measured against the cleaned outline, since cleaning may already have moved
        // the drawn one slightly.
        const QPolygonF cleaned = cleanPolygon(star);
        // Starting from the area at level 1 makes the first comparison in the loop trivially true;
        // from level 2 on it checks that refining does not grow the shape.
        double previousArea = signedArea(simplifyPolygon(star, 1));
        for (int level = 1; level <= 8; ++level) {
            const QPolygonF simplified = simplifyPolygon(star, level);
            double uncovered = 0.0;
            // What remains of the cleaned outline after taking away the simplified one is the part
            // left uncovered. The pieces are summed by absolute area so that opposite directions
            // can't cancel.
            for (const QPolygonF& piece : subtractPolygons({cleaned}, {simplified}))
                uncovered += std::abs(signedArea(piece));
            EXPECT_LT(uncovered, 1e-6) << "trial " << trial << ", level " << level;
            const double area = signedArea(simplified);
            EXPECT_LE(area, previousArea + 1e-9) << "trial " << trial << ", level " << level;
            // The cleaned outline is the lower bound: a shape that covers it can't have less area.
            EXPECT_GE(area, signedArea(cleaned) - 1e-9) << "trial " << trial << ", level " << level;
            previousArea = area;
        }
    }
}
