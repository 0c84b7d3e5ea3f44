// Design files: the items to place, as JSON that mirrors the item record.
//
//   {"shapes": [SHAPE, ...]}
//
// SHAPE is an object whose keys are the field names of PrintShape; every key
// may be left out and then takes the record's default:
//   "id"        whole number, -1 (the scene assigns one) or 0 to 2147483646
//   "position"  [x, y] in millimetres, in the parent (the bed or the group)
//   "rotation"  degrees
//   "scale"     [sx, sy]
//   "color"     "#rrggbb"
//   "penWidth"  0 or more
//   "outlines"  [[[x, y], ...], ...]: polylines in item coordinates, millimetres
//   "image"     a "data:" or "file:" URI
//   "settings"  an object with the PrintSettings field names ("extraValue",
//               "frequency", "power", "speed": numbers; "rasterize",
//               "alsoCut", "invertColors": true or false;
//               "rasterizationMode": 0 or 1; "ditheringMode": 0 to 3;
//               "textureFilter": a whole number); present means the shape
//               carries its own settings, and keys left out take the defaults
//   "children"  [SHAPE, ...]: a shape with children becomes a group
// Numbers must be finite (and within single precision for "rotation" and
// "penWidth").
#pragma once

#include "records/PrintShape.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <string>
#include <vector>

namespace host {

class DesignFileError : public std::runtime_error {
public:
    // what(): "<place>: <problem>", the place being a path into the document
    // such as "shapes[3].outlines[0][2]", or "line L, column C" where the
    // text is not JSON. Outside text in it is escaped and shortened.
    DesignFileError(const std::string& place, const std::string& problem);
};

// The top-level shapes of the design `json`, in file order. Throws
// DesignFileError at the first fault: text that is not JSON, an unknown key,
// a value of the wrong type or form, a number that is not finite or out of
// range, an id outside the rule above. Nothing is returned half read.
std::vector<PrintShape> readDesign(const QByteArray& json);

// readDesign on the content of the regular file at `path`, then checkDesign
// (DesignChecks.h: ids, coordinates, images, relative "file:" references
// taken from the design's folder); throws DesignFileError (place "file")
// when it names no regular file (a device or pipe is not opened) or cannot
// be read, and as those two do.
std::vector<PrintShape> readDesignFile(const QString& path);

} // namespace host
