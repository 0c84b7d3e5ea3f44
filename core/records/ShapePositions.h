// Normalising the child positions of an item description, and carrying a
// child's placement up through its parent's.
#pragma once

struct PrintShape;

// Moves each child's outlines to their own minimum corner (normalizeOutlines),
// then makes the children's positions relative to their common minimum and
// gives that minimum to `shape` as its position (replacing the old one). The
// shape's own outlines stay. A shape without children is left unchanged.
void normalizePositions(PrintShape& shape);

// Gives `inner`, placed in a parent that `outer` places, the position,
// rotation and scale that place it in outer's parent instead, so it stays
// where it was: position = outer.position + (inner.position scaled by
// outer.scale, then turned by outer.rotation); rotation = the sum (in
// double, stored as float); scale = the product, component by component.
// Exact when outer's scale is the same in x and y or inner's rotation is a
// multiple of 180 degrees; otherwise the true placement is sheared, which a
// scale and a rotation cannot hold, and the two are kept apart.
void liftPlacement(const PrintShape& outer, PrintShape& inner);
