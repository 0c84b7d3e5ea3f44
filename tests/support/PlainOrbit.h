// The orbiting no-fit polygon written the plain way, as a judge of the
// packer's indexed orbit: at every step every vertex is tested against every
// edge, every edge pair is slid, and every point is located against every
// edge. It carries its own copies of the geometric predicates and of the
// loop checks, so a change to the packer's code cannot change the judge. The
// packer's orbit must return the same loops as this one, bit for bit, and
// fail on the same pairs.
#pragma once

#include <QPolygonF>
#include <QVector>

#include <vector>

namespace plainorbit {

// The same contract as the packer's orbitNoFitPolygon on copies of a and b
// (both with zero offsets), except that a failure writes no message: empty
// on failure, otherwise one loop of positions of b's first vertex.
QVector<QPolygonF> orbitNoFitPolygon(const QPolygonF& a, const QPolygonF& b, bool inside);

// A touching vertex pair, as the packer's NfpContact records it.
struct Contact {
    int type;
    int indexA;
    int indexB;
};

// One step's parts on a (fixed, unmoved) and b moved by offsetB, the rings
// taken as they are: every contact in the order a's vertex, b's vertex, and
// the moves cut to length, as the packer's touchingContacts and
// chooseTranslation define them.
std::vector<Contact> touchingContacts(const QPolygonF& a, const QPolygonF& b, QPointF offsetB);
std::vector<QPointF> chooseTranslation(const QPolygonF& a, const QPolygonF& b, QPointF offsetB,
                                       const std::vector<QPointF>& vectors, QPointF previous);

// Even-odd location of p against the ring moved by offset: 0 outside,
// 1 inside, 2 inside an edge, 3 on a vertex (or fewer than 3 vertices).
int pointInsidePolygon(QPointF p, const QPolygonF& ring, QPointF offset);

} // namespace plainorbit
