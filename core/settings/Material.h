// One material of a material list: the colours the raster preview paints
// untouched and fully engraved material in.
#pragma once

#include <QColor>

struct Material {
    QColor baseColor;
    QColor engraveColor;
};
