// Row-by-row coverage of dots by an item's triangles.
#include "raster/TriangleRowScan.h"

#include <omp.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// One dot of slack on either side absorbs the rounding between millimetres
// and dots.
int lowDot(double mm, double dotsPerMm)
{
    const double dot = std::floor(mm * dotsPerMm) - 1.0;
    return dot <= double(INT_MIN) ? INT_MIN : int(dot);
}

int highDot(double mm, double dotsPerMm)
{
    const double dot = std::ceil(mm * dotsPerMm) + 1.0;
    return dot >= double(INT_MAX) ? INT_MAX : int(dot);
}

} // namespace

TriangleRowScan::TriangleRowScan(const std::vector<Triangle>& triangles, double dotsPerMm)
    : currentRow(INT_MIN)
    , dotsPerMm(dotsPerMm)
{
    frames.reserve(triangles.size());
    for (const Triangle& triangle : triangles) {
        frames.emplace_back(triangle);
        double low = 0.0;
        double high = 0.0;
        frames.back().yRangeMm(&low, &high);
        const bool empty = !frames.back().hasArea();
        firstRow.push_back(empty ? INT_MAX : lowDot(low, dotsPerMm));
        lastRow.push_back(empty ? INT_MIN : highDot(high, dotsPerMm));
    }
    for (int t = 0; t < int(frames.size()); ++t) {
        if (firstRow[std::size_t(t)] <= lastRow[std::size_t(t)])
            byFirstRow.push_back(t);
    }
    std::stable_sort(byFirstRow.begin(), byFirstRow.end(),
                     [this](int p, int q) { return firstRow[std::size_t(p)] < firstRow[std::size_t(q)]; });
}

void TriangleRowScan::updateActive(int rowDot)
{
    if (rowDot < currentRow) {
        active.clear();
        nextToStart = 0;
    }
    currentRow = rowDot;
    active.erase(std::remove_if(active.begin(), active.end(),
                                [&](int t) { return lastRow[std::size_t(t)] < rowDot; }),
                 active.end());
    const std::size_t kept = active.size();
    for (; nextToStart < byFirstRow.size() && firstRow[std::size_t(byFirstRow[nextToStart])] <= rowDot; ++nextToStart) {
        const int t = byFirstRow[nextToStart];
        if (lastRow[std::size_t(t)] >= rowDot)
            active.push_back(t);
    }
    std::sort(active.begin() + std::ptrdiff_t(kept), active.end());
    std::inplace_merge(active.begin(), active.begin() + std::ptrdiff_t(kept), active.end());
}

void TriangleRowScan::collectSpans(int rowDot, int firstDot, int lastDot)
{
    spans.clear();
    const double yMm = double(rowDot) / dotsPerMm;
    for (int t : active) {
        double low = 0.0;
        double high = 0.0;
        if (!frames[std::size_t(t)].rowRangeMm(yMm, &low, &high))
            continue;
        const int from = std::max(lowDot(low, dotsPerMm), firstDot);
        const int to = std::min(highDot(high, dotsPerMm), lastDot);
        if (from <= to)
            spans.push_back(Span{t, from, to});
    }
}

void TriangleRowScan::coverDots(double yMm, int firstDot, int from, int to, RowCoverage& coverage) const
{
    for (int k = from; k < to; ++k) {
        coverage.inside[std::size_t(k)] = 0;
        coverage.uv[std::size_t(k)] = QPointF(0.0, 0.0);
        coverage.lastSubpath[std::size_t(k)] = -1;
    }
    for (const Span& span : spans) {
        const int low = std::max(span.firstDot - firstDot, from);
        const int high = std::min(span.lastDot - firstDot + 1, to);
        if (low >= high)
            continue;
        const TriangleFrame& frame = frames[std::size_t(span.triangle)];
        const int subpath = frame.triangle().subpath;
        for (int k = low; k < high; ++k) {
            if (coverage.lastSubpath[std::size_t(k)] == subpath)
                continue;
            QPointF uv;
            if (!frame.contains(double(firstDot + k) / dotsPerMm, yMm, &uv))
                continue;
            // The first triangle to hold the dot finds it in no subpath yet.
            if (coverage.lastSubpath[std::size_t(k)] < 0)
                coverage.uv[std::size_t(k)] = uv;
            coverage.lastSubpath[std::size_t(k)] = subpath;
            coverage.inside[std::size_t(k)] ^= 1;
        }
    }
}

void TriangleRowScan::scanRow(int rowDot, int firstDot, int dotCount, RowCoverage& coverage)
{
    const std::size_t count = std::size_t(std::max(0, dotCount));
    coverage.inside.resize(count);
    coverage.uv.resize(count);
    coverage.lastSubpath.resize(count);
    updateActive(rowDot);
    collectSpans(rowDot, firstDot, firstDot + dotCount - 1);
    const double yMm = double(rowDot) / dotsPerMm;
#pragma omp parallel if (dotCount >= kParallelDots)
    {
        const int threads = omp_get_num_threads();
        const int thread = omp_get_thread_num();
        // The static division of omp for: contiguous blocks in thread order.
        const int base = dotCount / threads;
        const int extra = dotCount % threads;
        const int from = thread * base + std::min(thread, extra);
        const int to = from + base + (thread < extra ? 1 : 0);
        coverDots(yMm, firstDot, from, to, coverage);
    }
}
