// The cutting order of the planned items: one start record per item, a
// Z-order (Morton) sort of the start points, and a randomised improvement of
// that order that shortens the travel between items.
#pragma once

#include <QList>
#include <QPointF>

#include <cstdint>
#include <random>

class LayoutItem;

struct StartRecord {
    std::uint32_t mortonKey = 0; // Z-order key of `start`
    LayoutItem* item = nullptr;
    QPointF start;               // first path point, millimetres in the item's job area
};

// The low 16 bits (two's complement) of `mm` truncated toward zero, so -1.5
// gives 0xFFFF and -0.5 gives 0. NaN and infinities give 0; any finite value
// is accepted, however large.
std::uint16_t mortonCoordinate(double mm);

// The two-dimensional Morton code of a start point: bit i of x's coordinate
// goes to bit 2i, bit i of y's to bit 2i + 1.
std::uint32_t mortonKey(QPointF startMm);

// The record of one item: its first path element mapped into its job area,
// and the key of that point. The item must lie in a job (non-null jobArea)
// and have at least one path element.
StartRecord makeStartRecord(LayoutItem* item);

// Minus the length of the tour that starts at the job area's origin and
// visits the start points in list order; 0 for an empty list.
double pathFitness(QList<StartRecord> records);

// Sorts by mortonKey, ascending as unsigned numbers; equal keys come out in
// no defined order.
void sortByMortonKey(QList<StartRecord>& records);

// Number of random swaps one improvement makes.
constexpr int kImprovementSwaps = 100000;

// Improves the order by kImprovementSwaps random swaps of neighbours drawn
// from `engine`: a swap that shortens the tour is kept, any other is kept
// with probability exp(candidate - current - 1). Only the edges a swap
// changes are measured, so each swap costs the same for any list length.
// Lists of fewer than three records are left as they are.
void improveByRandomSwaps(QList<StartRecord>& records, std::mt19937& engine);
