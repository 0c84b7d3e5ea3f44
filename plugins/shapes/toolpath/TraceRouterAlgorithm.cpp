// The tool-path preview run.
#include "TraceRouterAlgorithm.h"

#include "CreateInJobCommand.h"
#include "ShapeResult.h"
#include "ToolPathPlanner.h"
#include "ToolPathPreview.h"
#include "items/LayoutItem.h"
#include "scene/PrintViewScene.h"

#include <algorithm>

namespace {

// The job the drawing belongs in: the planner's points are in the job area
// of the items, so the first leaf that lies in a job decides.
int previewJobId(const PrintViewScene& scene, const QList<LayoutItem*>& leaves)
{
    const auto inJob = std::find_if(leaves.begin(), leaves.end(),
                                    [](const LayoutItem* leaf) { return leaf->jobArea != nullptr; });
    return inJob == leaves.end() ? -1 : bedJobId(scene, *inJob);
}

} // namespace

bool TraceRouterAlgorithm::run()
{
    QList<LayoutItem*> leaves;
    for (const LayoutItem* item : scene->selectedLayoutItems())
        leaves.append(item->leafItems());
    const QList<Lumbra::Job::VectorCommand> commands =
        buildVectorCommands(leaves, float(kPreviewDpi), previewSettings(), scene->bedSize());
    if (commands.isEmpty())
        return false;
    const int jobId = previewJobId(*scene, leaves);
    children.append(std::make_shared<CreateInJobCommand>(scene, previewShape(commands, kPreviewDpi), jobId));
    return true;
}
