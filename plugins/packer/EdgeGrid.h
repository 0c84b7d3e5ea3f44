// A uniform grid over the edges of one ring, in the ring's own frame (no
// offset), so that the no-fit-polygon code can look only at the few edges
// that can touch a box or cross a horizontal line instead of at every edge.
#pragma once

#include <QPolygonF>

#include <vector>

// An axis-aligned box in millimetres, ends included.
struct EdgeBox {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
};

// The box of the segment p-q, ends included.
EdgeBox segmentBox(QPointF p, QPointF q);
// `box` grown by `byMm` on every side.
EdgeBox grownBy(EdgeBox box, double byMm);
// Whether the boxes share a point, edges included.
bool boxesMeet(const EdgeBox& x, const EdgeBox& y);
// The smallest box holding both.
EdgeBox unitedBox(const EdgeBox& x, const EdgeBox& y);

// Edge k runs from vertex k to vertex k + 1, the last edge back to vertex 0.
// Every edge is filed under its bounding box grown by the margin given, and
// the queries return every edge whose grown box meets the query (and maybe a
// few more), so a caller that chooses the margin larger than the tolerances
// and the rounding of its own tests misses no edge those tests could accept.
// A ring with a coordinate that is not finite, and a query that is not,
// return every edge: nothing can then be ruled out. An empty ring returns
// none. Queries are const and may run on several threads at once.
class EdgeGrid {
public:
    EdgeGrid(const QPolygonF& ring, double marginMm);

    // Replaces `edges` with the edges whose grown boxes may meet `box` (in
    // the ring's frame), each once, in ascending order.
    void edgesMeeting(const EdgeBox& box, std::vector<int>& edges) const;

    // The edges whose grown y-ranges may contain y (in the ring's frame), in
    // ascending order: every edge a horizontal line at y can meet or cross.
    // The range stays valid as long as the grid.
    struct Range {
        const int* first;
        const int* last;
        const int* begin() const { return first; }
        const int* end() const { return last; }
    };
    Range edgesAcrossY(double y) const;

    // The bounding box of the whole ring, grown by the margin.
    const EdgeBox& grownBounds() const { return m_bounds; }
    // Edge k's bounding box, grown by the margin.
    const EdgeBox& grownBox(int k) const { return m_boxes[static_cast<size_t>(k)]; }
    // Every edge, 0 to size - 1.
    const std::vector<int>& allEdges() const { return m_allEdges; }

private:
    void fileCells();
    void fileBands();
    int column(double x) const;
    int row(double y) const;
    int band(double y) const;

    int m_edgeCount = 0;
    bool m_everything = false;
    std::vector<EdgeBox> m_boxes; // grown
    EdgeBox m_bounds;
    double m_cellSize = 1.0;
    int m_columns = 1;
    int m_rows = 1;
    std::vector<int> m_firstRows; // of each edge's cells
    std::vector<int> m_firstColumns;
    std::vector<int> m_cellStart;
    std::vector<int> m_cellEdges;
    double m_bandHeight = 1.0;
    int m_bands = 1;
    std::vector<int> m_bandStart;
    std::vector<int> m_bandEdges;
    std::vector<int> m_allEdges;
};
