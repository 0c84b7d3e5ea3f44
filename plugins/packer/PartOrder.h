// The order in which the placement is offered the parts, and the random
// rotations of a run. Both draw from the run's one MT19937 engine.
#pragma once

#include "NestPart.h"

#include <random>

// Values of the initial sort order; other values keep the order of building.
enum PartOrderValue {
    PartOrderLargestFirst = 0,  // descending absolute outline area
    PartOrderSmallestFirst = 1, // ascending absolute outline area
    PartOrderRandom = 2,        // shuffled with the engine
};

// Sorts or shuffles in place by `order`. The sorts are not stable. Fewer than
// two parts are never shuffled (and draw nothing).
void orderParts(QVector<NestPart>& parts, int order, std::mt19937& engine);

// A rotation from 0 (included) to 360 degrees from two engine outputs x1, x2:
// 360 × (x1 + x2 × 2^32) / 2^64.
double drawRotationDegrees(std::mt19937& engine);

// An index from 0 to `last` inclusive, by rejection sampling on the engine's
// 32-bit outputs.
int drawIndex(std::mt19937& engine, int last);
