// The region combination algorithm "CombineRegions": one Boolean operation on
// the outlines of the first two selected items, added as one new red item.
#pragma once

#include "algorithm/Algorithm.h"

class RegionCombiner : public Algorithm {
public:
    // The id the plug-in publishes and the parameter its run reads, spelled
    // once for both.
    static constexpr char kId[] = "CombineRegions";
    static constexpr char kOperationParameter[] = "OpType"; // a CSGOperation

    using Algorithm::Algorithm;

    // Combines the first two selected items (in selectedLayoutItems order) as
    // they lie on their beds by the operation of kOperationParameter and
    // appends the CreateCommand of the result, placed in the first item's
    // job. Returns false, appending nothing, for fewer than two selected
    // items (then without progress), an operation outside
    // CSGOperation::Values, an empty result, or coordinates Clipper cannot
    // hold (one debug line).
    bool run() override;
};
