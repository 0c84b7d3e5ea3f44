// Ear clipping and the point-in-triangle test of the rasterizer.
#include "raster/Triangulation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kTolerance = 1e-8;
// Slack on the barycentric weights when finding the dots worth testing: a
// thousand times the test's own tolerance, and ten times the rounding a
// robust triangle's weights may have.
constexpr double kRangeSlack = 1e-5;
// A triangle whose determinant is below this share of dBB x dCC is so thin
// that the affine row ranges are not trusted; its bounding box serves.
constexpr double kThinTriangle = 1e-12;

double dot(QPointF p, QPointF q)
{
    return p.x() * q.x() + p.y() * q.y();
}

bool nearCorner(double x, double y, QPointF corner)
{
    return std::abs(x - corner.x()) < kTolerance && std::abs(y - corner.y()) < kTolerance;
}

bool weightInside(double w)
{
    return w >= 0.0 || std::abs(w) < kTolerance;
}

// Narrows [low, high] to the t with slope x t + offset >= bound (atLeast) or
// <= bound, `per` being 1 / slope; false when nothing is left. The product
// for the quotient errs by an ulp or two, far inside every slack.
bool limitRange(double slope, double per, double offset, double bound, bool atLeast, double* low, double* high)
{
    if (slope == 0.0)
        return atLeast ? offset >= bound : offset <= bound;
    const double t = (bound - offset) * per;
    const bool lowerLimit = (slope > 0.0) == atLeast;
    if (lowerLimit)
        *low = std::max(*low, t);
    else
        *high = std::min(*high, t);
    return *low <= *high;
}

float roundedCross(QPointF prev, QPointF cur, QPointF next)
{
    const double cross = (cur.x() - prev.x()) * (next.y() - prev.y()) - (cur.y() - prev.y()) * (next.x() - prev.x());
    return float(cross);
}

Triangle cornerTriangle(const std::vector<QPointF>& points, std::size_t i)
{
    const std::size_t n = points.size();
    Triangle triangle;
    triangle.a = points[i == 0 ? n - 1 : i - 1];
    triangle.b = points[i];
    triangle.c = points[(i + 1) % n];
    return triangle;
}

bool isConvex(const std::vector<QPointF>& points, std::size_t i)
{
    const Triangle t = cornerTriangle(points, i);
    return roundedCross(t.a, t.b, t.c) > 0.0f;
}

template <typename Blocks>
bool isEar(const std::vector<QPointF>& points, std::size_t i, Blocks blocks)
{
    if (!isConvex(points, i))
        return false;
    const TriangleFrame frame(cornerTriangle(points, i));
    return std::none_of(points.begin(), points.end(), [&](QPointF p) { return blocks(frame, p); });
}

bool blocksByEdgeRule(const TriangleFrame& frame, QPointF p)
{
    return frame.contains(p.x(), p.y(), nullptr);
}

bool blocksStrictly(const TriangleFrame& frame, QPointF p)
{
    return frame.containsStrictly(p.x(), p.y());
}

void clipCorner(std::vector<QPointF>& points, std::size_t i, std::vector<Triangle>& triangles)
{
    triangles.push_back(cornerTriangle(points, i));
    points.erase(points.begin() + std::ptrdiff_t(i));
}

template <typename Pick>
bool clipFirst(std::vector<QPointF>& points, std::vector<Triangle>& triangles, Pick pick)
{
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (pick(i)) {
            clipCorner(points, i, triangles);
            return true;
        }
    }
    return false;
}

// One step when a whole pass found no ear; false when nothing can be done
// without adding area that the polygon does not cover.
bool clipWithoutEar(std::vector<QPointF>& points, std::vector<Triangle>& triangles)
{
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Triangle t = cornerTriangle(points, i);
        if (roundedCross(t.a, t.b, t.c) == 0.0f) {
            points.erase(points.begin() + std::ptrdiff_t(i));
            return true;
        }
    }
    if (clipFirst(points, triangles, [&](std::size_t i) { return isEar(points, i, blocksStrictly); }))
        return true;
    return clipFirst(points, triangles, [&](std::size_t i) { return isConvex(points, i); });
}

} // namespace

// The slacks against the weight rounding and the corner rule: weights
// within 1e-6 of the exact ones (a tenth of kRangeSlack, a twentieth of
// kInnerWeight), and a corner at least 1e-3 mm from the opposite side, so a
// point whose weights reach kInnerWeight less that rounding lies more than
// 1.9e-8 mm from every corner, beyond the corner rule's square (1e-8 on a
// side, 1.42e-8 across).
constexpr double kRobustWeightError = 1e-6;
constexpr double kRobustHeightMm = 1e-3;

TriangleFrame::TriangleFrame(const Triangle& triangle)
    : corners(triangle)
    , ab(triangle.b - triangle.a)
    , ac(triangle.c - triangle.a)
    , dBB(dot(ab, ab))
    , dCC(dot(ac, ac))
    , dBC(dot(ab, ac))
    , inv(1.0 / (dBB * dCC - dBC * dBC))
{
    gradCx = (dBB * ac.x() - dBC * ab.x()) * inv;
    gradCy = (dBB * ac.y() - dBC * ab.y()) * inv;
    gradBx = (dCC * ab.x() - dBC * ac.x()) * inv;
    gradBy = (dCC * ab.y() - dBC * ac.y()) * inv;
    perB = 1.0 / gradBx;
    perC = 1.0 / gradCx;
    perSum = 1.0 / (gradBx + gradCx);
    const double determinant = dBB * dCC - dBC * dBC;
    wellConditioned = determinant > kThinTriangle * dBB * dCC;
    minX = std::min({triangle.a.x(), triangle.b.x(), triangle.c.x()});
    maxX = std::max({triangle.a.x(), triangle.b.x(), triangle.c.x()});
    minY = std::min({triangle.a.y(), triangle.b.y(), triangle.c.y()});
    maxY = std::max({triangle.a.y(), triangle.b.y(), triangle.c.y()});
    // The points the tolerant test accepts lie in the triangle grown about
    // its centroid by three times the tolerance of its size; the margin is
    // far wider, so rounding never puts an accepted point outside it.
    margin = 1e3 * kTolerance * ((maxX - minX) + (maxY - minY)) + kTolerance;
    // Rounding analysis of `weights`: each of the dot products, the
    // numerators and the determinant loses a few ulps, and the determinant's
    // share of dBB dCC (sin^2 of the angle at a) amplifies them; a point of
    // the triangle lies no farther from a than the longer edge. The factors
    // are about twice what the analysis gives.
    const double ulp = std::numeric_limits<double>::epsilon();
    const double lengthB = std::sqrt(dBB);
    const double lengthC = std::sqrt(dCC);
    longerEdge = std::max(lengthB, lengthC);
    const double sinSquared = determinant / (dBB * dCC);
    weightBound = (20.0 + 24.0 * longerEdge / std::min(lengthB, lengthC)) * ulp / sinSquared + 2.0 * ulp;
    const double lengthBC = std::sqrt(dot(triangle.c - triangle.b, triangle.c - triangle.b));
    const double area2 = std::sqrt(std::max(determinant, 0.0));
    const double leastHeight = area2 / std::max({lengthB, lengthC, lengthBC});
    robustFrame = wellConditioned && weightBound <= kRobustWeightError && leastHeight >= kRobustHeightMm;
}

void TriangleFrame::weights(double x, double y, double* wB, double* wC) const
{
    const QPointF ap(x - corners.a.x(), y - corners.a.y());
    const double pB = dot(ap, ab);
    const double pC = dot(ap, ac);
    *wC = (dBB * pC - pB * dBC) * inv;
    *wB = (pB * dCC - pC * dBC) * inv;
}

bool TriangleFrame::contains(double x, double y, QPointF* uv) const
{
    if (nearCorner(x, y, corners.a) || nearCorner(x, y, corners.b) || nearCorner(x, y, corners.c))
        return false;
    double wB = 0.0;
    double wC = 0.0;
    weights(x, y, &wB, &wC);
    const double sum = wB + wC;
    if (!(weightInside(wC) && weightInside(wB) && (sum < 1.0 || std::abs(sum - 1.0) < kTolerance)))
        return false;
    if (uv)
        *uv = wC * corners.uvC + wB * corners.uvB + (1.0 - wB - wC) * corners.uvA;
    return true;
}

bool TriangleFrame::containsStrictly(double x, double y) const
{
    double wB = 0.0;
    double wC = 0.0;
    weights(x, y, &wB, &wC);
    return wB > kTolerance && wC > kTolerance && wB + wC < 1.0 - kTolerance;
}

InterpolationTerms TriangleFrame::interpolationTerms() const
{
    return InterpolationTerms{corners.a.x(), corners.a.y(), ab.x(), ab.y(), ac.x(), ac.y(), dBB, dCC, dBC, inv,
                              corners.uvA, corners.uvB, corners.uvC};
}

bool TriangleFrame::hasArea() const
{
    return std::isfinite(inv);
}

void TriangleFrame::yRangeMm(double* yLowMm, double* yHighMm) const
{
    *yLowMm = minY - margin;
    *yHighMm = maxY + margin;
}


bool TriangleFrame::rowRangesMm(double y, RowRanges* ranges) const
{
    if (!hasArea() || y < minY - margin || y > maxY + margin)
        return false;
    ranges->inner = false;
    if (!wellConditioned) {
        ranges->lowMm = minX - margin;
        ranges->highMm = maxX + margin;
        return true;
    }
    // Along the row, t = x - a.x; both weights are affine in t.
    const double offsetB = gradBy * (y - corners.a.y());
    const double offsetC = gradCy * (y - corners.a.y());
    const double offsetSum = offsetB + offsetC;
    const double slopeSum = gradBx + gradCx;
    const auto range = [&](double slack, double* lowMm, double* highMm) {
        double low = -std::numeric_limits<double>::infinity();
        double high = std::numeric_limits<double>::infinity();
        if (!limitRange(gradBx, perB, offsetB, -slack, true, &low, &high)
            || !limitRange(gradCx, perC, offsetC, -slack, true, &low, &high)
            || !limitRange(slopeSum, perSum, offsetSum, 1.0 + slack, false, &low, &high))
            return false;
        *lowMm = low + corners.a.x();
        *highMm = high + corners.a.x();
        return true;
    };
    if (!range(kRangeSlack, &ranges->lowMm, &ranges->highMm))
        return false;
    ranges->lowMm = std::max(ranges->lowMm, minX - margin);
    ranges->highMm = std::min(ranges->highMm, maxX + margin);
    if (ranges->lowMm > ranges->highMm)
        return false;
    if (robust() && y > minY && y < maxY && range(-kInnerWeight, &ranges->innerLowMm, &ranges->innerHighMm)) {
        ranges->innerLowMm = std::max(ranges->innerLowMm, minX);
        ranges->innerHighMm = std::min(ranges->innerHighMm, maxX);
        ranges->inner = ranges->innerLowMm <= ranges->innerHighMm;
    }
    return true;
}

bool pointInTriangle(const Triangle& triangle, double x, double y, QPointF* uv)
{
    return TriangleFrame(triangle).contains(x, y, uv);
}

void triangulatePolygon(const QPolygonF& polygon, std::vector<Triangle>& triangles)
{
    std::vector<QPointF> points(polygon.begin(), polygon.end());
    if (points.size() < 3)
        return;
    std::size_t i = 0;
    while (points.size() > 3) {
        if (isEar(points, i, blocksByEdgeRule)) {
            clipCorner(points, i, triangles);
            i = 0;
            continue;
        }
        if (++i < points.size())
            continue;
        i = 0;
        if (!clipWithoutEar(points, triangles))
            return;
    }
    Triangle last;
    last.a = points[0];
    last.b = points[1];
    last.c = points[2];
    triangles.push_back(last);
}
