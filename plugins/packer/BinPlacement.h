// Greedy placement bin by bin from the cached no-fit polygons: every bin
// starts with only its obstacles, every remaining part is tried once per bin
// in order and goes to the cheapest position (smallest 2 × width + height of
// the box round the parts of that bin) that the Clipper check accepts.
#pragma once

#include "NestPart.h"
#include "NfpCache.h"

#include <QPointF>
#include <QVector>

struct Placement {
    QPointF position; // translation of the part's turned outline: the item's new position
    int itemId = -1;       // the part's NestPart::itemId, its id in the run
    double rotation = 0.0; // degrees
};

// The same part at the same position and rotation, compared exactly.
inline bool operator==(const Placement& x, const Placement& y)
{
    return x.itemId == y.itemId && x.position.x() == y.position.x() && x.position.y() == y.position.y()
        && x.rotation == y.rotation;
}

// The bins in order, each with its placements in the order the parts were
// placed; bins are never empty and a part that fits nowhere is in none.
//
// `parts` are in their own frames (turned here by their rotations, as the
// cache turned them); `obstacles` are in bin coordinates, present in every
// bin and never reported (`firstBinObstacles`, such as items that must not
// move, only in the first); `bin` is the bin record whose outline the chosen
// positions are checked against. A part is skipped in a bin when its bin
// no-fit polygon is missing or empty ("Can't place the part because the NFP
// doesn't exist" on the debug stream), when the polygon against a record in
// the bin is missing (same message) or empty (that pair could not be
// computed: the part is not placed against it), or when no candidate passes
// the check. Passes end when one places nothing. Progress 90 + 10 × n / N
// after each placement that needed a cost (n counts the bin's obstacles too,
// so the value is capped at 100).
//
// The placement consumes `cache`: each no-fit polygon is dropped as soon as
// no later step can need it (a pair once its part has been tried in the bin
// of the other record, every pair of a part once it is placed), so a cache
// handed over with std::move gives its memory back while the bins fill. A
// copy (whose polygons are shared with the caller's, not copied) leaves the
// caller's cache whole. Threads: OpenMP's, with results that do not depend
// on their number; an exception thrown on one of them (memory running out)
// is thrown here once they have all ended.
QVector<QVector<Placement>> placeInBins(const QVector<NestPart>& parts, const QVector<NestPart>& obstacles,
                                        const NestPart& bin, NfpCache cache, const ProgressFunction& progress = {},
                                        const QVector<NestPart>& firstBinObstacles = {});

