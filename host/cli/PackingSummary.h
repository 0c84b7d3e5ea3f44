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
// and the fill is the area of the union of those parts' leaf outlines over
// the area of their common bounding rectangle (bed coordinates); then
//   "fits nowhere: 2 parts (ids 7, 9)" or "fits nowhere: none"
// for the parts that no move-to-job command names (a packer leaves them where
// they were). Reads the scene on the calling thread; call it after the
// run's commands have been executed.
void printPackingSummary(std::ostream& out, const PrintViewScene& scene, const QList<LayoutItem*>& parts,
                         const QList<std::shared_ptr<EditCommand>>& commands);

// The fill in percent of the union of `polygons` over their common bounding
// rectangle; 0 when that rectangle has no area.
double fillPercent(const QList<QPolygonF>& polygons);

} // namespace host
