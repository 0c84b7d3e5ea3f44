// Orbiting no-fit polygon. The orbit's decisions rest on exact ties (equal
// move lengths keep their order, 1e-8 tolerances, -0 against +0), so every
// expression keeps the order of operations the orbit was designed with. The
// slide distance works on projections computed once per direction; they are
// the very expressions the pairwise test computes, so the results are the
// same bit for bit, only cheaper.
#include "OrbitNoFitPolygon.h"

#include "GeometricPredicates.h"
#include "OrbitSafeguards.h"

#include <QDebug>

#include <algorithm>
#include <cstring>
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
bool hasShortEdge(const NfpPolygon& polygon)
{
    for (int k = 0; k < polygon.size(); ++k) {
        const QPointF d = polygon.points[polygon.wrap(k + 1)] - polygon.points[k];
        if (std::fabs(d.x()) < kShortEdge && std::fabs(d.y()) < kShortEdge)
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

// One polygon's vertices projected on a slide direction, with the per-edge
// data the pairwise loop would otherwise recompute for every pair.
struct ProjectedEdges {
    std::vector<Projected> vertices;
    std::vector<double> acrossMin;
    std::vector<double> acrossMax;
    std::vector<char> isShort;

    ProjectedEdges(const NfpPolygon& polygon, QPointF d)
    {
        const int n = polygon.size();
        vertices.reserve(n);
        for (int k = 0; k < n; ++k)
            vertices.push_back(project(polygon.vertex(k), d));
        acrossMin.resize(n);
        acrossMax.resize(n);
        isShort.resize(n);
        for (int k = 0; k < n; ++k) {
            const Projected& from = vertices[k];
            const Projected& to = vertices[(k + 1) % n];
            acrossMin[k] = std::min(from.across, to.across);
            acrossMax[k] = std::max(from.across, to.across);
            isShort[k] = std::fabs(to.point.x() - from.point.x()) < kShortEdge
                && std::fabs(to.point.y() - from.point.y()) < kShortEdge;
        }
    }
    const Projected& from(int k) const { return vertices[k]; }
    const Projected& to(int k) const { return vertices[(k + 1) % vertices.size()]; }
};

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

// The candidate moves, longest first; equal lengths keep their order.
void sortLongestFirst(QVector<QPointF>& candidates)
{
    std::vector<std::pair<double, QPointF>> byLength;
    byLength.reserve(candidates.size());
    for (const QPointF& c : candidates)
        byLength.emplace_back(nfpLength(c), c);
    std::stable_sort(byLength.begin(), byLength.end(),
                     [](const auto& x, const auto& y) { return x.first > y.first; });
    for (int k = 0; k < candidates.size(); ++k)
        candidates[k] = byLength[k].second;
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
    for (int moves = 0;;) {
        const QVector<NfpContact> contacts = touchingContacts(a, b);
        const QVector<QPointF> vectors = translationVectors(a, b, contacts);
        QVector<QPointF> candidates = chooseTranslation(a, b, vectors, previous);
        if (candidates.isEmpty())
            return std::nullopt;
        sortLongestFirst(candidates);

        const QPointF move = candidates.first();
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
    const int na = a.size();
    const int nb = b.size();
    std::vector<QPointF> verticesB;
    verticesB.reserve(nb);
    for (int j = 0; j < nb; ++j)
        verticesB.push_back(b.vertex(j));

    QVector<NfpContact> contacts;
    for (int i = 0; i < na; ++i) {
        const QPointF ai = a.vertex(i);
        const QPointF aNext = a.vertex(i + 1);
        for (int j = 0; j < nb; ++j) {
            const QPointF& bj = verticesB[j];
            if (nfpCoincide(ai, bj))
                contacts.append({VertexOnVertex, i, j});
            else if (pointOnSegment(ai, aNext, bj))
                contacts.append({VertexOfBOnEdgeOfA, a.wrap(i + 1), j});
            else if (pointOnSegment(bj, verticesB[(j + 1) % nb], ai))
                contacts.append({VertexOfAOnEdgeOfB, i, b.wrap(j + 1)});
        }
    }
    return contacts;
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
    const bool firstStep = isFirstStepMove(previous);
    const QPointF unitPrevious = firstStep ? QPointF(0, 0) : nfpUnit(previous);
    // Contacts along one edge offer the same direction many times; the slide
    // distance depends on the direction alone, so each is measured once.
    std::vector<std::pair<QPointF, double>> measured;
    const auto slideAlong = [&](QPointF v) {
        const QPointF d = nfpUnit(v);
        for (const auto& [direction, distance] : measured) {
            if (sameBits(direction, d))
                return distance;
        }
        measured.emplace_back(d, slideDistance(a, b, v, true));
        return measured.back().second;
    };

    QVector<QPointF> moves;
    for (const QPointF& v : vectors) {
        if (std::fabs(v.x()) < kNfpTolerance && std::fabs(v.y()) < kNfpTolerance)
            continue;
        const QPointF u = nfpUnit(v);
        if (!firstStep && nfpDot(previous, v) < 0
            && std::fabs(u.y() * unitPrevious.x() - u.x() * unitPrevious.y()) < kNfpTolerance)
            continue;
        const double d = slideAlong(v);
        const double length = std::min(nfpLength(v), d);
        moves.append(u * length);
    }
    return moves;
}

double slideDistance(const NfpPolygon& a, const NfpPolygon& b, QPointF v, bool ignoreNegative)
{
    const QPointF d = nfpUnit(v);
    const ProjectedEdges edgesA(a, d);
    const ProjectedEdges edgesB(b, d);
    double best = kNfpNone;
    for (int j = 0; j < b.size(); ++j) {
        if (edgesB.isShort[j])
            continue;
        for (int i = 0; i < a.size(); ++i) {
            if (edgesA.isShort[i])
                continue;
            // Ranges across d that miss each other never meet; the pairwise
            // test would return kNfpNone for them too.
            if (edgesB.acrossMin[j] > edgesA.acrossMax[i] || edgesA.acrossMin[i] > edgesB.acrossMax[j])
                continue;
            const double t = slideBetween(edgesA.from(i), edgesA.to(i), edgesB.from(j), edgesB.to(j), d);
            if (t != kNfpNone && t < best && (!ignoreNegative || t > 0 || std::fabs(t) < kNfpTolerance))
                best = t;
        }
    }
    return best;
}

double segmentSlideDistance(QPointF p, QPointF q, QPointF r, QPointF s, QPointF d)
{
    return slideBetween(project(p, d), project(q, d), project(r, d), project(s, d), d);
}
