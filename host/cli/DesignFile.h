// Design files: the items to place, as JSON that mirrors the item record,
// and the laser profiles their properties are mapped to.
//
//   {"shapes": [SHAPE, ...], "profiles": [PROFILE, ...], "mappings": [MAPPING, ...]}
//
// "shapes" is required, "profiles" and "mappings" may be left out.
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
// PROFILE is {"name": "cut", "settings": SETTINGS}: a name (not empty, no
// two profiles of a design alike) and laser settings as a shape's
// "settings" hold them (keys left out, or all of "settings", take the
// defaults).
// MAPPING is {"color": "#rrggbb", "profile": "cut"}, {"penWidth": 0.1,
// "profile": ...} or {"id": 12, "profile": ...}: exactly one property (a
// stroke colour, a pen width of 0 or more, an item id as "id" takes it) and
// the name of a profile of the design. Mappings apply in file order, the
// last one that matches an item deciding (SettingsHub::resolveItemSettings).
// Numbers must be finite (and within single precision for "rotation" and
// "penWidth").
#pragma once

#include "records/PrintShape.h"
#include "settings/LaserProfile.h"
#include "settings/PrintProperty.h"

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

// One mapping of a design: the property it maps (a colour, width or id
// property with one use, as a job registers it) and its profile's name.
struct DesignMapping {
    PrintProperty property;
    QString profile;
};

struct Design {
    std::vector<PrintShape> shapes;     // the top-level shapes, in file order
    std::vector<LaserProfile> profiles; // in file order
    std::vector<DesignMapping> mappings; // in file order
};

// The design `json`. Throws DesignFileError at the first fault: text that is
// not JSON, an unknown key, a value of the wrong type or form, a number that
// is not finite or out of range, an id outside the rule above, a profile
// without a name or with the name of another, a mapping without exactly one
// property or naming no profile of the design ("mappings[2].profile:
// "engrave" is not the name of a profile of the design"). Nothing is
// returned half read.
Design readDesign(const QByteArray& json);

// readDesign on the content of the regular file at `path`, then checkDesign
// on its shapes (DesignChecks.h: ids, coordinates, images, relative "file:"
// references taken from the design's folder); throws DesignFileError (place "file")
// when it names no regular file (a device or pipe is not opened) or cannot
// be read, and as those two do.
Design readDesignFile(const QString& path);

} // namespace host
