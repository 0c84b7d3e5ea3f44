// The orbiting no-fit polygon: the closed path that the first vertex of a
// moving polygon B traces while B slides around the outside (outer NFP) or
// the inside (inner NFP) of a fixed polygon A, touching it and never
// overlapping it. The steps of one orbit are declared here too, so they can
// be tested alone.
#pragma once

#include "NfpPolygon.h"

#include <QVector>

#include <optional>

// How a vertex of one polygon touches the other.
enum NfpContactType {
    VertexOnVertex = 0,     // A's vertex indexA coincides with B's vertex indexB
    VertexOfBOnEdgeOfA = 1, // B's vertex indexB lies inside A's edge ending at vertex indexA
    VertexOfAOnEdgeOfB = 2, // A's vertex indexA lies inside B's edge ending at vertex indexB
};

struct NfpContact {
    int type = VertexOnVertex;
    int indexA = 0;
    int indexB = 0;
};

// The no-fit polygon of a (fixed) and b (moving). Inputs of fewer than three
// vertices fail. Both are first oriented counter-clockwise (y up) keeping
// their vertex 0, a's offset is set to zero and b's offset is moved, so the
// caller passes scratch copies. Every traced loop is checked before it is
// returned: an outer loop must have at least the Brunn-Minkowski area of a
// and b, an inner one at most a's area and lie inside the inner-fit
// rectangle, and b put on every loop vertex and edge middle must stay clear
// of a (inside it for an inner loop; for an outer loop of polygons with an
// edge too short to limit a slide, no vertex of either strictly inside the
// other, which catches a tip that sank in past such edges). An
// orbit that finds no start, finds no move, is blocked (its longest move has
// no length), runs out of moves or fails the check gives "Creating NFP
// failed." on the debug stream and an empty list. Otherwise the
// list holds exactly one loop of positions of b's first vertex in a's frame,
// not closed by a repeated point, in the orientation the orbit ran.
QVector<QPolygonF> orbitNoFitPolygon(NfpPolygon& a, NfpPolygon& b, bool inside);

// A start offset for b inside a, with b touching but not crossing a's
// outline; nothing when no pair of vertices gives one. Moves b's offset
// while it searches.
std::optional<QPointF> findNfpStart(const NfpPolygon& a, NfpPolygon& b);

// Every touching vertex pair of a and b (offsets included): for each vertex
// of a, then each vertex of b, at most one contact, in that order.
QVector<NfpContact> touchingContacts(const NfpPolygon& a, const NfpPolygon& b);

// The moves that keep each contact touching, contact by contact.
QVector<QPointF> translationVectors(const NfpPolygon& a, const NfpPolygon& b,
                                    const QVector<NfpContact>& contacts);

// The usable moves, in input order, each cut to how far b can go along it
// before it hits a. Zero vectors are dropped and, after the first step,
// so are moves back the way b came along `previous`.
QVector<QPointF> chooseTranslation(const NfpPolygon& a, const NfpPolygon& b,
                                   const QVector<QPointF>& vectors, QPointF previous);

// How far b can travel along v before it hits a; kNfpNone when it never does.
// With ignoreNegative, distances behind b (below -1e-8) are not counted.
// Edges shorter than 0.1 in both x and y never limit the slide.
double slideDistance(const NfpPolygon& a, const NfpPolygon& b, QPointF v, bool ignoreNegative);

// How far the moving edge r-s can travel along the unit direction d before it
// meets the fixed edge p-q; kNfpNone when it never does.
double segmentSlideDistance(QPointF p, QPointF q, QPointF r, QPointF s, QPointF d);
