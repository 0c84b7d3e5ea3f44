// The tool-path preview algorithm "TraceRouter": plans the selection's vector
// commands at 600 dpi and draws them as one new item of travel and cut
// polylines.
#pragma once

#include "algorithm/Algorithm.h"

class TraceRouterAlgorithm : public Algorithm {
public:
    // The id the plug-in publishes; the algorithm has no parameters.
    static constexpr char kId[] = "TraceRouter";

    using Algorithm::Algorithm;

    // Plans the leaves of the selected items (groups replaced by their
    // leaves, duplicates kept) with the preview settings on the scene's bed
    // and appends the CreateCommand of the drawing, placed in the job of the
    // first planned leaf that lies in a job. Returns false, appending
    // nothing, when the plan holds no command. Reports no progress.
    bool run() override;
};
