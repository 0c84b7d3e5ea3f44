// The last word on a candidate position, independent of the no-fit polygons
// that proposed it: Clipper on the grown outlines. A part shrunk by 0.005 mm
// must not meet any record already in the bin, and grown by 0.005 mm the bin
// must hold it.
#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QVector>

#include <polyclipping/clipper.hpp>

#include <vector>

// Margin of the check, in millimetres.
constexpr double kPlacementMarginMm = 0.005;
// How far the free regions of the placement are widened, in millimetres: a
// part that fits exactly between neighbours or a wall has positions without
// area, which Clipper's operations drop; widened by this they keep a thin
// channel whose corners are candidates. Two Clipper units, far below the
// check's margin.
constexpr double kExactFitSlackMm = 0.00002;

class PlacementCheck {
public:
    // The bin's outline in bin coordinates (a rectangle bed given by its
    // three corners is read as its bounding rectangle).
    PlacementCheck(const QPolygonF& binOutline, bool binIsRectangle);

    // Keeps a record that is in the bin, at its final place (outline already
    // turned and moved).
    void addPlaced(const QPolygonF& placedOutline);

    // The part's outline, turned but not moved, prepared once per part.
    class Part {
    public:
        explicit Part(const QPolygonF& turnedOutline);

    private:
        friend class PlacementCheck;
        ClipperLib::Path whole;   // unshrunk, at the origin
        ClipperLib::Paths shrunk; // by the margin, at the origin
        QRectF bounds;
    };

    // True when the part moved by `shift` overlaps no placed record (shrunk)
    // and lies in the bin (grown).
    bool accepts(const Part& part, QPointF shift) const;

private:
    struct Placed {
        ClipperLib::Path path;
        QRectF bounds;
    };
    ClipperLib::Paths m_grownBin;
    std::vector<Placed> m_placed;
};
