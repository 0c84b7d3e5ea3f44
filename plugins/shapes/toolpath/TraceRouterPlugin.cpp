// The exports of the tool-path preview plug-in.
#include "TraceRouterAlgorithm.h"

#include "algorithm/AlgorithmPlugin.h"
#include "algorithm/AlgorithmExport.h"

namespace {

// Supplies the id and title the preview algorithm is published under, and hands them with its
// class to the export macro.
AlgorithmDescriptor describeAlgorithm()
{
    AlgorithmDescriptor descriptor;
    descriptor.id = TraceRouterAlgorithm::kId;
    descriptor.title = "Preview Tool Path";
    descriptor.flagA = false;
    descriptor.flagB = true;
    return descriptor;
}

} // namespace

LAYOUT_ALGORITHM_PLUGIN_EXPORTS(TraceRouterAlgorithm, describeAlgorithm)
