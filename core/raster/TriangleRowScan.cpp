// Row-by-row coverage of dots by an item's triangles.
#include "raster/TriangleRowScan.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// One dot of slack on either side absorbs the rounding between millimetres
// and dots.
int lowDot(double mm, double dotsPerMm)
{
    // At 10 dots/mm, 1.23 mm gives floor(12.3) - 1 = 11 here and ceil(12.3) + 1 = 14 in highDot.
    // Too wide a range only costs extra tests, since contains() decides each dot.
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
    : dotsPerMm(dotsPerMm)
{
    frames.reserve(triangles.size());
    for (const Triangle& triangle : triangles) {
        frames.emplace_back(triangle);
        double low = 0.0;
        double high = 0.0;
        frames.back().yRangeMm(&low, &high);
        const bool empty = !frames.back().hasArea();
        // A triangle without area gets a reversed range, which the next loop leaves out of
        // byFirstRow; its entries stay so that frames, firstRow and lastRow share one index.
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

void TriangleRowScan::updateActive(Cursor& cursor, int rowDot) const
{
    std::vector<int>& active = cursor.active;
    std::size_t& nextToStart = cursor.nextToStart;
    // An earlier row may need triangles already dropped, so the cursor starts over from the first
    // triangle.
    if (rowDot < cursor.currentRow) {
        active.clear();
        nextToStart = 0;
    }
    cursor.currentRow = rowDot;
    // remove_if keeps the order of what stays, so the part up to `kept` is still sorted for the
    // merge below.
    active.erase(std::remove_if(active.begin(), active.end(),
                                [&](int t) { return lastRow[std::size_t(t)] < rowDot; }),
                 active.end());
    const std::size_t kept = active.size();
    for (; nextToStart < byFirstRow.size() && firstRow[std::size_t(byFirstRow[nextToStart])] <= rowDot; ++nextToStart) {
        const int t = byFirstRow[nextToStart];
        // When rows are skipped, a triangle may have come and gone: going from row 5 to row 20
        // passes one of rows 8 to 12, which must not join.
        if (lastRow[std::size_t(t)] >= rowDot)
            active.push_back(t);
    }
    // The newcomers arrive by first row; sorting and merging brings back build order, on which
    // coverDots relies for the texture coordinate of the first hit and for keeping a subpath's
    // triangles together.
    std::sort(active.begin() + std::ptrdiff_t(kept), active.end());
    std::inplace_merge(active.begin(), active.begin() + std::ptrdiff_t(kept), active.end());
}

void TriangleRowScan::collectSpans(Cursor& cursor, int rowDot, int firstDot, int lastDot) const
{
    cursor.spans.clear();
    const double yMm = double(rowDot) / dotsPerMm;
    for (int t : cursor.active) {
        double low = 0.0;
        double high = 0.0;
        if (!frames[std::size_t(t)].rowRangeMm(yMm, &low, &high))
            continue;
        const int from = std::max(lowDot(low, dotsPerMm), firstDot);
        const int to = std::min(highDot(high, dotsPerMm), lastDot);
        if (from <= to)
            cursor.spans.push_back(Cursor::Span{t, from, to});
    }
}

void TriangleRowScan::coverDots(const Cursor& cursor, double yMm, int firstDot, int dotCount,
                                RowCoverage& coverage) const
{
    const int from = 0;
    const int to = std::max(0, dotCount);
    for (int k = from; k < to; ++k) {
        coverage.inside[std::size_t(k)] = 0;
        coverage.uv[std::size_t(k)] = QPointF(0.0, 0.0);
        coverage.lastSubpath[std::size_t(k)] = -1;
    }
    for (const Cursor::Span& span : cursor.spans) {
        const int low = std::max(span.firstDot - firstDot, from);
        const int high = std::min(span.lastDot - firstDot + 1, to);
        if (low >= high)
            continue;
        const TriangleFrame& frame = frames[std::size_t(span.triangle)];
        const int subpath = frame.triangle().subpath;
        for (int k = low; k < high; ++k) {
            // Neighbouring triangles of a subpath can both accept a dot on their shared edge, and
            // flipping it twice would leave a gap there. Comparing with the last subpath is enough
            // because the spans are in build order, with each subpath's triangles in succession.
            if (coverage.lastSubpath[std::size_t(k)] == subpath)
                continue;
            QPointF uv;
            // The position is computed from the dot's own number, not stepped along the row, so
            // the block boundaries cannot change the result.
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

void TriangleRowScan::scanRow(Cursor& cursor, int rowDot, int firstDot, int dotCount, RowCoverage& coverage) const
{
    const std::size_t count = std::size_t(std::max(0, dotCount));
    coverage.inside.resize(count);
    coverage.uv.resize(count);
    coverage.lastSubpath.resize(count);
    updateActive(cursor, rowDot);
    // With dotCount 0 the last dot lies before the first, so no span is kept.
    collectSpans(cursor, rowDot, firstDot, firstDot + dotCount - 1);
    coverDots(cursor, double(rowDot) / dotsPerMm, firstDot, dotCount, coverage);
}
