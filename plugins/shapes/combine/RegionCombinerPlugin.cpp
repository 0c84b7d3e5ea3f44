// The exports of the region combination plug-in.
#include "CSGOperation.h"
#include "RegionCombiner.h"

#include "algorithm/AlgorithmPlugin.h"
#include "algorithm/AlgorithmExport.h"

namespace {

AlgorithmDescriptor describeAlgorithm()
{
    AlgorithmDescriptor descriptor;
    descriptor.id = RegionCombiner::kId;
    descriptor.title = "Perform a CSG Operation";
    descriptor.flagA = false;
    // Making the default holder registers the converters of CSGOperation.
    descriptor.parameters = {
        {RegionCombiner::kOperationParameter, "Operation",
         QVariant::fromValue(EnumHolderPool<CSGOperation>::descriptorDefault(CSGOperation::UNION))},
    };
    descriptor.flagB = false;
    return descriptor;
}

} // namespace

LAYOUT_ALGORITHM_PLUGIN_EXPORTS(RegionCombiner, describeAlgorithm)
