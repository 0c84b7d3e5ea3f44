// The inner no-fit polygon of a part inside a rectangular bin: the positions
// of the part's first vertex at which its bounding box lies inside the bin's.
#pragma once

#include "NfpPolygon.h"

#include <QVector>

// One counter-clockwise (y up) polygon of four points: the positions of b's
// first vertex that keep b's bounding box inside a's. Only the points are
// read; offsets are ignored. A part exactly as wide or as tall as the bin
// fits (the polygon has zero width or height); a part wider or taller by any
// amount gives an empty list, and so does an empty a or b.
QVector<QPolygonF> rectInnerFitPolygon(const NfpPolygon& a, const NfpPolygon& b);
