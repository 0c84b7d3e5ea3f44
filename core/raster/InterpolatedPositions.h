// The sampler's pixel positions of a row's dots as one triangle interpolates
// their texture coordinates: bit for bit what TriangleFrame::contains and
// then TextureSampler work out for each dot alone, for many dots at once.
// The rasterizer needs them where a thin triangle's rounding makes its
// texture coordinates stray from the bitmap's placement.
#pragma once

#include "raster/Triangulation.h"

// For k < count, with p the point (xMm[k], yMm) (a dot's position as the
// rasterizer computes it, its index over the dots per millimetre) and
// (u, v) the texture coordinate `terms` interpolate there: x[k] = lastX u and
// y[k] = lastY v (lastX and lastY being the bitmap's width and height less
// one). Any thread.
void interpolatedPositions(const InterpolationTerms& terms, const double* xMm, double yMm, int count, double lastX,
                           double lastY, double* x, double* y);
// Its two forms, the same positions either way: one dot at a time, and four
// (only where cpuHasAvx2, CpuFeatures.h); interpolatedPositions takes the
// second where it can.
void interpolatedPositionsScalar(const InterpolationTerms& terms, const double* xMm, double yMm, int count,
                                 double lastX, double lastY, double* x, double* y);
void interpolatedPositionsAvx2(const InterpolationTerms& terms, const double* xMm, double yMm, int count,
                               double lastX, double lastY, double* x, double* y);
