// Triangles of an item's outline for the rasterizer: ear clipping of one
// cleaned polygon and the inside test with its corner and edge rules.
// Coordinates are millimetres in the item's job-area frame; texture
// coordinates are fractions of the bitmap's width and height.
#pragma once

#include <QPointF>
#include <QPolygonF>

#include <vector>

struct Triangle {
    QPointF a;
    QPointF b;
    QPointF c;
    QPointF uvA;
    QPointF uvB;
    QPointF uvC;
    int subpath = 0; // which subpath of the outline the triangle fills
};

// The terms with which TriangleFrame::contains interpolates texture
// coordinates: for a point p, ap = p - a; pB = ap . ab, pC = ap . ac;
// wC = (dBB pC - pB dBC) inv, wB = (pB dCC - pC dBC) inv; uv = (wC uvC +
// wB uvB) + ((1 - wB) - wC) uvA, each step rounded in double precision.
struct InterpolationTerms {
    double ax, ay;
    double abx, aby;
    double acx, acy;
    double dBB, dCC, dBC, inv;
    QPointF uvA, uvB, uvC;
};

// A triangle with the terms of its inside test worked out once, for testing
// many points against it.
class TriangleFrame {
public:
    explicit TriangleFrame(const Triangle& triangle);

    // The inside test of pointInTriangle.
    bool contains(double x, double y, QPointF* uv) const;
    // Inside with every barycentric weight above 1e-8: points on an edge or
    // at a corner are outside.
    bool containsStrictly(double x, double y) const;
    // False for a triangle of zero area, which contains no point.
    bool hasArea() const;
    // The ranges of the line y that a row scan needs, in millimetres of x.
    struct RowRanges {
        // Conservative: every point `contains` can accept lies within it.
        // Widened by far more than the rounding of the test for a robust
        // triangle, so a caller may test only points inside; for another, a
        // caller widens it by a dot.
        double lowMm;
        double highMm;
        // For a robust triangle whose rows reach the line: the points whose
        // three barycentric weights all reach kInnerWeight by the affine
        // weights. Every point of it (and any point a rounding of
        // millimetres away) is one `contains` accepts, corner rule
        // included.
        bool inner;
        double innerLowMm;
        double innerHighMm;
    };
    // False when no point of the line can be accepted.
    bool rowRangesMm(double y, RowRanges* ranges) const;
    // Conservative y range of every point `contains` can accept.
    void yRangeMm(double* yLowMm, double* yHighMm) const;
    // Whether the inner range can be trusted and the conservative range
    // needs no widening: the rounding of the weights (weightError) is far
    // below the slack of both, and every corner lies so far from the
    // opposite side that no point within the corner rule's 1e-8 of it
    // reaches kInnerWeight.
    bool robust() const { return robustFrame; }
    // A bound on how far the weights that `contains` computes for a point of
    // the triangle (or near it) lie from the exact ones, as a share of 1.
    double weightError() const { return weightBound; }
    // The longer of the two edges from the first corner, in millimetres.
    double longerEdgeMm() const { return longerEdge; }

    static constexpr double kInnerWeight = 2e-5;

    const Triangle& triangle() const { return corners; }
    InterpolationTerms interpolationTerms() const;

private:
    void weights(double x, double y, double* wB, double* wC) const;

    Triangle corners;
    QPointF ab;
    QPointF ac;
    double dBB;
    double dCC;
    double dBC;
    double inv;
    // wB and wC as affine functions of the point, for the row ranges, and
    // the reciprocals of their slopes along a row (and of their sum's).
    double gradBx, gradBy, gradCx, gradCy;
    double perB, perC, perSum;
    bool wellConditioned;
    double minX, maxX, minY, maxY, margin;
    double weightBound;
    double longerEdge;
    bool robustFrame; // robust(), fixed by the corners
};

// True when (x, y) lies inside the triangle: a point within 1e-8 of a corner
// in both x and y is outside (the corner rule); a point on an edge is inside;
// a triangle of zero area contains nothing. When inside, *uv (if given) is
// set to the texture coordinate interpolated from the corners; otherwise it
// is left alone.
bool pointInTriangle(const Triangle& triangle, double x, double y, QPointF* uv);

// Appends the triangles of `polygon` (a ring of positive signed area, as
// cleanPolygon leaves it) by ear clipping, with zero texture coordinates and
// subpath 0. A vertex is an ear when it is convex (the cross product, rounded
// to single precision, is above 0) and no other point of the polygon lies in
// its triangle; after each ear the search starts again at the first vertex.
//
// When a whole pass finds no ear (points on the diagonals, out-and-back
// spikes, self-touching rings), no area is dropped: a vertex on a straight
// line through its neighbours is removed (its triangle has no area), else
// the first convex vertex whose triangle holds no point strictly inside is
// clipped, else the first convex vertex at all. What then remains without a
// convex vertex turns the other way and covers nothing. So for a simple
// polygon the triangles' areas add up to the polygon's. Fewer than three
// points give no triangle.
void triangulatePolygon(const QPolygonF& polygon, std::vector<Triangle>& triangles);
