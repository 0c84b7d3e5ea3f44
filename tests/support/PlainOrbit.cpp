// The plain all-pairs orbit. Every expression keeps the order of operations
// of the packer's orbit, so that the two may be compared bit for bit; only
// the search for what touches or is hit differs (here: everything, always).
#include "PlainOrbit.h"

#include "RectInnerFitPolygon.h"

#include "geometry/PolygonBasics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace plainorbit {

namespace {

// Walks one polygon around or inside another and records where its first vertex goes. The walk
// starts from a touching position, lists the contacts, turns them into candidate vectors, cuts
// each to the distance free of collision and takes the longest, until it meets a point it has
// already visited. The finished loop is then checked by area, by bounds or by sampled positions
// before it is returned. The offset of the moving ring is the state that changes from step to
// step, while its points stay as they were after orienting. This constant stands for "no
// distance", so it must be tested for before any arithmetic.
constexpr double kNone = std::numeric_limits<double>::max();
constexpr double kTolerance = 1e-8;
constexpr double kExact = 1e-12;
// Edges with both extents below this are left out of the slide, which is why rings that have them
// get the extra check of sampled positions at the end.
constexpr double kShortEdge = 0.1;
constexpr double kRelativeAreaTolerance = 1e-9;

enum { Outside = 0, Inside = 1, OnEdge = 2, OnVertex = 3 };
enum { VertexOnVertex = 0, VertexOfBOnEdgeOfA = 1, VertexOfAOnEdgeOfB = 2 };

// A ring moved by an offset, vertex k read as point k plus the offset.
struct Moved {
    QPolygonF points;
    double offsetX = 0.0;
    double offsetY = 0.0;

    int size() const { return points.size(); }
    // Accepts indices on either side of the range: with 4 vertices, -1 becomes 3 and 5 becomes 1.
    // The ring must not be empty.
    int wrap(int k) const { return ((k % size()) + size()) % size(); }
    QPointF vertex(int k) const
    {
        const QPointF& p = points[wrap(k)];
        return QPointF(p.x() + offsetX, p.y() + offsetY);
    }
    QPointF offset() const { return QPointF(offsetX, offsetY); }
    void setOffset(QPointF offset)
    {
        offsetX = offset.x();
        offsetY = offset.y();
    }
};

bool near(double a, double b)
{
    return std::fabs(a - b) < kTolerance;
}

bool coincide(QPointF p, QPointF q)
{
    return near(p.x(), q.x()) && near(p.y(), q.y());
}

double length(QPointF v)
{
    return std::sqrt(v.x() * v.x() + v.y() * v.y());
}

// A vector shorter than the tolerance becomes zero instead of being blown up by the division.
QPointF unit(QPointF v)
{
    const double l = length(v);
    if (l < kTolerance)
        return QPointF(0.0, 0.0);
    return QPointF(v.x() / l, v.y() / l);
}

double dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// True strictly between the ends; a point at either end is left to the vertex tests, so one
// contact is not reported as two kinds.
bool onSegment(QPointF a, QPointF b, QPointF p)
{
    // Axis-parallel edges are decided on coordinates alone, because the cross product below grows
    // with the length of the edge.
    if (std::fabs(a.x() - b.x()) < kTolerance && std::fabs(p.x() - a.x()) < kTolerance) {
        return !near(p.y(), b.y()) && !near(p.y(), a.y()) && p.y() < std::max(b.y(), a.y())
            && p.y() > std::min(b.y(), a.y());
    }
    if (std::fabs(a.y() - b.y()) < kTolerance && std::fabs(p.y() - a.y()) < kTolerance) {
        return !near(p.x(), b.x()) && !near(p.x(), a.x()) && p.x() < std::max(b.x(), a.x())
            && p.x() > std::min(b.x(), a.x());
    }
    if ((p.x() < a.x() && p.x() < b.x()) || (p.x() > a.x() && p.x() > b.x()))
        return false;
    if ((p.y() < a.y() && p.y() < b.y()) || (p.y() > a.y() && p.y() > b.y()))
        return false;
    if (coincide(p, a) || coincide(p, b))
        return false;
    // This is the distance from the line times the edge length, so on an edge 100 long the
    // tolerance allows a distance of 1e-10.
    const double cross = (p.y() - a.y()) * (b.x() - a.x()) - (p.x() - a.x()) * (b.y() - a.y());
    if (std::fabs(cross) > kTolerance)
        return false;
    // The projection on the edge, times the edge length: 0 is at a and len2 is at b, which spares
    // a square root.
    const double d = (p.x() - a.x()) * (b.x() - a.x()) + (p.y() - a.y()) * (b.y() - a.y());
    if (d < 0 || near(d, 0))
        return false;
    const double len2 = (b.x() - a.x()) * (b.x() - a.x()) + (b.y() - a.y()) * (b.y() - a.y());
    if (d > len2 || near(d, len2))
        return false;
    return true;
}

// Casts a ray and flips the answer at each edge crossed, after ruling out the boundary. A ring of
// fewer than 3 vertices answers OnVertex, which callers read as neither inside nor outside.
int locate(QPointF p, const Moved& polygon)
{
    const int n = polygon.size();
    if (n < 3)
        return OnVertex;
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const QPointF pi = polygon.vertex(i);
        const QPointF pj = polygon.vertex(j);
        if (coincide(pi, p))
            return OnVertex;
        if (onSegment(pi, pj, p))
            return OnEdge;
        if (coincide(pi, pj))
            continue;
        // The half-open comparison counts a vertex level with the ray once: at height 5, the edge
        // from 0 to 5 does not cross and the edge from 5 to 10 does. It also keeps the divisor
        // below from being zero.
        const bool crosses = (pi.y() > p.y()) != (pj.y() > p.y());
        if (crosses && p.x() < (pj.x() - pi.x()) * (p.y() - pi.y()) / (pj.y() - pi.y()) + pi.x())
            inside = !inside;
    }
    return inside ? Inside : Outside;
}

// On a nearly vertical or horizontal segment, rounding could push the computed point out of a
// range of almost no width, so that coordinate is not judged and the other one decides.
bool outsideRange(double value, double end1, double end2)
{
    if (std::fabs(end1 - end2) <= kTolerance)
        return false;
    return value < std::min(end1, end2) || value > std::max(end1, end2);
}

// Intersects the two infinite lines and then asks whether the point lies in the ranges of both
// segments. Shared ends count as meeting, so polygonsCross must handle touches before it calls
// this.
bool segmentsMeet(QPointF a, QPointF b, QPointF e, QPointF f)
{
    const double a1 = b.y() - a.y();
    const double b1 = a.x() - b.x();
    const double c1 = b.x() * a.y() - a.x() * b.y();
    const double a2 = f.y() - e.y();
    const double b2 = e.x() - f.x();
    const double c2 = f.x() * e.y() - e.x() * f.y();
    const double den = a1 * b2 - a2 * b1;
    const double x = (b1 * c2 - b2 * c1) / den;
    const double y = (a2 * c1 - a1 * c2) / den;
    // Parallel lines give a zero denominator and thus an infinity or a NaN; they count as not
    // meeting, even when they lie on each other.
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    if (outsideRange(x, a.x(), b.x()) || outsideRange(y, a.y(), b.y()) || outsideRange(x, e.x(), f.x())
        || outsideRange(y, e.y(), f.y()))
        return false;
    return !(std::fabs(x - kNone) < kExact && std::fabs(y - kNone) < kExact);
}

// Steps past one repeated point, as in a ring closed by repeating its first vertex, so that the
// neighbour shows a real direction. Comparing unmoved points is enough, since the offset is common
// to both.
int distinctNeighbour(const Moved& polygon, int from, int same, int step)
{
    int index = polygon.wrap(from);
    if (coincide(polygon.points[index], polygon.points[polygon.wrap(same)]))
        index = polygon.wrap(index + step);
    return index;
}

bool exactlyOneOutside(int s, int t)
{
    return (s == Outside) != (t == Outside);
}

// A touch is not yet a crossing. Where a vertex lies on the other outline, its two neighbours are
// located: one outside and one not means the outline passes through. The pair is then settled, and
// going on to the segment test would report the mere touch as a crossing.
bool polygonsCross(const Moved& a, const Moved& b)
{
    for (int i = 0; i < a.size(); ++i) {
        const QPointF a1 = a.vertex(i);
        const QPointF a2 = a.vertex(i + 1);
        const QPointF a0 = a.vertex(distinctNeighbour(a, i - 1, i, -1));
        const QPointF a3 = a.vertex(distinctNeighbour(a, i + 2, i + 1, 1));
        for (int j = 0; j < b.size(); ++j) {
            const QPointF b1 = b.vertex(j);
            const QPointF b2 = b.vertex(j + 1);
            const QPointF b0 = b.vertex(distinctNeighbour(b, j - 1, j, -1));
            const QPointF b3 = b.vertex(distinctNeighbour(b, j + 2, j + 1, 1));
            if (onSegment(a1, a2, b1) || coincide(a1, b1)) {
                if (exactlyOneOutside(locate(b0, a), locate(b2, a)))
                    return true;
                continue;
            }
            if (onSegment(a1, a2, b2) || coincide(a2, b2)) {
                if (exactlyOneOutside(locate(b1, a), locate(b3, a)))
                    return true;
                continue;
            }
            if (onSegment(b1, b2, a1) || coincide(a1, b2)) {
                if (exactlyOneOutside(locate(a0, b), locate(a2, b)))
                    return true;
                continue;
            }
            if (onSegment(b1, b2, a2) || coincide(a2, b1)) {
                if (exactlyOneOutside(locate(a1, b), locate(a3, b)))
                    return true;
                continue;
            }
            if (segmentsMeet(b1, b2, a1, a2))
                return true;
        }
    }
    return false;
}

// Signed distance from p along n to the line through s1 and s2, positive when the line is ahead.
// From (0,0) along (1,0), the edge (5,-1)-(7,1) is hit at x = 6, giving 6. Unless unbounded, a ray
// through an end or past it gives kNone, which also rules out edges parallel to n. With unbounded
// set, the caller must know that the edge is not parallel.
double edgeDistance(QPointF p, QPointF s1, QPointF s2, QPointF n, bool unbounded)
{
    const QPointF along = unit(n);
    const QPointF across(along.y(), -along.x());
    const double ap = dot(p, across);
    const double a1 = dot(s1, across);
    const double a2 = dot(s2, across);
    const double bp = dot(p, along);
    const double b1 = dot(s1, along);
    const double b2 = dot(s2, along);
    if (!unbounded) {
        const bool belowBoth = (ap < a1 || near(ap, a1)) && (ap < a2 || near(ap, a2));
        const bool aboveBoth = (ap > a1 || near(ap, a1)) && (ap > a2 || near(ap, a2));
        if (belowBoth || aboveBoth)
            return kNone;
    }
    return -(bp - b1 + (b1 - b2) * (a1 - ap) / (a1 - a2));
}

// Takes for each vertex of b the smallest signed distance to an edge of a, then the largest of
// these over the vertices. Vertices that meet no edge have no say; if none meets one, the result
// is kNone.
double projectionDistance(const Moved& a, const Moved& b, QPointF direction)
{
    double result = kNone;
    for (int k = 0; k < b.size(); ++k) {
        const QPointF p = b.vertex(k);
        double nearest = kNone;
        for (int e = 0; e < a.size(); ++e) {
            const QPointF s1 = a.vertex(e);
            const QPointF s2 = a.vertex(e + 1);
            if (std::fabs((s2.y() - s1.y()) * direction.x() - (s2.x() - s1.x()) * direction.y()) < kTolerance)
                continue;
            const double d = edgeDistance(p, s1, s2, direction, false);
            if (d != kNone)
                nearest = std::min(nearest, d);
        }
        if (nearest != kNone && (result == kNone || nearest > result))
            result = nearest;
    }
    return result;
}

// The pairwise slide of the moving edge r-s along the unit direction d
// towards the fixed edge p-q, on the projections of the four ends.
struct Projected {
    QPointF point;
    double across;
    double along;
};

// Turns a point into coordinates across and along the direction: for d = (0,1), across is x and
// along is y. Two points with equal across can meet when one slides along d.
Projected project(QPointF x, QPointF d)
{
    return {x, x.x() * d.y() - x.y() * d.x(), x.x() * d.x() + x.y() * d.y()};
}

struct Smallest {
    bool any = false;
    double value = kNone;
    void offer(double t)
    {
        if (!any || t < value)
            value = t;
        any = true;
    }
    double result() const { return any ? value : kNone; }
};

// For an end already touching, the other end of the same edge decides: if it is behind, or there
// is next to no common width, the motion does not press the edges together and the touch must not
// block it.
bool leavesAtTouch(double t2, double overlap)
{
    return t2 < 0 || std::fabs(t2 * overlap) < kTolerance;
}

// Offers the slide that brings the moving edge to one end of the fixed edge. It looks backwards
// from the fixed end, so a moving edge 3 behind it gives 3. An end level with r or s is measured
// directly, because edgeDistance refuses rays through an end.
void offerFixedEnd(Smallest& smallest, const Projected& end, const Projected& other, const Projected& r,
                   const Projected& s, double rmin, double rmax, QPointF d, double overlap)
{
    if (std::fabs(end.across - r.across) < kTolerance) {
        smallest.offer(end.along - r.along);
        return;
    }
    if (std::fabs(end.across - s.across) < kTolerance) {
        smallest.offer(end.along - s.along);
        return;
    }
    if (!(rmin < end.across && end.across < rmax))
        return;
    const QPointF back(-d.x(), -d.y());
    const double t = edgeDistance(end.point, r.point, s.point, back, false);
    if (t == kNone)
        return;
    // The unbounded call cannot divide by zero here, since the bounded call on the same edge has
    // just found a distance.
    if (std::fabs(t) < kTolerance && leavesAtTouch(edgeDistance(other.point, r.point, s.point, back, true), overlap))
        return;
    smallest.offer(t);
}

// The counterpart for an end of the moving edge, looking forwards. Ends level with p or q are left
// out, as offerFixedEnd has already offered them.
void offerMovingEnd(Smallest& smallest, const Projected& end, const Projected& other, const Projected& p,
                    const Projected& q, double pmin, double pmax, QPointF d, double overlap)
{
    if (!(pmin < end.across && end.across < pmax))
        return;
    const double t = edgeDistance(end.point, p.point, q.point, d, false);
    if (t == kNone)
        return;
    if (std::fabs(t) < kTolerance && leavesAtTouch(edgeDistance(other.point, p.point, q.point, d, true), overlap))
        return;
    smallest.offer(t);
}

QPointF unitNormal(QPointF from, QPointF to)
{
    const QPointF n(to.y() - from.y(), from.x() - to.x());
    const double l = length(n);
    return QPointF(n.x() / l, n.y() / l);
}

// Edges on one line block each other only if their normals are opposite, that is, if the bodies
// lie on either side of the line. Moving against the fixed edge's normal then gives 0: for the
// edge (0,0)-(10,0) the normal is (0,-1), so (0,1) is blocked. This relies on both rings having
// the direction that orient gives them.
double collinearSlide(QPointF p, QPointF q, QPointF r, QPointF s, QPointF d)
{
    const QPointF nPQ = unitNormal(p, q);
    const QPointF nRS = unitNormal(r, s);
    if (std::fabs(nPQ.y() * nRS.x() - nPQ.x() * nRS.y()) < kTolerance && dot(nPQ, nRS) < 0) {
        const double k = dot(nPQ, d);
        if (std::fabs(k) < kTolerance)
            return kNone;
        if (k < 0)
            return 0.0;
    }
    return kNone;
}

double edgeSlide(QPointF P, QPointF Q, QPointF R, QPointF S, QPointF d)
{
    const Projected p = project(P, d);
    const Projected q = project(Q, d);
    const Projected r = project(R, d);
    const Projected s = project(S, d);
    const double pmin = std::min(p.across, q.across);
    const double pmax = std::max(p.across, q.across);
    const double rmin = std::min(r.across, s.across);
    const double rmax = std::max(r.across, s.across);
    // Edges whose widths across the direction meet at a single point slide past each other, so
    // they set no limit.
    if (std::fabs(pmax - rmin) < kTolerance || std::fabs(pmin - rmax) < kTolerance)
        return kNone;
    if (rmin > pmax || pmin > rmax)
        return kNone;
    // The shared part of the total width: 0 to 10 against 5 to 15 gives 5 / 15, about 0.33. It
    // stays 1 when one range lies strictly inside the other.
    double overlap = 1.0;
    if (!((pmax > rmax && rmin > pmin) || (rmax > pmax && pmin > rmin)))
        overlap = (std::min(pmax, rmax) - std::max(pmin, rmin)) / (std::max(pmax, rmax) - std::min(pmin, rmin));
    const double crossR = (R.y() - P.y()) * (Q.x() - P.x()) - (R.x() - P.x()) * (Q.y() - P.y());
    const double crossS = (S.y() - P.y()) * (Q.x() - P.x()) - (S.x() - P.x()) * (Q.y() - P.y());
    if (std::fabs(crossR) < kTolerance && std::fabs(crossS) < kTolerance)
        return collinearSlide(P, Q, R, S, d);
    Smallest smallest;
    offerFixedEnd(smallest, p, q, r, s, rmin, rmax, d, overlap);
    offerFixedEnd(smallest, q, p, r, s, rmin, rmax, d, overlap);
    offerMovingEnd(smallest, r, s, p, q, pmin, pmax, d, overlap);
    offerMovingEnd(smallest, s, r, p, q, pmin, pmax, d, overlap);
    return smallest.result();
}

bool isShort(QPointF from, QPointF to)
{
    return std::fabs(to.x() - from.x()) < kShortEdge && std::fabs(to.y() - from.y()) < kShortEdge;
}

// The shortest slide over the edge pairs, or kNone when nothing is in the way. Negative distances
// belong to edges already passed and are dropped, except those within tolerance of zero, which are
// present contacts.
double slide(const Moved& a, const Moved& b, QPointF v)
{
    const QPointF d = unit(v);
    double best = kNone;
    for (int j = 0; j < b.size(); ++j) {
        if (isShort(b.vertex(j), b.vertex(j + 1)))
            continue;
        for (int i = 0; i < a.size(); ++i) {
            if (isShort(a.vertex(i), a.vertex(i + 1)))
                continue;
            const double t = edgeSlide(a.vertex(i), a.vertex(i + 1), b.vertex(j), b.vertex(j + 1), d);
            if (t != kNone && t < best && (t > 0 || std::fabs(t) < kTolerance))
                best = t;
        }
    }
    return best;
}

// Edge contacts store the index of the edge's end vertex, so translations finds its start at index
// minus one. The order of the result matters, as it settles ties between equally long moves.
std::vector<Contact> contacts(const Moved& a, const Moved& b)
{
    std::vector<Contact> found;
    for (int i = 0; i < a.size(); ++i) {
        for (int j = 0; j < b.size(); ++j) {
            if (coincide(a.vertex(i), b.vertex(j)))
                found.push_back({VertexOnVertex, i, j});
            else if (onSegment(a.vertex(i), a.vertex(i + 1), b.vertex(j)))
                found.push_back({VertexOfBOnEdgeOfA, a.wrap(i + 1), j});
            else if (onSegment(b.vertex(j), b.vertex(j + 1), a.vertex(i)))
                found.push_back({VertexOfAOnEdgeOfB, i, b.wrap(j + 1)});
        }
    }
    return found;
}

std::vector<QPointF> translations(const Moved& a, const Moved& b, const std::vector<Contact>& found)
{
    std::vector<QPointF> vectors;
    for (const Contact& contact : found) {
        const QPointF vA = a.vertex(contact.indexA);
        const QPointF prevA = a.vertex(contact.indexA - 1);
        const QPointF nextA = a.vertex(contact.indexA + 1);
        const QPointF vB = b.vertex(contact.indexB);
        const QPointF prevB = b.vertex(contact.indexB - 1);
        if (contact.type == VertexOnVertex) {
            // Edges of b are taken from the unmoved points, since adding the offset first could
            // round the difference otherwise. They run from the neighbour to the contact, because
            // b has to move against its own edge to bring the neighbour there.
            const QPointF& rawB = b.points[b.wrap(contact.indexB)];
            vectors.push_back(prevA - vA);
            vectors.push_back(nextA - vA);
            vectors.push_back(rawB - b.points[b.wrap(contact.indexB - 1)]);
            vectors.push_back(rawB - b.points[b.wrap(contact.indexB + 1)]);
        } else if (contact.type == VertexOfBOnEdgeOfA) {
            // Carries b's vertex to either end of a's edge: at (4,0) on (0,0)-(10,0), the vectors
            // are (6,0) and (-4,0).
            vectors.push_back(vA - vB);
            vectors.push_back(prevA - vB);
        } else {
            // Here b's edge slides along a's vertex until one end or the other reaches it.
            vectors.push_back(vA - vB);
            vectors.push_back(vA - prevB);
        }
    }
    return vectors;
}

// Marks that there is no previous move, so no direction is barred on the first step.
const QPointF kFirstStepMove(-kNone, -kNone);

bool isFirstStep(QPointF previous)
{
    return std::fabs(previous.x() - kFirstStepMove.x()) < kExact && std::fabs(previous.y() - kFirstStepMove.y()) < kExact;
}

// Cuts each vector to the part b can travel. Blocked vectors stay in the result with a length near
// zero, so a non-empty result does not mean that b can move.
std::vector<QPointF> moves(const Moved& a, const Moved& b, const std::vector<QPointF>& vectors, QPointF previous)
{
    const bool firstStep = isFirstStep(previous);
    const QPointF unitPrevious = firstStep ? QPointF(0, 0) : unit(previous);
    std::vector<QPointF> result;
    for (const QPointF& v : vectors) {
        if (std::fabs(v.x()) < kTolerance && std::fabs(v.y()) < kTolerance)
            continue;
        const QPointF u = unit(v);
        // Drops vectors that point straight back, or the orbit would swing to and fro on one edge.
        // After (3,0), (-5,0) is dropped but (-1,1) is kept.
        if (!firstStep && dot(previous, v) < 0
            && std::fabs(u.y() * unitPrevious.x() - u.x() * unitPrevious.y()) < kTolerance)
            continue;
        const double l = std::min(length(v), slide(a, b, v));
        result.push_back(u * l);
    }
    return result;
}

// Vertices on the outline of a tell nothing about the side, so the first one off it decides;
// without one there is no answer.
std::optional<int> firstClearSide(const Moved& a, const Moved& b)
{
    for (int k = 0; k < b.size(); ++k) {
        const int location = locate(b.vertex(k), a);
        if (location == Outside || location == Inside)
            return location;
    }
    return std::nullopt;
}

bool isClearInside(const std::optional<int>& side, const Moved& a, const Moved& b)
{
    return side == Inside && !polygonsCross(a, b);
}

// Tries each vertex of b on each vertex of a, first as placed and then slid along a's edge leaving
// that vertex. Positions where all of b's vertices lie on a's outline are passed over.
std::optional<QPointF> innerStart(const Moved& a, Moved& b)
{
    for (int i = 0; i < a.size(); ++i) {
        for (int j = 0; j < b.size(); ++j) {
            b.setOffset(a.points[i] - b.points[j]);
            std::optional<int> side = firstClearSide(a, b);
            if (!side)
                continue;
            if (isClearInside(side, a, b))
                return b.offset();
            QPointF v = a.vertex(i + 1) - a.vertex(i);
            const double g = std::min(projectionDistance(a, b, v), projectionDistance(b, a, QPointF(-v.x(), -v.y())));
            if (g == kNone || std::fabs(g) < kTolerance || g <= 0)
                continue;
            const double length2 = v.x() * v.x() + v.y() * v.y();
            // The edge is shortened only when it is longer than the free distance; otherwise b
            // goes to the end of the edge.
            if (length2 > g * g && std::fabs(length2 - g * g) >= kTolerance)
                v = unit(v) * g;
            b.setOffset(b.offset() + v);
            // If the new position gives no clear side, the side found before the slide still
            // holds.
            if (const std::optional<int> moved = firstClearSide(a, b))
                side = moved;
            if (isClearInside(side, a, b))
                return b.offset();
        }
    }
    return std::nullopt;
}

// Puts b's highest vertex on a's lowest, so that b lies at or below a's smallest y and cannot
// overlap it. If a's smallest y is 0 and b's largest is 4, b moves by -4 in y.
QPointF outerStart(const Moved& a, const Moved& b)
{
    int lowest = 0;
    for (int k = 1; k < a.size(); ++k) {
        if (a.points[k].y() < a.points[lowest].y())
            lowest = k;
    }
    int highest = 0;
    for (int k = 1; k < b.size(); ++k) {
        if (b.points[k].y() > b.points[highest].y())
            highest = k;
    }
    return a.points[lowest] - b.points[highest];
}

// Follows the longest move at each step and records the positions of b's first vertex. It fails
// when no candidate is left, when the longest has no length, or when the cap is passed: two rings
// of 4 vertices may make 80 moves, and the next one fails.
std::optional<QPolygonF> trace(const Moved& a, Moved& b, QPointF start)
{
    b.setOffset(start);
    QPointF previous = kFirstStepMove;
    QPointF reference = b.vertex(0);
    const QPointF startPoint = reference;
    QPolygonF loop;
    loop.append(reference);
    const int moveCap = 10 * (a.size() + b.size());
    for (int count = 0;;) {
        std::vector<QPointF> candidates = moves(a, b, translations(a, b, contacts(a, b)), previous);
        if (candidates.empty())
            return std::nullopt;
        // The sort must be stable: equally long moves keep the order of their contacts, and the
        // first of them is taken.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](QPointF x, QPointF y) { return length(x) > length(y); });
        const QPointF move = candidates.front();
        if (std::fabs(move.x()) < kTolerance && std::fabs(move.y()) < kTolerance)
            return std::nullopt;
        previous = move;
        reference += move;
        if (coincide(reference, startPoint))
            return loop;
        // Meeting any earlier point ends the walk too, as it may never come back to the start
        // itself. The last point is left out, being the one just departed from.
        for (int k = 0; k + 1 < loop.size(); ++k) {
            if (coincide(reference, loop[k]))
                return loop;
        }
        loop.append(reference);
        b.setOffset(b.offset() + move);
        if (++count > moveCap)
            return std::nullopt;
    }
}

// Reverses all but the first point, so 0,1,2,3 becomes 0,3,2,1. The first vertex must stay,
// because the loop is given as its positions.
void orient(QPolygonF& points)
{
    if (signedArea(points) < 0)
        std::reverse(points.begin() + 1, points.end());
}

// A part relative to the bound plus a fixed one: a bound of 10000 gets about 1e-5, and a bound
// near zero still gets 1e-8.
double areaSlack(double bound)
{
    return kRelativeAreaTolerance * std::fabs(bound) + kTolerance;
}

// By the Brunn-Minkowski inequality, the outer loop encloses at least the square of the summed
// roots of both areas. Squares of side 10 and 5 give 15 * 15 = 225, exactly the area of their
// loop, so the slack is needed.
bool outerPlausible(const QPolygonF& loop, const QPolygonF& a, const QPolygonF& b)
{
    const double rootSum = std::sqrt(std::fabs(signedArea(a))) + std::sqrt(std::fabs(signedArea(b)));
    const double bound = rootSum * rootSum;
    return std::fabs(signedArea(loop)) >= bound - areaSlack(bound);
}

// The loop may not enclose more than a does, and its points must lie within the bounds of the
// rectangle fit. An empty fit rejects the loop.
bool innerPlausible(const QPolygonF& loop, const Moved& a, const Moved& b)
{
    const double binArea = std::fabs(signedArea(a.points));
    if (std::fabs(signedArea(loop)) > binArea + areaSlack(binArea))
        return false;
    const QVector<QPolygonF> fit = rectInnerFitPolygon(NfpPolygon{a.points}, NfpPolygon{b.points});
    if (fit.isEmpty())
        return false;
    const QRectF bounds = fit.first().boundingRect();
    return std::all_of(loop.begin(), loop.end(), [&](const QPointF& p) {
        return p.x() >= bounds.left() - kTolerance && p.x() <= bounds.right() + kTolerance
            && p.y() >= bounds.top() - kTolerance && p.y() <= bounds.bottom() + kTolerance;
    });
}

bool anyVertexAt(const Moved& polygon, const Moved& against, int location)
{
    for (int k = 0; k < polygon.size(); ++k) {
        if (locate(polygon.vertex(k), against) == location)
            return true;
    }
    return false;
}

// Takes b by value so that the caller's offset survives. Vertices on an edge or a vertex pass,
// since the two rings are meant to touch all along the loop.
bool poseIsClear(const Moved& a, Moved b, QPointF position, bool inside)
{
    b.setOffset(position - b.points[0]);
    return !anyVertexAt(b, a, inside ? Outside : Inside) && !anyVertexAt(a, b, Inside);
}

// Tests the corners and the middle of each leg, the closing one included: a loop of 4 points gives
// 8 positions.
bool loopKeepsClear(const QPolygonF& loop, const Moved& a, const Moved& b, bool inside)
{
    for (int k = 0; k < loop.size(); ++k) {
        const QPointF& here = loop[k];
        const QPointF& next = loop[(k + 1) % loop.size()];
        if (!poseIsClear(a, b, here, inside) || !poseIsClear(a, b, (here + next) / 2, inside))
            return false;
    }
    return true;
}

bool hasShortEdge(const Moved& polygon)
{
    for (int k = 0; k < polygon.size(); ++k) {
        if (isShort(polygon.points[k], polygon.points[polygon.wrap(k + 1)]))
            return true;
    }
    return false;
}

} // namespace

QVector<QPolygonF> orbitNoFitPolygon(const QPolygonF& fixed, const QPolygonF& moving, bool inside)
{
    if (fixed.size() < 3 || moving.size() < 3)
        return {};
    Moved a{fixed};
    Moved b{moving};
    // Both rings must be oriented before a start is sought, as the slide reads the side of the
    // body from the edge direction.
    orient(a.points);
    orient(b.points);
    const std::optional<QPointF> start = inside ? innerStart(a, b) : outerStart(a, b);
    const std::optional<QPolygonF> loop = start ? trace(a, b, *start) : std::nullopt;
    // Inner loops always have their positions sampled; outer ones do when a ring has a short edge,
    // because the slide ignored it.
    const bool plausible = loop && (inside ? innerPlausible(*loop, a, b) : outerPlausible(*loop, a.points, b.points))
        && (!(inside || hasShortEdge(a) || hasShortEdge(b)) || loopKeepsClear(*loop, a, b, inside));
    if (!plausible)
        return {};
    return {*loop};
}

std::vector<Contact> touchingContacts(const QPolygonF& a, const QPolygonF& b, QPointF offsetB)
{
    return contacts(Moved{a}, Moved{b, offsetB.x(), offsetB.y()});
}

// The rings are not oriented here, so the caller must pass both with the direction that orient
// would give them. For a first step, both coordinates of previous are the negated largest double.
std::vector<QPointF> chooseTranslation(const QPolygonF& a, const QPolygonF& b, QPointF offsetB,
                                       const std::vector<QPointF>& vectors, QPointF previous)
{
    return moves(Moved{a}, Moved{b, offsetB.x(), offsetB.y()}, vectors, previous);
}

int pointInsidePolygon(QPointF p, const QPolygonF& ring, QPointF offset)
{
    return locate(p, Moved{ring, offset.x(), offset.y()});
}

} // namespace plainorbit
