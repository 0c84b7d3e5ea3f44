// The names the packing algorithm is known by, spelled once for the plug-in's
// description and its run: the algorithm id and its six parameters.
#pragma once

namespace sheetpacker {

constexpr char kAlgorithmId[] = "PackSheets";
constexpr char kMinDist[] = "MinDist";
constexpr char kRandomRotation[] = "RandomRotation";
constexpr char kInitialSortOrder[] = "InitialSortOrder";
constexpr char kBedWidth[] = "BedWidth";
constexpr char kBedHeight[] = "BedHeight";
constexpr char kBinId[] = "BinId";

} // namespace sheetpacker
