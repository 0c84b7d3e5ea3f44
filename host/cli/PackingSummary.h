// What a packing run did, read from the scene and the run's commands after
// it has been applied: one line per bin and one for the parts that fit
// nowhere.
#pragma once

#include <QList>
#include <QPolygonF>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

class EditCommand;
class LayoutItem;
class PrintViewScene;

namespace host {

// One bin of a packing run: a job that a move-to-job command of the run put
// parts into.
struct PackedBin {
    int jobId = 0;
    int partCount = 0;
    std::string fill; // fillPercent of the parts' leaf outlines, "64.2%", or "an unmeasurable part"
};

struct PackingOutcome {
    std::vector<PackedBin> bins; // in ascending job id
    QList<int> unplacedIds;      // the parts that no move-to-job command names, in the order of `parts`
};

// What the run did with its `parts`, read as printPackingSummary reads it.
PackingOutcome packingOutcome(const PrintViewScene& scene, const QList<LayoutItem*>& parts,
                              const QList<std::shared_ptr<EditCommand>>& commands);

// "job 1, 3 parts, 64.2% of the used area filled".
std::string binText(const PackedBin& bin);

// Writes, for the `parts` of a run whose commands are `commands` (searched
// through command groups), one line per bin, in ascending job id:
//   "bin: job 1, 3 parts, 64.2% of the used area filled"
// (binText of each packingOutcome bin); then
//   "fits nowhere: 2 parts (ids 7, 9)" or "fits nowhere: none"
// for the parts that no move-to-job command names (a packer leaves them where
// they were). Reads the scene on the calling thread; call it after the
// run's commands have been executed.
void printPackingSummary(std::ostream& out, const PrintViewScene& scene, const QList<LayoutItem*>& parts,
                         const QList<std::shared_ptr<EditCommand>>& commands);

// The area that the leaves fill, in percent of their common bounding
// rectangle: each leaf's subpaths (its outlines, in millimetres) enclose
// what lies in an odd number of them, whichever way each runs, so clockwise
// and mirrored outlines count as they are drawn and holes stay empty; what
// two leaves both cover counts once. 0 when the rectangle has no area.
// Throws ClipperCoordinateError for coordinates Clipper cannot hold.
double fillPercent(const QList<QList<QPolygonF>>& leaves);

} // namespace host
