// Which dots of a raster row lie inside an outline given as triangles, row by
// row, as runs of dots rather than a test per dot.
//
// A dot (j, r), in whole dots from the bed's top-left corner, is sampled at
// (j / ppm, r / ppm) millimetres. A triangle holds the dot when
// pointInTriangle accepts it; the dot lies inside the design when it lies in
// an odd number of subpaths (the odd-even rule of a QPainterPath), a subpath
// holding it when one of its triangles does. Its texture coordinate comes
// from the first triangle, in build order, that holds it.
//
// Each row looks only at the triangles whose rows reach it, and each of
// those only at its span on the row: the dots that the triangle's inner
// range (TriangleFrame::rowRangesMm) puts well inside are held without a
// test, the few between that range and the span's ends are tested one by
// one (all of them for a triangle that is not robust). The runs so found are
// exactly the dots pointInTriangle accepts, so the result is that of testing
// every triangle at every dot. A caller may scan any block of a row's dots:
// the result of a dot does not depend on the block.
#pragma once

#include "raster/Triangulation.h"

#include <climits>
#include <cstdint>
#include <vector>

// The dots first .. last (inclusive) of a row.
struct DotRun {
    int first;
    int last;
};

// Dots first .. last that one triangle holds.
struct HeldRun {
    int triangle; // index in the scan's triangles
    int first;
    int last;
};

// What one row's scan found.
struct RowRuns {
    // Every dot a triangle holds, as runs; the triangles in build order,
    // each triangle's runs left to right.
    std::vector<HeldRun> held;
    // The dots inside the design, left to right, neither overlapping nor
    // touching.
    std::vector<DotRun> inside;
    // The held dots again, left to right and apart, each run naming the
    // first triangle in build order that holds its dots.
    std::vector<HeldRun> holders;
};

class TriangleRowScan {
public:
    // Where one caller stands in the rows: the triangles reaching its
    // current row, and its working space. Each thread scanning rows keeps
    // its own.
    class Cursor {
    private:
        friend class TriangleRowScan;
        std::size_t nextToStart = 0;
        std::vector<int> active; // triangles reaching the current row, in build order
        int currentRow = INT_MIN;
        std::vector<HeldRun> sorted; // the row's held runs by their first dots
        std::vector<HeldRun> open;   // those covering the dot the sweep stands at
    };

    TriangleRowScan(const std::vector<Triangle>& triangles, double dotsPerMm);

    // Fills `runs` for the dots firstDot .. firstDot + dotCount - 1 of row
    // `rowDot`, on the calling thread; runs never reach outside that block.
    // Rows are scanned fastest in increasing order of `cursor`'s calls.
    // Several threads may scan at once, each with its own cursor and runs.
    void scanRow(Cursor& cursor, int rowDot, int firstDot, int dotCount, RowRuns& runs) const;

    // The first triangle, in build order, that holds `dot` by the runs of
    // its row (RowRuns::holders); -1 when none does.
    static int firstHolder(const RowRuns& runs, int dot);

    const TriangleFrame& frame(int triangle) const { return frames[std::size_t(triangle)]; }
    int triangleCount() const { return int(frames.size()); }
    double dotsPerMillimetre() const { return dotsPerMm; }

private:
    void updateActive(Cursor& cursor, int rowDot) const;
    void addHeldRuns(int triangle, int rowDot, int firstDot, int lastDot, std::vector<HeldRun>& held) const;
    void sweep(Cursor& cursor, RowRuns& runs) const;

    std::vector<TriangleFrame> frames;
    std::vector<int> firstRow;
    std::vector<int> lastRow;
    std::vector<int> byFirstRow; // triangle indices in order of their first row
    double dotsPerMm;
};
