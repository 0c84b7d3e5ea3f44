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
// result as testing every triangle at every dot.
#pragma once

#include "raster/Triangulation.h"

#include <QPointF>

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
    static constexpr int kParallelDots = 1024;

    TriangleRowScan(const std::vector<Triangle>& triangles, double dotsPerMm);

    // Fills `coverage` for the dots firstDot .. firstDot + dotCount - 1 of
    // row `rowDot`; rows are scanned fastest in increasing order. The dots
    // of a row of kParallelDots or more are divided among the OpenMP
    // threads, each writing its own; shorter rows run on the calling thread,
    // where waking the threads would cost more than it saves.
    void scanRow(int rowDot, int firstDot, int dotCount, RowCoverage& coverage);

private:
    struct Span {
        int triangle;
        int firstDot;
        int lastDot;
    };

    void updateActive(int rowDot);
    void collectSpans(int rowDot, int firstDot, int lastDot);
    void coverDots(double yMm, int firstDot, int from, int to, RowCoverage& coverage) const;

    std::vector<TriangleFrame> frames;
    std::vector<int> firstRow;
    std::vector<int> lastRow;
    std::vector<int> byFirstRow; // triangle indices in order of their first row
    std::size_t nextToStart = 0;
    std::vector<int> active;     // triangles reaching the current row, in build order
    int currentRow;
    std::vector<Span> spans;
    double dotsPerMm;
};
