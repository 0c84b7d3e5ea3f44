// The checks of a design file that go beyond its form, made after it is read
// and before anything is placed, so that a design the layout cannot hold as
// written is refused with the place of the fault instead of being placed
// otherwise: item ids, coordinates and images.
#pragma once

#include "records/PrintShape.h"

#include <QString>
#include <QtGlobal>

#include <vector>

namespace host {

// The most pixels one image of a design may decode to (8192 x 8192), and all
// of a design's images together. Qt 5 has no allocation limit of its own, so
// the sizes are read from the images' headers before anything is decoded.
constexpr qint64 kMaxImagePixels = qint64(1) << 26;
constexpr qint64 kMaxDesignImagePixels = qint64(1) << 28;

// Checks the shapes of a design read from a file in `designFolder`, in file
// order, and throws DesignFileError (DesignFile.h) at the first fault:
// - ids, given to the items in the order a fresh scene creates them (the
//   children of a group before the group; a shape with one child is that
//   child): an id that an item already has ("shapes[1].id: 7 is already the
//   id of shapes[0]"), and an id, given or assigned, that brings the scene's
//   counter to 2147483647, where it stops, so that every item numbered after
//   it would share that id;
// - coordinates: every outline point and position, and every outline point
//   mapped through its shape's scale, rotation and position and those of the
//   groups above it, must be one the polygon geometry can hold
//   (mmToClipperUnits, about 4.6e13 mm);
// - images of leaves (the shapes whose image the layout loads): a "data:"
//   reference must be base64 that decodes to an image, a "file:" reference
//   must name a regular file holding an image, each of at most
//   kMaxImagePixels and all of at most kMaxDesignImagePixels. A relative
//   "file:" path is taken relative to `designFolder`: its reference is
//   rewritten to the absolute "file:" URL, so the layout reads the file the
//   design names wherever the host runs.
void checkDesign(std::vector<PrintShape>& shapes, const QString& designFolder);

} // namespace host
