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

// The dots within a range of a robust triangle: its slack is far wider
// than the rounding between millimetres and dots.
int firstDotFrom(double mm, double dotsPerMm)
{
    return clampedDot(std::floor(mm * dotsPerMm));
}

int lastDotTo(double mm, double dotsPerMm)
{
    return clampedDot(std::ceil(mm * dotsPerMm));
}

// The dots of an inner range, whose weights have room to spare.
int innerLowDot(double mm, double dotsPerMm)
{
    return clampedDot(std::ceil(mm * dotsPerMm));
}

int innerHighDot(double mm, double dotsPerMm)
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
    if (rowDot < cursor.currentRow) {
        active.clear();
        nextToStart = 0;
    }
    cursor.currentRow = rowDot;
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

void TriangleRowScan::addHeldRuns(int triangle, int rowDot, int firstDot, int lastDot,
                                  std::vector<HeldRun>& held) const
{
    const TriangleFrame& f = frames[std::size_t(triangle)];
    const double yMm = double(rowDot) / dotsPerMm;
    double low = 0.0;
    double high = 0.0;
    if (!f.rowRangeMm(yMm, &low, &high))
        return;
    const bool robust = f.robust();
    const int from = std::max(robust ? firstDotFrom(low, dotsPerMm) : lowDot(low, dotsPerMm), firstDot);
    const int to = std::min(robust ? lastDotTo(high, dotsPerMm) : highDot(high, dotsPerMm), lastDot);
    if (from > to)
        return;
    // Without an inner range every dot of the span is tested.
    int innerFrom = to + 1;
    int innerTo = to;
    if (f.innerRowRangeMm(yMm, &low, &high)) {
        innerFrom = std::max(innerLowDot(low, dotsPerMm), from);
        innerTo = std::min(innerHighDot(high, dotsPerMm), to);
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

// A dot lies in a subpath when one of its triangles holds it, and inside the
// design when it lies in an odd number of subpaths: the union of each
// subpath's runs toggles the parity at its ends.
void TriangleRowScan::findInside(Cursor& cursor, RowRuns& runs) const
{
    std::vector<HeldRun>& sorted = cursor.bySubpath;
    sorted = runs.held;
    const auto subpathOf = [this](const HeldRun& run) { return frames[std::size_t(run.triangle)].triangle().subpath; };
    std::sort(sorted.begin(), sorted.end(), [&](const HeldRun& p, const HeldRun& q) {
        const int sp = subpathOf(p);
        const int sq = subpathOf(q);
        return sp != sq ? sp < sq : p.first < q.first;
    });
    std::vector<int>& toggles = cursor.toggles;
    toggles.clear();
    for (std::size_t k = 0; k < sorted.size();) {
        const int subpath = subpathOf(sorted[k]);
        int first = sorted[k].first;
        int last = sorted[k].last;
        for (++k; k < sorted.size() && subpathOf(sorted[k]) == subpath; ++k) {
            if (sorted[k].first > last + 1) {
                toggles.push_back(first);
                toggles.push_back(last + 1);
                first = sorted[k].first;
            }
            last = std::max(last, sorted[k].last);
        }
        toggles.push_back(first);
        toggles.push_back(last + 1);
    }
    std::sort(toggles.begin(), toggles.end());
    runs.inside.clear();
    for (std::size_t k = 0; k + 1 < toggles.size(); k += 2) {
        if (toggles[k] == toggles[k + 1])
            continue;
        if (!runs.inside.empty() && runs.inside.back().last + 1 == toggles[k])
            runs.inside.back().last = toggles[k + 1] - 1;
        else
            runs.inside.push_back(DotRun{toggles[k], toggles[k + 1] - 1});
    }
}

// A sweep over the ends of the held runs, keeping the triangles that hold
// the dots between two ends in build order.
void TriangleRowScan::findHolders(Cursor& cursor, RowRuns& runs)
{
    std::vector<Cursor::Change>& changes = cursor.changes;
    changes.clear();
    for (const HeldRun& run : runs.held) {
        changes.push_back(Cursor::Change{run.first, run.triangle + 1});
        changes.push_back(Cursor::Change{run.last + 1, -(run.triangle + 1)});
    }
    std::sort(changes.begin(), changes.end(),
              [](const Cursor::Change& p, const Cursor::Change& q) { return p.dot < q.dot; });
    std::vector<int>& holding = cursor.holding;
    holding.clear();
    runs.holders.clear();
    for (std::size_t k = 0; k < changes.size();) {
        const int dot = changes[k].dot;
        for (; k < changes.size() && changes[k].dot == dot; ++k) {
            const int triangle = std::abs(changes[k].triangle) - 1;
            const auto place = std::lower_bound(holding.begin(), holding.end(), triangle);
            if (changes[k].triangle > 0)
                holding.insert(place, triangle);
            else
                holding.erase(place);
        }
        if (holding.empty() || k == changes.size())
            continue;
        const int last = changes[k].dot - 1;
        if (!runs.holders.empty() && runs.holders.back().triangle == holding.front()
            && runs.holders.back().last + 1 == dot)
            runs.holders.back().last = last;
        else
            runs.holders.push_back(HeldRun{holding.front(), dot, last});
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
    findInside(cursor, runs);
    findHolders(cursor, runs);
}

int TriangleRowScan::firstHolder(const RowRuns& runs, int dot)
{
    const auto run = std::lower_bound(runs.holders.begin(), runs.holders.end(), dot,
                                      [](const HeldRun& r, int d) { return r.last < d; });
    return run != runs.holders.end() && run->first <= dot ? run->triangle : -1;
}
