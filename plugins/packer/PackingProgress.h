// The progress of a packing run, in percent, band by band: 1 when the parts
// are built, 5 when they are ordered, 5 to 90 while the no-fit polygons are
// computed, 90 to 100 while the parts are placed, 100 at the end.
#pragma once

constexpr int kProgressPartsBuilt = 1;
constexpr int kProgressPartsOrdered = 5;
constexpr int kProgressNfpsDone = 90;
constexpr int kProgressPlaced = 100;

// After `done` of `count` no-fit polygons (count > 0): 5 plus the whole part of
// 85 × done / count, computed in single precision, so the last one gives 90.
inline int nfpProgress(int done, int count)
{
    const float band = float(kProgressNfpsDone - kProgressPartsOrdered);
    return kProgressPartsOrdered + static_cast<int>(band * (static_cast<float>(done) / static_cast<float>(count)));
}

// After a placement that needed a cost, with `placed` records in the bin
// (its obstacles included) of `parts` parts (parts > 0): 90 plus the whole
// part of 10 × placed / parts, in single precision; obstacles can push it
// past 100, so it is capped there.
inline int placementProgress(int placed, int parts)
{
    const int value = kProgressNfpsDone - static_cast<int>(static_cast<float>(placed * -10) / static_cast<float>(parts));
    return value < kProgressPlaced ? value : kProgressPlaced;
}
