// Which dots of a raster row lie inside an outline given as triangles, row by
// row, without testing every triangle at every dot.
//
// A dot (j, r), in whole dots from the bed's top-left corner, is sampled at
// (j / ppm, r / ppm) millimetres. It lies inside the design when it lies in
// an odd number of subpaths (the odd-even rule of a QPainterPath), a subpath
// holding the dot when one of its triangles does by pointInTriangle. Its
// texture coordinate comes from the first triangle, in build order, that
// holds it. Each row tests only the triangles whose rows reach it, and each
// of those only at the dots of its span on the row, which gives the same
// result as testing every triangle at every dot. A caller may scan any block
// of a row's dots: the result of a dot does not depend on the block.
#pragma once

#include "raster/Triangulation.h"

#include <QPointF>

#include <climits>
#include <cstdint>
#include <vector>

// The coverage of one row's dots.
struct RowCoverage {
    std::vector<std::uint8_t> inside; // 1 inside the design, 0 outside
    std::vector<QPointF> uv;          // first hit's texture coordinate; (0, 0) without a hit
    std::vector<int> lastSubpath;     // working state: the subpath that last held the dot
};

class TriangleRowScan {
public:
    // Rows shorter than this are not worth dividing among threads.
    static constexpr int kParallelDots = 1024;

    // Where one caller stands in the rows: the triangles reaching its
    // current row. Each thread scanning rows keeps its own.
    class Cursor {
    private:
        friend class TriangleRowScan;
        struct Span {
            int triangle;
            int firstDot;
            int lastDot;
        };
        std::size_t nextToStart = 0;
        std::vector<int> active; // triangles reaching the current row, in build order
        int currentRow = INT_MIN;
        std::vector<Span> spans;
    };

    TriangleRowScan(const std::vector<Triangle>& triangles, double dotsPerMm);

    // Fills `coverage` for the dots firstDot .. firstDot + dotCount - 1 of
    // row `rowDot`, on the calling thread; rows are scanned fastest in
    // increasing order of `cursor`'s calls. Several threads may scan at once,
    // each with its own cursor and coverage.
    void scanRow(Cursor& cursor, int rowDot, int firstDot, int dotCount, RowCoverage& coverage) const;

private:
    void updateActive(Cursor& cursor, int rowDot) const;
    void collectSpans(Cursor& cursor, int rowDot, int firstDot, int lastDot) const;
    void coverDots(const Cursor& cursor, double yMm, int firstDot, int dotCount, RowCoverage& coverage) const;

    std::vector<TriangleFrame> frames;
    std::vector<int> firstRow;
    std::vector<int> lastRow;
    std::vector<int> byFirstRow; // triangle indices in order of their first row
    double dotsPerMm;
};
