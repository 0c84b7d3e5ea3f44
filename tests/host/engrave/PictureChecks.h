// Judging the read-back pictures: where their dark pixels lie.
#pragma once

#include <QImage>
#include <QRect>

namespace engravetest {

// The box round the pixels darker than middle grey; empty when there are none.
inline QRect inkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace engravetest
