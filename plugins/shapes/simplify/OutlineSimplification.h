// The outline simplification of one layout item, placed in its job.
#pragma once

#include <QPolygonF>

class LayoutItem;

// Maps an item to its cleaned outline (layoutItemOutline without
// approximation: unrotated, scaled, relative to the item's position)
// simplified by simplifyPolygon at `level`, then moved by the item's position
// in its job area's coordinates (its scene position when it lies in no job).
// Any level is accepted; below 0 acts like 1.
struct simplifyItemOutline {
    int level = 1;

    QPolygonF operator()(const LayoutItem* item) const;
};
