// The drawn outlines of layout items for judging packing runs: every leaf's
// path points mapped by Qt's own item transforms into the coordinates of the
// job its top-level item lies in, read after the run's commands were
// executed, and judged by the drawn-packing judge. It never reads an outline
// the packer builds (layoutItemOutline at any level, cleaning,
// simplification, offsetting).
#pragma once

#include "DrawnPackingJudge.h"

#include <QList>
#include <QPolygonF>
#include <QVector>

#include <string>
#include <vector>

class LayoutItem;
class PrintViewScene;

namespace drawnoracle {

// The drawn rings of the item and every leaf below it, one per subpath, in
// the coordinates of the job its top-level item lies in (the scene's when it
// lies in none).
QVector<QPolygonF> drawnInJob(const LayoutItem* item);

// The rectangle of a bed of that size, as an area ring.
QVector<QPolygonF> bedArea(double widthMm, double heightMm);

// drawnjudge::packingProblems on the items' drawn outlines, each item's bin
// being its job, so the area and kept-free rings count alike in every job
// (as the packer fills each job's bin alike). Items are named by their place
// in `judged` and their id.
std::vector<std::string> packingProblems(const PrintViewScene& scene, const QList<LayoutItem*>& judged,
                                         const QVector<QPolygonF>& area, const QVector<QPolygonF>& keptFree = {});

using drawnjudge::joined;

} // namespace drawnoracle
