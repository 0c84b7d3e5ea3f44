// The simplified outline of one item, in its job's coordinates.
#include "OutlineSimplification.h"

#include "ShapeResult.h"
#include "items/LayoutItemOutline.h"
#include "geometry/PolygonSimplification.h"

QPolygonF simplifyItemOutline::operator()(const LayoutItem* item) const
{
    const QPolygonF outline = layoutItemOutline(item, false);
    return simplifyPolygon(outline, level).translated(positionInJob(item));
}
