// The outline simplification algorithm "ThinOutlines": one new red item made
// of the simplified outlines of the selected items.
#pragma once

#include "algorithm/Algorithm.h"

class OutlineThinner : public Algorithm {
public:
    // The id the plug-in publishes and the parameter its run reads, spelled
    // once for both.
    static constexpr char kId[] = "ThinOutlines";
    static constexpr char kLevelParameter[] = "Level"; // an int

    using Algorithm::Algorithm;

    // One polygon per selected item (in selectedLayoutItems order, also for
    // an empty outline), simplified at the level of kLevelParameter and
    // placed in the item's job coordinates; the CreateCommand of the result
    // is placed in the first item's job. Returns false, appending nothing,
    // when nothing is selected. Reports no progress.
    bool run() override;
};
