// The exports of the outline simplification plug-in.
#include "OutlineThinner.h"

#include "algorithm/AlgorithmPlugin.h"
#include "algorithm/AlgorithmExport.h"

namespace {

AlgorithmDescriptor describeAlgorithm()
{
    AlgorithmDescriptor descriptor;
    descriptor.id = OutlineThinner::kId;
    descriptor.title = "Simplify Selected Objects";
    descriptor.flagA = false;
    // The default is an int because the run reads it with parameter<int>, under the same key.
    descriptor.parameters = {{OutlineThinner::kLevelParameter, "Complexity Level", QVariant(int(1))}};
    descriptor.flagB = false;
    return descriptor;
}

} // namespace

// The exported getter calls describeAlgorithm for each record, and its create callback builds an
// OutlineThinner.
LAYOUT_ALGORITHM_PLUGIN_EXPORTS(OutlineThinner, describeAlgorithm)
