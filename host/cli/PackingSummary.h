// What a packing run did, read from the scene and the run's commands after
// it has been applied: one line per bin and one for the parts that fit
// nowhere.
#pragma once

#include <QList>
#include <QPolygonF>

#include <memory>
#include <ostream>

class EditCommand;
class LayoutItem;
class PrintViewScene;

namespace host {

// Writes, for the `parts` of a run whose commands are `commands` (searched
// through command groups), one line per bin, in ascending job id:
//   "bin: job 1, 3 parts, 64.2% of the used area filled"
// where a bin is a job that a move-to-job command of the run put parts into,
// and the fill is fillPercent of those parts' leaf outlines (bed
// coordinates); then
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
