// The packing algorithm "PackSheets": packs the selected layout items into
// the bed rectangle or into the outline of a chosen item, spilling onto the
// jobs to the right, and records the moves as child commands.
#pragma once

#include "NestPart.h"

#include "algorithm/Algorithm.h"

#include <QPolygonF>
#include <QVector>

#include <random>

class LayoutItem;

// An item's outline split into the outer outline and the outlines to keep
// free inside it, each cleaned and as drawn (layoutItemDrawnOutlines), in
// the item's own frame with every scale applied.
struct ItemOutlines {
    QVector<QPolygonF> innerOutlines;
    QPolygonF outline;
    QVector<QPolygonF> drawnOutline;                // what `outline` stands for
    QVector<QVector<QPolygonF>> drawnInnerOutlines; // one list per inner outline
};

class SheetPacker : public Algorithm {
public:
    SheetPacker(PrintViewScene* scene, QList<AlgorithmParameter> parameters);

    // Packs the selection; records commands only, changes nothing. True
    // whenever it returns. With no current job (bed bin) or a BinId naming no
    // item it records nothing and writes one debug line. Throws what the
    // no-fit polygons' computation threw (memory running out, coordinates
    // Clipper cannot hold), after every computation has ended.
    bool run() override;

    // One part per item whose outline, grown by minDistMm and made to hold
    // the item's drawn outlines (safePartOutline), keeps an area; an item
    // without one is left out with a debug line. A part's itemId is its
    // item's place in `items` plus one, since items' own ids may repeat;
    // `maxId` becomes the number of items (0 for none).
    static QVector<NestPart> buildParts(const QList<LayoutItem*>& items, double minDistMm, bool randomRotation,
                                        std::mt19937& engine, int& maxId);
    // The bin item's outer outline and, for a group, the outlines of its
    // later children to keep free (roles alternate one level down), each
    // group's scale applied to both.
    static ItemOutlines itemOutline(const LayoutItem* item, bool inner);
};
