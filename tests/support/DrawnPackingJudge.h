// An independent judge of packings by what is drawn, on plain polygons: the
// drawn rings of each item where it was put, judged with Clipper at 100000
// units per millimetre for overlaps and for leaving the packing area. It
// never calls the packer's code (no cleaning, simplification or offsetting
// of its own outlines), so the packer's tests and the packing benchmark can
// trust what it says.
#pragma once

#include <QPolygonF>
#include <QVector>

#include <string>
#include <vector>

namespace drawnjudge {

// How deep an overlap or a part outside its area may reach, in millimetres.
constexpr double kReachMm = 0.01;

struct DrawnItem {
    std::string name;         // how a finding names the item
    int bin = 0;              // items of one bin (job) are judged against each other
    QVector<QPolygonF> rings; // drawn outlines where the item lies, in its bin's coordinates
};

// One line per finding: two items of one bin whose drawn regions (every ring
// filled by itself, whatever its direction, all united) overlap by more than
// kReachMm, and an item whose region reaches more than kReachMm outside
// `area` or into `keptFree` (the same in every bin). Empty when nothing is
// wrong.
std::vector<std::string> packingProblems(const std::vector<DrawnItem>& items, const QVector<QPolygonF>& area,
                                         const QVector<QPolygonF>& keptFree = {});

// The findings one to a line, for a failure message.
std::string joined(const std::vector<std::string>& problems);

} // namespace drawnjudge
