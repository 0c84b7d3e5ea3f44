// Row-by-row coverage of dots by an item's triangles.
#include "raster/TriangleRowScan.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A whole number of dots as an int, limited to the int range (NaN to the
// lowest).
int clampedDot(double dot)
{
    if (!(dot > double(INT_MIN)))
        return INT_MIN;
    return dot >= double(INT_MAX) ? INT_MAX : int(dot);
}

// One dot of slack on either side absorbs the rounding between millimetres
// and dots.
int lowDot(double mm, double dotsPerMm)
{
    return clampedDot(std::floor(mm * dotsPerMm) - 1.0);
}

int highDot(double mm, double dotsPerMm)
{
    return clampedDot(std::ceil(mm * dotsPerMm) + 1.0);
}

// The dots within a range of a robust triangle (the conservative or the
// inner one): a dot a rounding of millimetres past the edge of either lies
// on the same side of acceptance, the slack of both being far wider.
int firstDotWithin(double mm, double dotsPerMm)
{
    return clampedDot(std::ceil(mm * dotsPerMm));
}

int lastDotWithin(double mm, double dotsPerMm)
{
    return clampedDot(std::floor(mm * dotsPerMm));
}

// Appends dots to the held runs, joining a dot to the run it continues.
void hold(std::vector<HeldRun>& held, int triangle, int first, int last)
{
    if (!held.empty() && held.back().triangle == triangle && held.back().last + 1 == first) {
        held.back().last = last;
        return;
    }
    held.push_back(HeldRun{triangle, first, last});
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

void TriangleRowScan::addHeldRuns(int triangle, int rowDot, int firstDot, int lastDot,
                                  std::vector<HeldRun>& held) const
{
    const TriangleFrame& f = frames[std::size_t(triangle)];
    const double yMm = double(rowDot) / dotsPerMm;
    TriangleFrame::RowRanges ranges;
    if (!f.rowRangesMm(yMm, &ranges))
        return;
    const bool robust = f.robust();
    const int low = robust ? firstDotWithin(ranges.lowMm, dotsPerMm) : lowDot(ranges.lowMm, dotsPerMm);
    const int high = robust ? lastDotWithin(ranges.highMm, dotsPerMm) : highDot(ranges.highMm, dotsPerMm);
    const int from = std::max(low, firstDot);
    const int to = std::min(high, lastDot);
    if (from > to)
        return;
    // Without an inner range every dot of the span is tested.
    int innerFrom = to + 1;
    int innerTo = to;
    if (ranges.inner) {
        innerFrom = std::max(firstDotWithin(ranges.innerLowMm, dotsPerMm), from);
        innerTo = std::min(lastDotWithin(ranges.innerHighMm, dotsPerMm), to);
        if (innerFrom > innerTo) {
            innerFrom = to + 1;
            innerTo = to;
        }
    }
    const auto test = [&](int first, int last) {
        for (int dot = first; dot <= last; ++dot) {
            if (f.contains(double(dot) / dotsPerMm, yMm, nullptr))
                hold(held, triangle, dot, dot);
        }
    };
    test(from, innerFrom - 1);
    if (innerFrom <= innerTo) {
        hold(held, triangle, innerFrom, innerTo);
        test(innerTo + 1, to);
    }
}

// One sweep over the held runs in order of their first dots. Between two
// ends of runs the same runs cover every dot: the least triangle among them
// holds the dots first, and the dots lie inside the design when those runs
// belong to an odd number of subpaths (a dot lies in a subpath when one of
// its triangles holds it).
void TriangleRowScan::sweep(Cursor& cursor, RowRuns& runs) const
{
    std::vector<HeldRun>& sorted = cursor.sorted;
    sorted = runs.held;
    std::sort(sorted.begin(), sorted.end(), [](const HeldRun& p, const HeldRun& q) { return p.first < q.first; });
    std::vector<HeldRun>& open = cursor.open;
    open.clear();
    const auto subpathOf = [this](const HeldRun& run) { return frames[std::size_t(run.triangle)].triangle().subpath; };
    std::size_t next = 0;
    int dot = INT_MIN;
    while (next < sorted.size() || !open.empty()) {
        if (open.empty())
            dot = std::max(dot, sorted[next].first);
        for (; next < sorted.size() && sorted[next].first <= dot; ++next)
            open.push_back(sorted[next]);
        int end = next < sorted.size() ? sorted[next].first - 1 : INT_MAX;
        int holder = INT_MAX;
        int subpaths = 0;
        for (std::size_t k = 0; k < open.size(); ++k) {
            end = std::min(end, open[k].last);
            holder = std::min(holder, open[k].triangle);
            const int subpath = subpathOf(open[k]);
            const auto same = [&](const HeldRun& run) { return subpathOf(run) == subpath; };
            subpaths += std::none_of(open.begin(), open.begin() + std::ptrdiff_t(k), same) ? 1 : 0;
        }
        hold(runs.holders, holder, dot, end);
        if (subpaths % 2 == 1) {
            if (!runs.inside.empty() && runs.inside.back().last + 1 == dot)
                runs.inside.back().last = end;
            else
                runs.inside.push_back(DotRun{dot, end});
        }
        dot = end + 1;
        open.erase(std::remove_if(open.begin(), open.end(), [&](const HeldRun& run) { return run.last < dot; }),
                   open.end());
    }
}

void TriangleRowScan::scanRow(Cursor& cursor, int rowDot, int firstDot, int dotCount, RowRuns& runs) const
{
    runs.held.clear();
    runs.inside.clear();
    runs.holders.clear();
    if (dotCount <= 0)
        return;
    updateActive(cursor, rowDot);
    const int lastDot = firstDot + (dotCount - 1);
    for (int t : cursor.active)
        addHeldRuns(t, rowDot, firstDot, lastDot, runs.held);
    sweep(cursor, runs);
}

int TriangleRowScan::firstHolder(const RowRuns& runs, int dot)
{
    const auto run = std::lower_bound(runs.holders.begin(), runs.holders.end(), dot,
                                      [](const HeldRun& r, int d) { return r.last < d; });
    return run != runs.holders.end() && run->first <= dot ? run->triangle : -1;
}
