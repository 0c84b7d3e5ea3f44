// The exports of the packing plug-in: its description, and creating and
// destroying SheetPacker objects.
#include "NestingInitialSort.h"
#include "SheetPacker.h"

#include "algorithm/AlgorithmPlugin.h"
#include "algorithm/AlgorithmExport.h"

namespace {

AlgorithmDescriptor describeAlgorithm()
{
    AlgorithmDescriptor descriptor;
    descriptor.id = "PackSheets";
    descriptor.title = "Pack Objects";
    descriptor.flagA = false;
    descriptor.parameters = {
        {"MinDist", "Minimum Distance between objects. (mm)", QVariant(0.0f)},
        {"RandomRotation", "Rotate Objects randomly.", QVariant(false)},
        {"InitialSortOrder", "Sort objects by.",
         QVariant::fromValue(EnumHolderPool<NestingInitialSort>::descriptorDefault(NestingInitialSort::LargestFirst))},
        {"BedWidth", "Pack bounds width. (mm)", QVariant(-1)},
        {"BedHeight", "Pack bounds height. (mm)", QVariant(-1)},
        {"BinId", "Id of the item to nest things in. (-1 for whole bed)", QVariant(-1)},
    };
    descriptor.flagB = true;
    return descriptor;
}

} // namespace

LAYOUT_ALGORITHM_PLUGIN_EXPORTS(SheetPacker, describeAlgorithm)
