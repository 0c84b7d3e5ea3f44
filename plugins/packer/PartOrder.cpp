// Initial order and random rotations of the packing run.
#include "PartOrder.h"

#include "geometry/PolygonBasics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The sign of the area only tells the winding, so it is dropped; otherwise a clockwise outline
// would sort as smaller than nothing.
double absoluteArea(const NestPart& part)
{
    return std::fabs(signedArea(part.outline));
}

} // namespace

void orderParts(QVector<NestPart>& parts, int order, std::mt19937& engine)
{
    switch (order) {
    case PartOrderLargestFirst:
        std::sort(parts.begin(), parts.end(),
                  [](const NestPart& x, const NestPart& y) { return absoluteArea(x) > absoluteArea(y); });
        return;
    case PartOrderSmallestFirst:
        std::sort(parts.begin(), parts.end(),
                  [](const NestPart& x, const NestPart& y) { return absoluteArea(x) < absoluteArea(y); });
        return;
    case PartOrderRandom:
        // Position i swaps with a position from 0 to i, itself included, which gives each order
        // the same chance if the draws are uniform.
        for (int i = 1; i < parts.size(); ++i)
            std::swap(parts[i], parts[drawIndex(engine, i)]);
        return;
    default:
        return;
    }
}

double drawRotationDegrees(std::mt19937& engine)
{
    const double x1 = static_cast<double>(engine());
    const double x2 = static_cast<double>(engine());
    // x2 supplies the high 32 bits and x1 the low ones: x1 = 0 and x2 = 2^31 give u = 0.5, or 180
    // degrees.
    const double u = (x1 + x2 * 4294967296.0) / 18446744073709551616.0;
    return 0.0 + 360.0 * u;
}

int drawIndex(std::mt19937& engine, int last)
{
    const std::uint64_t range = static_cast<std::uint64_t>(last) + 1;
    const std::uint64_t outputs = std::uint64_t(1) << 32;
    // Outputs from the incomplete last group are redrawn, since they would favour small indices.
    // For last = 2 the range is 3 and only the output 4294967295 is rejected.
    const std::uint64_t limit = outputs - outputs % range;
    std::uint64_t x = engine();
    while (x >= limit)
        x = engine();
    return static_cast<int>(x % range);
}
