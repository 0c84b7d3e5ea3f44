// Interpolated texture positions of many dots, one dot at a time or four.
#include "raster/InterpolatedPositions.h"

#include "raster/CpuFeatures.h"

#include <immintrin.h>

// The same steps in the same order as TriangleFrame::contains and
// TextureSampler, so the same roundings.
void interpolatedPositionsScalar(const InterpolationTerms& t, const double* xMm, double yMm, int count,
                                 double lastX, double lastY, double* x, double* y)
{
    // The dots share one yMm, so the vertical offset from corner a is worked out once for the row.
    const double py = yMm - t.ay;
    for (int k = 0; k < count; ++k) {
        const double px = xMm[k] - t.ax;
        // Dot products of the offset from a with the vectors (abx, aby) and (acx, acy); the next
        // two lines solve for the weights of B and C from them. At p = a both products are 0, so
        // wB = wC = 0, wA = 1 and x[k] is lastX times uvA.x().
        const double pB = px * t.abx + py * t.aby;
        const double pC = px * t.acx + py * t.acy;
        const double wC = (t.dBB * pC - pB * t.dBC) * t.inv;
        const double wB = (pB * t.dCC - pC * t.dBC) * t.inv;
        const double wA = 1.0 - wB - wC;
        // Grouping matters: the C and B terms are added first, then A's, and interpolatedAxis
        // repeats this. Another order could round differently. Nothing is clamped, so a dot
        // outside the triangle gets a negative weight and may land outside 0..lastX.
        x[k] = lastX * ((wC * t.uvC.x() + wB * t.uvB.x()) + wA * t.uvA.x());
        y[k] = lastY * ((wC * t.uvC.y() + wB * t.uvB.y()) + wA * t.uvA.y());
    }
}

namespace {

// last x ((wC c + wB b) + wA a) for four dots.
__attribute__((target("avx2,fma"))) inline __m256d interpolatedAxis(__m256d wA, __m256d wB, __m256d wC, double a,
                                                                    double b, double c, double last)
{
    // A fused multiply-add would round once where the scalar form rounds twice, and could change
    // the last bit.
    const __m256d sum = _mm256_add_pd(_mm256_mul_pd(wC, _mm256_set1_pd(c)), _mm256_mul_pd(wB, _mm256_set1_pd(b)));
    return _mm256_mul_pd(_mm256_set1_pd(last), _mm256_add_pd(sum, _mm256_mul_pd(wA, _mm256_set1_pd(a))));
}

} // namespace

// Four dots at a time with the scalar steps lane by lane: IEEE double
// arithmetic without fused steps rounds the same in either.
__attribute__((target("avx2,fma"))) void interpolatedPositionsAvx2(const InterpolationTerms& t, const double* xMm,
                                                                   double yMm, int count, double lastX, double lastY,
                                                                   double* x, double* y)
{
    const __m256d py = _mm256_set1_pd(yMm - t.ay);
    const __m256d ax = _mm256_set1_pd(t.ax);
    const __m256d abx = _mm256_set1_pd(t.abx);
    const __m256d acx = _mm256_set1_pd(t.acx);
    // The same for each dot of the row, so these products are taken out of the loop; each is still
    // rounded before its addition, as in the scalar form.
    const __m256d pyB = _mm256_mul_pd(py, _mm256_set1_pd(t.aby));
    const __m256d pyC = _mm256_mul_pd(py, _mm256_set1_pd(t.acy));
    const __m256d dBB = _mm256_set1_pd(t.dBB);
    const __m256d dCC = _mm256_set1_pd(t.dCC);
    const __m256d dBC = _mm256_set1_pd(t.dBC);
    const __m256d inv = _mm256_set1_pd(t.inv);
    const __m256d one = _mm256_set1_pd(1.0);
    int k = 0;
    // Runs only while four whole dots remain: with count 10 it handles k = 0 and 4 and stops at k
    // = 8. The unaligned loads and stores put no alignment demand on the arrays.
    for (; k + 4 <= count; k += 4) {
        const __m256d px = _mm256_sub_pd(_mm256_loadu_pd(xMm + k), ax);
        const __m256d pB = _mm256_add_pd(_mm256_mul_pd(px, abx), pyB);
        const __m256d pC = _mm256_add_pd(_mm256_mul_pd(px, acx), pyC);
        const __m256d wC = _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(dBB, pC), _mm256_mul_pd(pB, dBC)), inv);
        const __m256d wB = _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(pB, dCC), _mm256_mul_pd(pC, dBC)), inv);
        const __m256d wA = _mm256_sub_pd(_mm256_sub_pd(one, wB), wC);
        _mm256_storeu_pd(x + k, interpolatedAxis(wA, wB, wC, t.uvA.x(), t.uvB.x(), t.uvC.x(), lastX));
        _mm256_storeu_pd(y + k, interpolatedAxis(wA, wB, wC, t.uvA.y(), t.uvB.y(), t.uvC.y(), lastY));
    }
    // The zero to three dots left over, with the pointers moved on by k; a count below four is
    // done entirely here.
    interpolatedPositionsScalar(t, xMm + k, yMm, count - k, lastX, lastY, x + k, y + k);
}

void interpolatedPositions(const InterpolationTerms& terms, const double* xMm, double yMm, int count, double lastX,
                           double lastY, double* x, double* y)
{
    // The check has to come before the call, since a processor without AVX2 faults on its
    // instructions.
    if (cpuHasAvx2())
        interpolatedPositionsAvx2(terms, xMm, yMm, count, lastX, lastY, x, y);
    else
        interpolatedPositionsScalar(terms, xMm, yMm, count, lastX, lastY, x, y);
}
