// The edge grid: cells about as large as the ring's edges, and horizontal
// bands about as many as its edges, each listing the edges filed under it.
#include "EdgeGrid.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Cells per edge at the most; a ring of few, long edges gets few cells.
constexpr int kCellsPerEdge = 4;
// Bounds the cell array: fileCells allocates one counter per cell plus one, so at most 1024 × 1024
// + 1.
constexpr int kMaxSide = 1024;
constexpr int kMaxBands = 4096;

bool isFinite(const EdgeBox& box)
{
    return std::isfinite(box.minX) && std::isfinite(box.minY) && std::isfinite(box.maxX) && std::isfinite(box.maxY);
}

// Index of the slot of width `size` from `origin` that holds v, clamped to
// 0..count-1.
int slot(double v, double origin, double size, int count)
{
    // With origin 10, size 5 and count 4, v = 22 gives t = 2.4 and slot 2, while v = 30 gives t =
    // 4 and is clamped to slot 3.
    const double t = (v - origin) / size;
    // Written as a negation so that a NaN lands in slot 0 instead of reaching the cast.
    if (!(t > 0))
        return 0;
    // Tested before the cast, because converting a double too large for int is undefined.
    if (t >= count)
        return count - 1;
    return static_cast<int>(t);
}

} // namespace

EdgeBox segmentBox(QPointF p, QPointF q)
{
    return {std::min(p.x(), q.x()), std::min(p.y(), q.y()), std::max(p.x(), q.x()), std::max(p.y(), q.y())};
}

EdgeBox grownBy(EdgeBox box, double byMm)
{
    return {box.minX - byMm, box.minY - byMm, box.maxX + byMm, box.maxY + byMm};
}

bool boxesMeet(const EdgeBox& x, const EdgeBox& y)
{
    // Boxes that only touch along a side or at a corner count as meeting.
    return x.minX <= y.maxX && y.minX <= x.maxX && x.minY <= y.maxY && y.minY <= x.maxY;
}

EdgeBox unitedBox(const EdgeBox& x, const EdgeBox& y)
{
    return {std::min(x.minX, y.minX), std::min(x.minY, y.minY), std::max(x.maxX, y.maxX), std::max(x.maxY, y.maxY)};
}

EdgeGrid::EdgeGrid(const QPolygonF& ring, double marginMm)
    : m_edgeCount(ring.size())
    , m_allEdges(static_cast<size_t>(ring.size()))
{
    // Filled before the early returns below, since both queries hand out this list when the grid
    // cannot narrow the answer.
    std::iota(m_allEdges.begin(), m_allEdges.end(), 0);
    if (m_edgeCount == 0)
        return;
    m_boxes.reserve(static_cast<size_t>(m_edgeCount));
    double extentSum = 0;
    for (int k = 0; k < m_edgeCount; ++k) {
        // The modulo closes the ring: the last edge runs from the last vertex back to vertex 0.
        const EdgeBox box = segmentBox(ring[k], ring[(k + 1) % m_edgeCount]);
        // Measured before the margin is added, so the cell size follows the edges themselves.
        extentSum += std::max(box.maxX - box.minX, box.maxY - box.minY);
        m_boxes.push_back(grownBy(box, marginMm));
    }
    m_bounds = m_boxes.front();
    for (const EdgeBox& box : m_boxes)
        m_bounds = unitedBox(m_bounds, box);
    const double width = m_bounds.maxX - m_bounds.minX;
    const double height = m_bounds.maxY - m_bounds.minY;
    // Finite bounds can still lie so far apart that their difference overflows, hence the separate
    // tests of width and height. When this is set, no cells or bands are built and the queries
    // return every edge.
    m_everything = !isFinite(m_bounds) || !std::isfinite(width) || !std::isfinite(height)
        || !std::isfinite(extentSum) || !std::isfinite(marginMm);
    if (m_everything)
        return;

    // The side at which square cells covering the bounds number kCellsPerEdge per edge: 25 edges
    // in 100 × 100 give sqrt(10000 / 100) = 10, so 10 × 10 cells.
    const double fillSide = std::sqrt(width * height / (kCellsPerEdge * m_edgeCount));
    m_cellSize = std::max({extentSum / m_edgeCount, fillSide, std::max(width, height) / kMaxSide});
    // Reached when all points coincide and the margin is zero; slot divides by this size.
    if (!(m_cellSize > 0))
        m_cellSize = 1.0;
    m_columns = std::clamp(static_cast<int>(std::ceil(width / m_cellSize)), 1, kMaxSide);
    m_rows = std::clamp(static_cast<int>(std::ceil(height / m_cellSize)), 1, kMaxSide);
    m_bands = std::clamp(m_edgeCount, 1, kMaxBands);
    m_bandHeight = height > 0 ? height / m_bands : 1.0;
    fileCells();
    fileBands();
}

int EdgeGrid::column(double x) const
{
    return slot(x, m_bounds.minX, m_cellSize, m_columns);
}

int EdgeGrid::row(double y) const
{
    return slot(y, m_bounds.minY, m_cellSize, m_rows);
}

int EdgeGrid::band(double y) const
{
    return slot(y, m_bounds.minY, m_bandHeight, m_bands);
}

void EdgeGrid::fileCells()
{
    // Counted first, then filled, so the lists are one array.
    m_cellStart.assign(static_cast<size_t>(m_columns) * m_rows + 1, 0);
    // Counting and filling share this walk, so both visit exactly the same cells and the counted
    // space fits.
    const auto forCells = [this](const EdgeBox& box, auto visit) {
        for (int r = row(box.minY); r <= row(box.maxY); ++r) {
            for (int c = column(box.minX); c <= column(box.maxX); ++c)
                visit(static_cast<size_t>(r) * m_columns + c);
        }
    };
    for (const EdgeBox& box : m_boxes) {
        // Counts go one place ahead so that the running sum turns them into start offsets: counts
        // 2, 0, 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5, leaving cell 2 the entries 2 to
        // 4.
        forCells(box, [this](size_t cell) { ++m_cellStart[cell + 1]; });
        m_firstRows.push_back(row(box.minY));
        m_firstColumns.push_back(column(box.minX));
    }
    std::partial_sum(m_cellStart.begin(), m_cellStart.end(), m_cellStart.begin());
    m_cellEdges.resize(static_cast<size_t>(m_cellStart.back()));
    // Write positions that advance while m_cellStart keeps the starts. Edges are filed in
    // ascending order, so each cell's list is ascending.
    std::vector<int> filled(m_cellStart.begin(), m_cellStart.end() - 1);
    for (int k = 0; k < m_edgeCount; ++k)
        forCells(m_boxes[k], [&](size_t cell) { m_cellEdges[static_cast<size_t>(filled[cell]++)] = k; });
}

// Same count, sum and fill as fileCells, with an edge listed in every band its grown box reaches.
void EdgeGrid::fileBands()
{
    m_bandStart.assign(static_cast<size_t>(m_bands) + 1, 0);
    for (const EdgeBox& box : m_boxes) {
        for (int b = band(box.minY); b <= band(box.maxY); ++b)
            ++m_bandStart[static_cast<size_t>(b) + 1];
    }
    std::partial_sum(m_bandStart.begin(), m_bandStart.end(), m_bandStart.begin());
    m_bandEdges.resize(static_cast<size_t>(m_bandStart.back()));
    std::vector<int> filled(m_bandStart.begin(), m_bandStart.end() - 1);
    for (int k = 0; k < m_edgeCount; ++k) {
        for (int b = band(m_boxes[k].minY); b <= band(m_boxes[k].maxY); ++b)
            m_bandEdges[static_cast<size_t>(filled[static_cast<size_t>(b)]++)] = k;
    }
}

void EdgeGrid::edgesMeeting(const EdgeBox& box, std::vector<int>& edges) const
{
    if (m_everything || !isFinite(box)) {
        edges = m_allEdges;
        return;
    }
    edges.clear();
    if (m_edgeCount == 0 || !boxesMeet(box, m_bounds))
        return;
    const int firstRow = row(box.minY);
    const int lastRow = row(box.maxY);
    const int firstColumn = column(box.minX);
    const int lastColumn = column(box.maxX);
    // A query over many cells reads fewer boxes one by one.
    if ((lastRow - firstRow + 1) * (lastColumn - firstColumn + 1) * kCellsPerEdge > m_edgeCount) {
        // With 40 edges, a query over 3 × 4 cells comes here (12 × 4 = 48), one over 3 × 3 does
        // not (36). The result is already ascending.
        for (int k = 0; k < m_edgeCount; ++k) {
            if (boxesMeet(box, m_boxes[static_cast<size_t>(k)]))
                edges.push_back(k);
        }
        return;
    }
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstColumn; c <= lastColumn; ++c) {
            const size_t cell = static_cast<size_t>(r) * m_columns + c;
            for (int at = m_cellStart[cell]; at < m_cellStart[cell + 1]; ++at) {
                const int k = m_cellEdges[static_cast<size_t>(at)];
                // Each edge is taken in the first cell it shares with the
                // query, so once.
                const size_t first = static_cast<size_t>(k);
                // An edge filed in rows 2 to 5 and queried over rows 4 to 6 is taken only in row
                // max(4, 2) = 4. The box test is still needed, as two boxes can share a cell
                // without meeting.
                if (r == std::max(firstRow, m_firstRows[first]) && c == std::max(firstColumn, m_firstColumns[first])
                    && boxesMeet(box, m_boxes[first]))
                    edges.push_back(k);
            }
        }
    }
    // One cell's list is already in order; lists from several cells are not once joined.
    if (firstRow != lastRow || firstColumn != lastColumn)
        std::sort(edges.begin(), edges.end());
}

// Returns a view into the grid's own arrays, so it must not outlive the grid. It holds the whole
// band around y: no edge whose grown box reaches y is missing, but some listed may not reach it.
EdgeGrid::Range EdgeGrid::edgesAcrossY(double y) const
{
    const int* all = m_allEdges.data();
    if (m_everything || !std::isfinite(y))
        return {all, all + m_edgeCount};
    if (m_edgeCount == 0 || y < m_bounds.minY || y > m_bounds.maxY)
        return {all, all};
    const size_t b = static_cast<size_t>(band(y));
    const int* lists = m_bandEdges.data();
    return {lists + m_bandStart[b], lists + m_bandStart[b + 1]};
}
