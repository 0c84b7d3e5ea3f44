// Normalising the child positions of an item description.
#pragma once

struct PrintShape;

// Moves each child's outlines to their own minimum corner (normalizeOutlines),
// then makes the children's positions relative to their common minimum and
// gives that minimum to `shape` as its position (replacing the old one). The
// shape's own outlines stay. A shape without children is left unchanged.
void normalizePositions(PrintShape& shape);
