// The exports of the packing plug-in: its description, and creating and
// destroying SheetPacker objects.
#include "NestingInitialSort.h"
#include "SheetPacker.h"
#include "SheetPackerNames.h"

#include "algorithm/AlgorithmPlugin.h"
#include "algorithm/AlgorithmExport.h"

namespace {

AlgorithmDescriptor describeAlgorithm()
{
    AlgorithmDescriptor descriptor;
    descriptor.id = sheetpacker::kAlgorithmId;
    descriptor.title = "Pack Objects";
    descriptor.flagA = false;
    // The keys come from SheetPackerNames.h, so the run can look its parameters up under the same
    // spelling. Each default also sets the type its value starts with: float for the distance,
    // bool for the rotation, an enum holder for the sort order, int for the bed sizes and the bin
    // id.
    descriptor.parameters = {
        {sheetpacker::kMinDist, "Minimum Distance between objects. (mm)", QVariant(0.0f)},
        {sheetpacker::kRandomRotation, "Rotate Objects randomly.", QVariant(false)},
        {sheetpacker::kInitialSortOrder, "Sort objects by.",
         QVariant::fromValue(EnumHolderPool<NestingInitialSort>::descriptorDefault(NestingInitialSort::LargestFirst))},
        {sheetpacker::kBedWidth, "Pack bounds width. (mm)", QVariant(-1)},
        {sheetpacker::kBedHeight, "Pack bounds height. (mm)", QVariant(-1)},
        {sheetpacker::kBinId, "Id of the item to nest things in. (-1 for whole bed)", QVariant(-1)},
    };
    descriptor.flagB = true;
    return descriptor;
}

} // namespace

// Takes the function itself, not a finished descriptor, because the exported getter calls it for
// each record.
LAYOUT_ALGORITHM_PLUGIN_EXPORTS(SheetPacker, describeAlgorithm)
