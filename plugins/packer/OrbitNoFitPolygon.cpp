// Orbiting no-fit polygon. The orbit's decisions rest on exact ties (equal
// move lengths keep their order, 1e-8 tolerances, -0 against +0), so every
// expression keeps the order of operations the orbit was designed with. Each
// step looks only at the pairs of edges near each other, through grids of
// both polygons' edges; the pairs it leaves out are ones the pairwise tests
// would reject, so the results are the same bit for bit, only cheaper.
#include "OrbitNoFitPolygon.h"

#include "EdgeGrid.h"
#include "GeometricPredicates.h"
#include "OrbitSafeguards.h"

#include <QDebug>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Edges shorter than this in both x and y never limit a slide.
constexpr double kShortEdge = 0.1;

const QPointF kFirstStepMove(-kNfpNone, -kNfpNone);

// Called on OpenMP's threads. The printf form builds no QDebug stream,
// whose QObject would give each of those threads Qt thread data that the
// threads, ending only with the process, leave behind.
void reportFailure()
{
    qDebug("Creating NFP failed.");
}

bool sameBits(QPointF p, QPointF q)
{
    return std::memcmp(&p, &q, sizeof(QPointF)) == 0;
}

// Whether the slide ignores one of the polygon's edges (shorter than
// kShortEdge in both x and y); only then can a tip of it sink into the other
// polygon unnoticed.
bool isShortEdge(QPointF from, QPointF to)
{
    return std::fabs(to.x() - from.x()) < kShortEdge && std::fabs(to.y() - from.y()) < kShortEdge;
}

bool hasShortEdge(const NfpPolygon& polygon)
{
    for (int k = 0; k < polygon.size(); ++k) {
        if (isShortEdge(polygon.points[k], polygon.points[polygon.wrap(k + 1)]))
            return true;
    }
    return false;
}

bool isFirstStepMove(QPointF previous)
{
    return std::fabs(previous.x() - kFirstStepMove.x()) < kNfpExactTolerance
        && std::fabs(previous.y() - kFirstStepMove.y()) < kNfpExactTolerance;
}

// A point with its coordinates across and along a slide direction d.
struct Projected {
    QPointF point;
    double across;
    double along;
};

Projected project(QPointF x, QPointF d)
{
    return {x, x.x() * d.y() - x.y() * d.x(), x.x() * d.x() + x.y() * d.y()};
}

// The smallest of the distances offered, or kNfpNone when none was.
class Smallest {
public:
    void offer(double t)
    {
        if (!m_any || t < m_value)
            m_value = t;
        m_any = true;
    }
    double value() const { return m_any ? m_value : kNfpNone; }

private:
    bool m_any = false;
    double m_value = kNfpNone;
};

// Both touch tests drop a touching end whose edge moves away from the other
// edge (or only grazes it, as weighted by how much the ranges overlap).
bool leavesAtTouch(double t2, double overlap)
{
    return t2 < 0 || std::fabs(t2 * overlap) < kNfpTolerance;
}

// When the moving edge r-s, going along d, meets the fixed end `end` of the
// fixed edge end-other.
void offerFixedEnd(Smallest& smallest, const Projected& end, const Projected& other,
                   const Projected& r, const Projected& s, double rmin, double rmax,
                   QPointF d, double overlap)
{
    if (std::fabs(end.across - r.across) < kNfpTolerance) {
        smallest.offer(end.along - r.along);
        return;
    }
    if (std::fabs(end.across - s.across) < kNfpTolerance) {
        smallest.offer(end.along - s.along);
        return;
    }
    if (!(rmin < end.across && end.across < rmax))
        return;
    const QPointF back(-d.x(), -d.y());
    const double t = pointEdgeDistance(end.point, r.point, s.point, back, false);
    if (t == kNfpNone)
        return;
    if (std::fabs(t) < kNfpTolerance
        && leavesAtTouch(pointEdgeDistance(other.point, r.point, s.point, back, true), overlap))
        return;
    smallest.offer(t);
}

// When the moving end `end` of the moving edge end-other meets the fixed edge
// p-q.
void offerMovingEnd(Smallest& smallest, const Projected& end, const Projected& other,
                    const Projected& p, const Projected& q, double pmin, double pmax,
                    QPointF d, double overlap)
{
    if (!(pmin < end.across && end.across < pmax))
        return;
    const double t = pointEdgeDistance(end.point, p.point, q.point, d, false);
    if (t == kNfpNone)
        return;
    if (std::fabs(t) < kNfpTolerance
        && leavesAtTouch(pointEdgeDistance(other.point, p.point, q.point, d, true), overlap))
        return;
    smallest.offer(t);
}

QPointF unnormalisedNormal(QPointF from, QPointF to)
{
    return QPointF(to.y() - from.y(), from.x() - to.x());
}

QPointF normalNormalised(QPointF from, QPointF to)
{
    const QPointF n = unnormalisedNormal(from, to);
    const double length = nfpLength(n);
    return QPointF(n.x() / length, n.y() / length);
}

// Collinear edges: facing each other (opposite normals), the moving one is
// stopped at once when it moves into the fixed one; in every other collinear
// case they never meet.
double collinearSlide(QPointF p, QPointF q, QPointF r, QPointF s, QPointF d)
{
    const QPointF nPQ = normalNormalised(p, q);
    const QPointF nRS = normalNormalised(r, s);
    if (std::fabs(nPQ.y() * nRS.x() - nPQ.x() * nRS.y()) < kNfpTolerance && nfpDot(nPQ, nRS) < 0) {
        const double k = nfpDot(nPQ, d);
        if (std::fabs(k) < kNfpTolerance)
            return kNfpNone;
        if (k < 0)
            return 0.0;
    }
    return kNfpNone;
}

double slideBetween(const Projected& p, const Projected& q, const Projected& r, const Projected& s, QPointF d)
{
    const double pmin = std::min(p.across, q.across);
    const double pmax = std::max(p.across, q.across);
    const double rmin = std::min(r.across, s.across);
    const double rmax = std::max(r.across, s.across);

    if (std::fabs(pmax - rmin) < kNfpTolerance || std::fabs(pmin - rmax) < kNfpTolerance)
        return kNfpNone;
    if (rmin > pmax || pmin > rmax)
        return kNfpNone;

    double overlap = 1.0;
    if (!((pmax > rmax && rmin > pmin) || (rmax > pmax && pmin > rmin)))
        overlap = (std::min(pmax, rmax) - std::max(pmin, rmin)) / (std::max(pmax, rmax) - std::min(pmin, rmin));

    const QPointF& P = p.point;
    const QPointF& Q = q.point;
    const QPointF& R = r.point;
    const QPointF& S = s.point;
    const double crossR = (R.y() - P.y()) * (Q.x() - P.x()) - (R.x() - P.x()) * (Q.y() - P.y());
    const double crossS = (S.y() - P.y()) * (Q.x() - P.x()) - (S.x() - P.x()) * (Q.y() - P.y());
    if (std::fabs(crossR) < kNfpTolerance && std::fabs(crossS) < kNfpTolerance)
        return collinearSlide(P, Q, R, S, d);

    Smallest smallest;
    offerFixedEnd(smallest, p, q, r, s, rmin, rmax, d, overlap);
    offerFixedEnd(smallest, q, p, r, s, rmin, rmax, d, overlap);
    offerMovingEnd(smallest, r, s, p, q, pmin, pmax, d, overlap);
    offerMovingEnd(smallest, s, r, p, q, pmin, pmax, d, overlap);
    return smallest.value();
}

// Across a slide direction d, the pairwise slide locates where a point meets
// an edge only to within the rounding of the coordinates times the edge's
// length over its width across d. And it calls a moving edge touching a
// fixed edge PQ wherever the moving one lies within 1e-8 / |PQ| of PQ's
// line, which can be 1e-8 over PQ's width apart along d. For edges wider
// than kNarrowAcrossMm both stay within the grids' margin; a narrower edge
// has its box grown by them. Below kTooNarrowToCount (for a fixed edge, times
// its length where that is under 1 mm) the tests themselves need more width
// or more turn away from d than the edge has, and reject it.
constexpr double kNarrowAcrossMm = 2e-3;
// Half the 1e-8 of those tests: the widths here are not computed the same way.
constexpr double kTooNarrowToCount = 0.5e-8;
// The rounding of a coordinate through a projection and a distance, relative
// to the reach: some eight operations of 1.1e-16, and ten times that.
constexpr double kRoundingPerMm = 1e-14;

double widthAcross(QPointF edge, QPointF d)
{
    return std::fabs(edge.x() * d.y() - edge.y() * d.x());
}

// How much more than the margin a fixed edge's box must grow for a slide
// along d; 0 for an edge that is not narrow.
double fixedEdgeGrowth(QPointF edge, double length, QPointF d, double reachMm)
{
    const double width = widthAcross(edge, d);
    if (width >= kNarrowAcrossMm || width < kTooNarrowToCount * std::min(1.0, length))
        return 0.0;
    return 2 * (kNfpTolerance + kRoundingPerMm * reachMm * length) / width;
}

double movingEdgeGrowth(QPointF edge, double length, QPointF d, double reachMm)
{
    const double width = widthAcross(edge, d);
    if (width >= kNarrowAcrossMm || width < kTooNarrowToCount)
        return 0.0;
    return 2 * kRoundingPerMm * reachMm * length / width;
}

EdgeBox shiftedBox(EdgeBox box, QPointF by)
{
    return {box.minX + by.x(), box.minY + by.y(), box.maxX + by.x(), box.maxY + by.y()};
}

// Vertex k (0 <= k < size) as vertex() gives it, without the wrapping.
QPointF vertexAt(const NfpPolygon& polygon, int k)
{
    const QPointF& p = polygon.points[k];
    return QPointF(p.x() + polygon.offsetX, p.y() + polygon.offsetY);
}

// The vertex after vertex k (0 <= k < size), as vertex(k + 1) gives it.
QPointF nextVertex(const NfpPolygon& polygon, int k)
{
    return vertexAt(polygon, k + 1 == polygon.size() ? 0 : k + 1);
}

// An edge and how much its box is grown for the slide at hand.
struct GrownEdge {
    int index;
    double growth;
};

// The two polygons of one orbit and the grids of their edges, so each step
// looks only at the edges near where b is: contacts between edges whose
// boxes meet, slides of a moving edge towards the fixed edges its swept box
// meets. Every pair left out is one the pairwise tests would reject, or one
// whose distance lies beyond the move being cut, and the pairs are taken in
// the pairwise order, so the results are those of testing every pair, bit
// for bit. Both offsets are read at each call; the polygons must outlive the
// pair and keep their points.
class OrbitPair {
public:
    OrbitPair(const NfpPolygon& a, const NfpPolygon& b);

    QVector<NfpContact> contacts();
    QVector<QPointF> chooseTranslation(const QVector<QPointF>& vectors, QPointF previous);
    // The first of the longest of chooseTranslation's moves, the one the
    // orbit takes; nothing when there is no move.
    std::optional<QPointF> longestMove(const QVector<QPointF>& vectors, QPointF previous);
    // The slide distance of every pair, with ignoreNegative false or a
    // bound of kNfpNone; otherwise exact up to `bound` and only known to
    // exceed it beyond.
    double slideDistance(QPointF v, double bound, bool ignoreNegative);

private:
    // The box of b's edge j, or of all of b, as b stands, in a's frame.
    EdgeBox boxOfBInA(int j) const;
    EdgeBox boundsOfBInA() const;
    // Keeps the edges of a that may meet `region` and the narrow ones, each
    // with its box, and the box around them all.
    void gatherEdgesOfA(const EdgeBox& region, const std::vector<GrownEdge>& narrow);
    // Replaces m_near with the gathered edges whose boxes meet `box`.
    void pickEdgesOfANear(const EdgeBox& box);
    // Replaces m_movingEdges with the edges of b near the gathered edges of
    // a (b's unmoved boxes grown by `reach` lying in a's frame) and the
    // narrow ones, in ascending order.
    void pickEdgesOfBNear(const EdgeBox& reach, const std::vector<GrownEdge>& narrow);
    double slideEdgeOfB(int j, QPointF d, const std::vector<int>& edgesOfA, double best, bool ignoreNegative) const;
    double slideEveryPair(QPointF d, bool ignoreNegative) const;
    // Keeps the vectors chooseTranslation uses: not zero, not back the way
    // b came.
    void keepUsableVectors(const QVector<QPointF>& vectors, QPointF previous);
    QPointF cutToLength(QPointF v);

    const NfpPolygon& m_a;
    const NfpPolygon& m_b;
    const double m_reachMm;
    EdgeGrid m_gridA;
    EdgeGrid m_gridB; // unmoved
    std::vector<QPointF> m_edgesA; // vertex k to k+1, unmoved
    std::vector<double> m_lengthsA;
    std::vector<QPointF> m_edgesB;
    std::vector<double> m_lengthsB;
    std::vector<EdgeBox> m_boxesB; // unmoved
    EdgeBox m_boundsB;
    // Scratch of each step, kept to spare the allocations.
    std::vector<int> m_found;
    std::vector<GrownEdge> m_narrowA;
    std::vector<GrownEdge> m_narrowB;
    std::vector<int> m_gathered;
    std::vector<EdgeBox> m_gatheredBoxes;
    EdgeBox m_gatheredBounds;
    std::vector<int> m_near;
    std::vector<int> m_movingEdges;
    std::vector<std::int64_t> m_pairs;
    struct Measured {
        QPointF direction;
        double bound;
        double distance;
    };
    std::vector<Measured> m_measured;
    std::vector<QPointF> m_usable;
    struct Ceiling {
        double length; // of the move before it is cut
        int order;     // in m_usable
    };
    std::vector<Ceiling> m_ceilings;
};

OrbitPair::OrbitPair(const NfpPolygon& a, const NfpPolygon& b)
    : m_a(a)
    , m_b(b)
    , m_reachMm(nfpReachMm(a, b))
    , m_gridA(a.points, nfpGridMarginMm(a, b))
    , m_gridB(b.points, nfpGridMarginMm(a, b))
{
    for (int i = 0; i < a.size(); ++i) {
        m_edgesA.push_back(a.points[a.wrap(i + 1)] - a.points[i]);
        m_lengthsA.push_back(nfpLength(m_edgesA.back()));
    }
    for (int j = 0; j < b.size(); ++j) {
        m_edgesB.push_back(b.points[b.wrap(j + 1)] - b.points[j]);
        m_lengthsB.push_back(nfpLength(m_edgesB.back()));
        m_boxesB.push_back(segmentBox(b.points[j], b.points[b.wrap(j + 1)]));
        m_boundsB = j == 0 ? m_boxesB.back() : unitedBox(m_boundsB, m_boxesB.back());
    }
}

EdgeBox OrbitPair::boxOfBInA(int j) const
{
    return shiftedBox(m_boxesB[static_cast<size_t>(j)], m_b.offset() - m_a.offset());
}

EdgeBox OrbitPair::boundsOfBInA() const
{
    return shiftedBox(m_boundsB, m_b.offset() - m_a.offset());
}

void OrbitPair::gatherEdgesOfA(const EdgeBox& region, const std::vector<GrownEdge>& narrow)
{
    m_gridA.edgesMeeting(region, m_found);
    m_gathered.clear();
    m_gatheredBoxes.clear();
    auto found = m_found.begin();
    auto grown = narrow.begin();
    // Both lists ascend; a narrow edge comes with its grown box.
    while (found != m_found.end() || grown != narrow.end()) {
        const bool takeNarrow = grown != narrow.end() && (found == m_found.end() || grown->index <= *found);
        const int i = takeNarrow ? grown->index : *found;
        const EdgeBox& box = m_gridA.grownBox(i);
        m_gatheredBoxes.push_back(takeNarrow ? grownBy(box, grown->growth) : box);
        m_gatheredBounds = m_gathered.empty() ? m_gatheredBoxes.back() : unitedBox(m_gatheredBounds, m_gatheredBoxes.back());
        m_gathered.push_back(i);
        if (found != m_found.end() && *found == i)
            ++found;
        if (takeNarrow)
            ++grown;
    }
}

void OrbitPair::pickEdgesOfANear(const EdgeBox& box)
{
    m_near.clear();
    if (m_gathered.empty() || !boxesMeet(box, m_gatheredBounds))
        return;
    for (size_t k = 0; k < m_gathered.size(); ++k) {
        if (boxesMeet(box, m_gatheredBoxes[k]))
            m_near.push_back(m_gathered[k]);
    }
}

void OrbitPair::pickEdgesOfBNear(const EdgeBox& reach, const std::vector<GrownEdge>& narrow)
{
    m_found.clear();
    if (!m_gathered.empty()) {
        const EdgeBox& near = m_gatheredBounds;
        m_gridB.edgesMeeting({near.minX - reach.maxX, near.minY - reach.maxY, near.maxX - reach.minX,
                              near.maxY - reach.minY},
                             m_found);
    }
    m_movingEdges.clear();
    auto grown = narrow.begin();
    for (const int j : m_found) {
        for (; grown != narrow.end() && grown->index < j; ++grown)
            m_movingEdges.push_back(grown->index);
        if (grown != narrow.end() && grown->index == j)
            ++grown;
        m_movingEdges.push_back(j);
    }
    for (; grown != narrow.end(); ++grown)
        m_movingEdges.push_back(grown->index);
}

QVector<NfpContact> OrbitPair::contacts()
{
    const int nb = m_b.size();
    // A vertex on an edge or on a vertex lies within 1e-8 of that edge's
    // box, so only pairs of edges whose boxes meet can hold a contact; they
    // are tested in the pairwise order, a's vertex first.
    gatherEdgesOfA(boundsOfBInA(), {});
    const QPointF shift = m_b.offset() - m_a.offset();
    pickEdgesOfBNear({shift.x(), shift.y(), shift.x(), shift.y()}, {});
    m_pairs.clear();
    for (const int j : m_movingEdges) {
        pickEdgesOfANear(boxOfBInA(j));
        for (const int i : m_near)
            m_pairs.push_back(std::int64_t(i) * nb + j);
    }
    std::sort(m_pairs.begin(), m_pairs.end());

    QVector<NfpContact> contacts;
    for (const std::int64_t pair : m_pairs) {
        const int i = int(pair / nb);
        const int j = int(pair % nb);
        const QPointF ai = vertexAt(m_a, i);
        const QPointF bj = vertexAt(m_b, j);
        if (nfpCoincide(ai, bj))
            contacts.append({VertexOnVertex, i, j});
        else if (pointOnSegment(ai, nextVertex(m_a, i), bj))
            contacts.append({VertexOfBOnEdgeOfA, m_a.wrap(i + 1), j});
        else if (pointOnSegment(bj, nextVertex(m_b, j), ai))
            contacts.append({VertexOfAOnEdgeOfB, i, m_b.wrap(j + 1)});
    }
    return contacts;
}

double OrbitPair::slideEdgeOfB(int j, QPointF d, const std::vector<int>& edgesOfA, double best,
                               bool ignoreNegative) const
{
    const Projected r = project(vertexAt(m_b, j), d);
    const Projected s = project(nextVertex(m_b, j), d);
    const double rmin = std::min(r.across, s.across);
    const double rmax = std::max(r.across, s.across);
    for (const int i : edgesOfA) {
        const QPointF from = vertexAt(m_a, i);
        const QPointF to = nextVertex(m_a, i);
        if (isShortEdge(from, to))
            continue;
        const Projected p = project(from, d);
        const Projected q = project(to, d);
        // Ranges across d that miss each other never meet; the pairwise
        // test would return kNfpNone for them too.
        if (rmin > std::max(p.across, q.across) || std::min(p.across, q.across) > rmax)
            continue;
        const double t = slideBetween(p, q, r, s, d);
        if (t != kNfpNone && t < best && (!ignoreNegative || t > 0 || std::fabs(t) < kNfpTolerance))
            best = t;
    }
    return best;
}

double OrbitPair::slideEveryPair(QPointF d, bool ignoreNegative) const
{
    double best = kNfpNone;
    for (int j = 0; j < m_b.size(); ++j) {
        if (!isShortEdge(vertexAt(m_b, j), nextVertex(m_b, j)))
            best = slideEdgeOfB(j, d, m_gridA.allEdges(), best, ignoreNegative);
    }
    return best;
}

double OrbitPair::slideDistance(QPointF v, double bound, bool ignoreNegative)
{
    const QPointF d = nfpUnit(v);
    // Behind b, or with no bound, any edge can be hit.
    if (!ignoreNegative || !(bound < kNfpNone))
        return slideEveryPair(d, ignoreNegative);

    // A distance from -1e-8 up to the bound puts the two edges within the
    // grid's margin (and their growth) of the box the moving edge sweeps
    // over that stretch: its unmoved box grown by `sweep`, in a's frame.
    const QPointF shift = m_b.offset() - m_a.offset();
    EdgeBox sweep{shift.x(), shift.y(), shift.x(), shift.y()};
    for (const double t : {-kNfpTolerance, bound}) {
        sweep.minX += std::min(0.0, t * d.x());
        sweep.maxX += std::max(0.0, t * d.x());
        sweep.minY += std::min(0.0, t * d.y());
        sweep.maxY += std::max(0.0, t * d.y());
    }
    const auto swept = [&sweep](const EdgeBox& box) {
        return EdgeBox{box.minX + sweep.minX, box.minY + sweep.minY, box.maxX + sweep.maxX, box.maxY + sweep.maxY};
    };

    m_narrowA.clear();
    for (int i = 0; i < m_a.size(); ++i) {
        const double growth = fixedEdgeGrowth(m_edgesA[static_cast<size_t>(i)], m_lengthsA[static_cast<size_t>(i)], d, m_reachMm);
        if (growth > 0)
            m_narrowA.push_back({i, growth});
    }
    m_narrowB.clear();
    for (int j = 0; j < m_b.size(); ++j) {
        const double growth = movingEdgeGrowth(m_edgesB[static_cast<size_t>(j)], m_lengthsB[static_cast<size_t>(j)], d, m_reachMm);
        if (growth > 0)
            m_narrowB.push_back({j, growth});
    }
    gatherEdgesOfA(swept(m_boundsB), m_narrowA);
    pickEdgesOfBNear(sweep, m_narrowB);

    double best = kNfpNone;
    auto narrow = m_narrowB.begin();
    for (const int j : m_movingEdges) {
        // Both ascend.
        while (narrow != m_narrowB.end() && narrow->index < j)
            ++narrow;
        const double growth = narrow != m_narrowB.end() && narrow->index == j ? narrow->growth : 0.0;
        pickEdgesOfANear(grownBy(swept(m_boxesB[static_cast<size_t>(j)]), growth));
        if (m_near.empty() || isShortEdge(vertexAt(m_b, j), nextVertex(m_b, j)))
            continue;
        best = slideEdgeOfB(j, d, m_near, best, ignoreNegative);
    }
    return best;
}

void OrbitPair::keepUsableVectors(const QVector<QPointF>& vectors, QPointF previous)
{
    const bool firstStep = isFirstStepMove(previous);
    const QPointF unitPrevious = firstStep ? QPointF(0, 0) : nfpUnit(previous);
    m_usable.clear();
    for (const QPointF& v : vectors) {
        if (std::fabs(v.x()) < kNfpTolerance && std::fabs(v.y()) < kNfpTolerance)
            continue;
        const QPointF u = nfpUnit(v);
        if (!firstStep && nfpDot(previous, v) < 0
            && std::fabs(u.y() * unitPrevious.x() - u.x() * unitPrevious.y()) < kNfpTolerance)
            continue;
        m_usable.push_back(v);
    }
    // b has moved since the last step.
    m_measured.clear();
}

QPointF OrbitPair::cutToLength(QPointF v)
{
    // Contacts along one edge offer the same direction many times. A
    // distance measured up to one bound serves every move along the same
    // direction no longer than that bound: beyond it, the move's own length
    // is the smaller.
    const QPointF u = nfpUnit(v);
    const double length = nfpLength(v);
    double distance = kNfpNone;
    const auto measured = std::find_if(m_measured.begin(), m_measured.end(), [&](const Measured& m) {
        return sameBits(m.direction, u) && length <= m.bound;
    });
    if (measured != m_measured.end()) {
        distance = measured->distance;
    } else {
        distance = slideDistance(v, length, true);
        m_measured.push_back({u, length, distance});
    }
    return u * std::min(length, distance);
}

QVector<QPointF> OrbitPair::chooseTranslation(const QVector<QPointF>& vectors, QPointF previous)
{
    keepUsableVectors(vectors, previous);
    QVector<QPointF> moves;
    for (const QPointF& v : m_usable)
        moves.append(cutToLength(v));
    return moves;
}

std::optional<QPointF> OrbitPair::longestMove(const QVector<QPointF>& vectors, QPointF previous)
{
    keepUsableVectors(vectors, previous);
    // Cutting never lengthens a move, so a move whose full length falls short
    // of the longest cut one found so far is never measured.
    m_ceilings.clear();
    for (size_t k = 0; k < m_usable.size(); ++k) {
        const QPointF& v = m_usable[k];
        m_ceilings.push_back({nfpLength(nfpUnit(v) * nfpLength(v)), static_cast<int>(k)});
    }
    std::stable_sort(m_ceilings.begin(), m_ceilings.end(),
                     [](const Ceiling& x, const Ceiling& y) { return x.length > y.length; });
    std::optional<QPointF> longest;
    double longestLength = 0.0;
    int longestOrder = 0;
    for (const Ceiling& ceiling : m_ceilings) {
        if (longest && ceiling.length < longestLength)
            break;
        const QPointF move = cutToLength(m_usable[static_cast<size_t>(ceiling.order)]);
        const double length = nfpLength(move);
        if (!longest || length > longestLength || (length == longestLength && ceiling.order < longestOrder)) {
            longest = move;
            longestLength = length;
            longestOrder = ceiling.order;
        }
    }
    return longest;
}

// The location of the first vertex of b that is clearly outside or inside a;
// nothing when every vertex lies on a's outline.
std::optional<int> firstClearSide(const NfpPolygon& a, const NfpPolygon& b)
{
    for (int k = 0; k < b.size(); ++k) {
        const int location = pointInsidePolygon(b.vertex(k), a);
        if (location == PointOutside || location == PointInside)
            return location;
    }
    return std::nullopt;
}

bool isClearInside(const std::optional<int>& side, const NfpPolygon& a, const NfpPolygon& b)
{
    return side == PointInside && !polygonsIntersect(a, b);
}

QPointF outerStartOffset(const NfpPolygon& a, const NfpPolygon& b)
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

bool revisits(QPointF reference, const QPolygonF& loop)
{
    for (int k = 0; k + 1 < loop.size(); ++k) {
        if (nfpCoincide(reference, loop[k]))
            return true;
    }
    return false;
}

// Slides b around a from the start offset until its first vertex returns to
// a point of the loop. Nothing when no move is left or the moves run out.
std::optional<QPolygonF> traceOrbit(const NfpPolygon& a, NfpPolygon& b, QPointF start)
{
    b.setOffset(start);
    QPointF previous = kFirstStepMove;
    QPointF reference = b.vertex(0);
    const QPointF startPoint = reference;
    QPolygonF loop;
    loop.append(reference);

    const int moveCap = 10 * (a.size() + b.size());
    OrbitPair pair(a, b);
    for (int moves = 0;;) {
        const std::optional<QPointF> longest = pair.longestMove(translationVectors(a, b, pair.contacts()), previous);
        if (!longest)
            return std::nullopt;
        const QPointF move = *longest;
        // The longest move has no length: b is blocked in every direction.
        // Taking it would put the reference point back on the last point and
        // the next one would "close" a loop that never went round.
        if (std::fabs(move.x()) < kNfpTolerance && std::fabs(move.y()) < kNfpTolerance)
            return std::nullopt;
        previous = move;
        reference += move;
        if (nfpCoincide(reference, startPoint) || revisits(reference, loop))
            return loop;
        loop.append(reference);
        b.setOffset(b.offset() + move);
        if (++moves > moveCap)
            return std::nullopt;
    }
}

} // namespace

QVector<QPolygonF> orbitNoFitPolygon(NfpPolygon& a, NfpPolygon& b, bool inside)
{
    if (a.size() < 3 || b.size() < 3) {
        reportFailure();
        return {};
    }
    a.setOffset(QPointF(0, 0));
    b.setOffset(QPointF(0, 0));
    orientCounterClockwise(a.points);
    orientCounterClockwise(b.points);

    const std::optional<QPointF> start = inside ? findNfpStart(a, b) : outerStartOffset(a, b);
    const std::optional<QPolygonF> loop = start ? traceOrbit(a, b, *start) : std::nullopt;
    const bool plausible = loop
        && (inside ? innerNfpIsPlausible(*loop, a, b) : outerNfpIsPlausible(*loop, a.points, b.points))
        && (!(inside || hasShortEdge(a) || hasShortEdge(b)) || loopKeepsPartClear(*loop, a, b, inside));
    if (!plausible) {
        reportFailure();
        return {};
    }
    return {*loop};
}

std::optional<QPointF> findNfpStart(const NfpPolygon& a, NfpPolygon& b)
{
    for (int i = 0; i < a.size(); ++i) {
        for (int j = 0; j < b.size(); ++j) {
            b.setOffset(a.points[i] - b.points[j]);
            std::optional<int> side = firstClearSide(a, b);
            // Every vertex of b on a's outline: this pair tells nothing, but
            // another pair may still find room.
            if (!side)
                continue;
            if (isClearInside(side, a, b))
                return b.offset();

            QPointF v = a.vertex(i + 1) - a.vertex(i);
            const double g = std::min(vertexProjectionDistance(a, b, v),
                                      vertexProjectionDistance(b, a, QPointF(-v.x(), -v.y())));
            if (g == kNfpNone || std::fabs(g) < kNfpTolerance || g <= 0)
                continue;
            const double length2 = v.x() * v.x() + v.y() * v.y();
            if (length2 > g * g && std::fabs(length2 - g * g) >= kNfpTolerance)
                v = nfpUnit(v) * g;

            b.setOffset(b.offset() + v);
            if (const std::optional<int> moved = firstClearSide(a, b))
                side = moved;
            if (isClearInside(side, a, b))
                return b.offset();
        }
    }
    return std::nullopt;
}

QVector<NfpContact> touchingContacts(const NfpPolygon& a, const NfpPolygon& b)
{
    return OrbitPair(a, b).contacts();
}

QVector<QPointF> translationVectors(const NfpPolygon& a, const NfpPolygon& b,
                                    const QVector<NfpContact>& contacts)
{
    QVector<QPointF> vectors;
    vectors.reserve(contacts.size() * 4);
    for (const NfpContact& contact : contacts) {
        const QPointF vA = a.vertex(contact.indexA);
        const QPointF prevA = a.vertex(contact.indexA - 1);
        const QPointF nextA = a.vertex(contact.indexA + 1);
        const QPointF vB = b.vertex(contact.indexB);
        const QPointF prevB = b.vertex(contact.indexB - 1);
        switch (contact.type) {
        case VertexOnVertex: {
            // Edge directions of b do not depend on its offset; taking them
            // from the raw points keeps them exact.
            const QPointF& rawB = b.points[b.wrap(contact.indexB)];
            vectors << prevA - vA << nextA - vA
                    << rawB - b.points[b.wrap(contact.indexB - 1)]
                    << rawB - b.points[b.wrap(contact.indexB + 1)];
            break;
        }
        case VertexOfBOnEdgeOfA:
            vectors << vA - vB << prevA - vB;
            break;
        case VertexOfAOnEdgeOfB:
            vectors << vA - vB << vA - prevB;
            break;
        }
    }
    return vectors;
}

QVector<QPointF> chooseTranslation(const NfpPolygon& a, const NfpPolygon& b,
                                   const QVector<QPointF>& vectors, QPointF previous)
{
    return OrbitPair(a, b).chooseTranslation(vectors, previous);
}

double slideDistance(const NfpPolygon& a, const NfpPolygon& b, QPointF v, bool ignoreNegative)
{
    return OrbitPair(a, b).slideDistance(v, kNfpNone, ignoreNegative);
}

double segmentSlideDistance(QPointF p, QPointF q, QPointF r, QPointF s, QPointF d)
{
    return slideBetween(project(p, d), project(q, d), project(r, d), project(s, d), d);
}
