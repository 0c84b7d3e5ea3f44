// The outline simplification run.
#include "OutlineThinner.h"

#include "CreateInJobCommand.h"
#include "OutlineSimplification.h"
#include "ShapeResult.h"
#include "scene/PrintViewScene.h"

bool OutlineThinner::run()
{
    const QList<LayoutItem*> selected = scene->selectedLayoutItems();
    const simplifyItemOutline simplify{parameter<int>(kLevelParameter)};
    QList<QPolygonF> polygons;
    polygons.reserve(selected.size());
    // An empty outline is appended too, so the list ends up empty only when nothing is selected.
    for (const LayoutItem* item : selected)
        polygons.append(simplify(item));
    if (polygons.isEmpty())
        return false;
    // The check above guarantees a first item. Outlines of items on other beds keep their own
    // bed's coordinates inside this job.
    const int jobId = bedJobId(*scene, selected.front());
    children.append(std::make_shared<CreateInJobCommand>(scene, redOutlinesShape(polygons), jobId));
    return true;
}
