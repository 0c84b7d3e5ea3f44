// The automatic packing of new items that CreateCommand starts: the packing
// algorithm run on the clusters of the items just created, behind the
// scene's progress dialog.
#pragma once

#include "algorithm/AlgorithmDescriptor.h"

#include <QList>

#include <memory>

class Algorithm;
class LayoutItem;
class PrintViewScene;

// The id of the packing algorithm. Automatic packing creates it through the
// loader by this id; hosts ask the loader for its descriptor by it.
constexpr char kPackingAlgorithmId[] = "PackSheets";

// Packs the items one CreateCommand has just made (`items` holds its one top
// item). Creates kPackingAlgorithmId through the core's loader with
// `descriptor.parameters`; when that fails, or the scene has no progress
// dialog, writes one debug line, leaves `items` alone and returns null.
//
// Otherwise the top item is dissolved (a group is ungrouped and freed; an
// item that is no group is the only part), its members are clustered by
// overlap, every cluster of two or more becomes a new group, and `items`
// becomes the parts, one per cluster. The parts are selected in addition to
// the selection so far, and the run starts behind the dialog with
// `descriptor.title` (runAlgorithmBehindProgressDialog). When it has
// returned its result is applied (the algorithm's redo); a run that threw
// applies nothing and writes one debug line. Either way the earlier
// selection is selected again. Returns the algorithm whose run was started.
std::shared_ptr<Algorithm> startAutomaticPacking(PrintViewScene* scene, QList<LayoutItem*>& items,
                                                 const AlgorithmDescriptor& descriptor);
