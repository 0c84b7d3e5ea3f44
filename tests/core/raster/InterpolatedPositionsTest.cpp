// Both forms of the interpolated positions give, bit for bit, what
// TriangleFrame::contains interpolates at each dot, times the bitmap's last
// pixel: for plain triangles, slivers and triangles far from the origin.
#include "raster/CpuFeatures.h"
#include "raster/InterpolatedPositions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// A triangle by its corners in millimetres and the dot density at which it is sampled.
struct PositionsCase {
    const char* name;
    QPointF a;
    QPointF b;
    QPointF c;
    double dotsPerMm;
};

class InterpolatedPositionsTest : public testing::TestWithParam<PositionsCase> {};

// Walks the dots of the triangle's bounding box row by row, works out a whole row with each form,
// and compares the dots that TriangleFrame::contains accepts.
TEST_P(InterpolatedPositionsTest, AreTheInsideTestsOwn)
{
    const PositionsCase& c = GetParam();
    std::mt19937 engine(8);
    std::uniform_real_distribution<double> share(-0.3, 1.3);
    Triangle triangle;
    triangle.a = c.a;
    triangle.b = c.b;
    triangle.c = c.c;
    // Texture coordinates of no particular map, so that every term counts.
    triangle.uvA = QPointF(share(engine), share(engine));
    triangle.uvB = QPointF(share(engine), share(engine));
    triangle.uvC = QPointF(share(engine), share(engine));
    const TriangleFrame frame(triangle);
    // Different last pixels across and down, so that mixing up the two axes would show.
    const double lastX = 2999.0;
    const double lastY = 1234.0;
    const QRectF box = QPolygonF({c.a, c.b, c.c}).boundingRect();
    int checked = 0;
    // Rows run from the dot at or above the box to the one at or below it, so dots outside the
    // triangle pass through the forms too.
    for (int row = int(std::floor(box.top() * c.dotsPerMm)); row <= int(std::ceil(box.bottom() * c.dotsPerMm));
         ++row) {
        const double yMm = double(row) / c.dotsPerMm;
        const int first = int(std::floor(box.left() * c.dotsPerMm));
        // Both end dots count, hence the 1: for the plain triangle at 10 dots a millimetre, dots
        // 10 to 300 make 291.
        const int count = int(std::ceil(box.right() * c.dotsPerMm)) - first + 1;
        std::vector<double> xMm(static_cast<std::size_t>(count));
        // Each x is divided out from its dot number. The forms and contains get the very same
        // doubles, without which equal results could not be expected.
        for (int k = 0; k < count; ++k)
            xMm[std::size_t(k)] = double(first + k) / c.dotsPerMm;
        std::vector<double> x(static_cast<std::size_t>(count));
        std::vector<double> y(static_cast<std::size_t>(count));
        std::vector<double> vectorX(static_cast<std::size_t>(count));
        std::vector<double> vectorY(static_cast<std::size_t>(count));
        interpolatedPositionsScalar(frame.interpolationTerms(), xMm.data(), yMm, count, lastX, lastY, x.data(),
                                    y.data());
        if (cpuHasAvx2())
            interpolatedPositionsAvx2(frame.interpolationTerms(), xMm.data(), yMm, count, lastX, lastY,
                                      vectorX.data(), vectorY.data());
        for (int k = 0; k < count; ++k) {
            QPointF uv;
            // Dots outside the triangle have no reference position, so what the forms give there
            // is not compared.
            if (!frame.contains(xMm[std::size_t(k)], yMm, &uv))
                continue;
            ++checked;
            // Exact equality, not a tolerance: a change in the order of the arithmetic, or a fused
            // multiply-add in one form only, can alter the last bit and fail here.
            ASSERT_EQ(x[std::size_t(k)], lastX * uv.x()) << row << " " << k;
            ASSERT_EQ(y[std::size_t(k)], lastY * uv.y()) << row << " " << k;
            if (cpuHasAvx2()) {
                ASSERT_EQ(vectorX[std::size_t(k)], x[std::size_t(k)]) << row << " " << k;
                ASSERT_EQ(vectorY[std::size_t(k)], y[std::size_t(k)]) << row << " " << k;
            }
        }
    }
    // Thin triangles hold few dots; without this, a case in which no dot was inside would pass
    // unchecked.
    EXPECT_GT(checked, 20);
}

// The sliver is 300 mm long, but its corner c at 0.9 lies only 0.25 mm from the long edge, which
// is at 0.65 there: about 5 dots at 19.685 a millimetre. Such shapes, and corners 500 mm out, make
// rounding differences most likely to show.
INSTANTIATE_TEST_SUITE_P(
    Triangles, InterpolatedPositionsTest,
    testing::Values(PositionsCase{"plain", {1, 1}, {30, 4}, {9, 25}, 10.0},
                    PositionsCase{"sliver", {0, 0}, {300, 1.3}, {150, 0.9}, 19.685},
                    PositionsCase{"far_out", {512.3, 401.7}, {540.1, 409.2}, {520.9, 430.5}, 23.6},
                    PositionsCase{"needle", {5, 5}, {205, 7}, {6, 5.2}, 11.811}),
    [](const testing::TestParamInfo<PositionsCase>& info) { return std::string(info.param.name); });

} // namespace
