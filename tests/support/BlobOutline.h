// Smooth random outlines like drawn blobs, shared by the packer's tests and
// the engrave road's benchmark.
#pragma once

#include <QPolygonF>

#include <cmath>
#include <random>

namespace testsupport {

// A circle about `sizeMm` across whose radius wobbles with two random
// harmonics: `points` points (not closed), simple, not convex and unlike the
// others drawn from `rng`, inside (0, 0) to (sizeMm, sizeMm).
inline QPolygonF blobOutline(std::mt19937& rng, int points, double sizeMm)
{
    std::uniform_real_distribution<double> amplitude(0.04, 0.15);
    std::uniform_real_distribution<double> phase(0.0, 2 * M_PI);
    std::uniform_int_distribution<int> harmonic(2, 6);
    const double a1 = amplitude(rng), a2 = amplitude(rng), f1 = phase(rng), f2 = phase(rng);
    const int h1 = harmonic(rng), h2 = harmonic(rng);
    QPolygonF ring;
    for (int k = 0; k < points; ++k) {
        const double angle = 2 * M_PI * k / points;
        const double radius
            = sizeMm / 2 * (1.0 - a1 - a2 + a1 * std::cos(h1 * angle + f1) + a2 * std::cos(h2 * angle + f2));
        ring << QPointF(sizeMm / 2 + radius * std::cos(angle), sizeMm / 2 + radius * std::sin(angle));
    }
    return ring;
}

} // namespace testsupport
