// The inner no-fit polygon of a part inside a rectangular bin: the positions
// of the part's first vertex at which its bounding box lies inside the bin's.
#pragma once

#include "NfpPolygon.h"

#include <QVector>

// How much wider or taller than the bin, relative to the largest of the
// sizes, a part may come out and still fit exactly: rounding, not size.
constexpr double kInnerFitRounding = 1e-12;

// One counter-clockwise (y up) polygon of four points: the positions of b's
// first vertex that keep b's bounding box inside a's. Only the points are
// read; offsets are ignored. A part exactly as wide or as tall as the bin
// fits (the polygon has zero width or height), and so does one wider or
// taller by at most kInnerFitRounding times the largest of the bin's and the
// part's sizes (placed as one exactly as large); a part wider or taller by
// more gives an empty list, and so does an empty a or b.
QVector<QPolygonF> rectInnerFitPolygon(const NfpPolygon& a, const NfpPolygon& b);
