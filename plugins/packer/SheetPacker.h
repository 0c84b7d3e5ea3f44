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
// free inside it.
struct ItemOutlines {
    QVector<QPolygonF> innerOutlines;
    QPolygonF outline;
};

class SheetPacker : public Algorithm {
public:
    SheetPacker(PrintViewScene* scene, QList<AlgorithmParameter> parameters);

    // Packs the selection; records commands only, changes nothing. Always
    // true. With no current job (bed bin) or a BinId naming no item it records
    // nothing and writes one debug line.
    bool run() override;

    // One part per item whose outline, grown by minDistMm, keeps an area;
    // an item without one is left out with a debug line. `maxId` becomes the
    // largest id of the items given (0 for none).
    static QVector<NestPart> buildParts(const QList<LayoutItem*>& items, double minDistMm, bool randomRotation,
                                        std::mt19937& engine, int& maxId);
    // The bin item's outer outline and, for a group, the outlines of its
    // later children to keep free (roles alternate one level down).
    static ItemOutlines itemOutline(const LayoutItem* item, bool inner);
};
