// The vector sections of a data file drawn by hp2xx, an HP-GL reader that is
// not ours, so the picture shows how another program reads what was sent.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <string>
#include <vector>

namespace host {

// The outcome of a drawing: the picture and an empty error on success, else
// a null picture and one line such as "hp2xx is not installed (Debian
// package hp2xx); the vector sections were not drawn" or "hp2xx failed
// (exit code 2): <its first line of errors>".
struct VectorDrawing {
    QImage picture;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Draws the HP-GL texts (hpglText of each vector section, in order) as hp2xx
// reads them, one pixel per `dotsPerPixel` dots: the coordinate range is
// fixed to the bed, (0, 0) to `bedDots`, and the picture is turned so that
// y grows downward as on the bed (HP-GL's y grows upward). hp2xx adds a
// margin of a few pixels and draws lines 0.1 mm wide; at one pixel a dot, dot
// (x, y) is the centre of pixel (x + 3, y + 3) and lines are 7 pixels wide.
//
// hp2xx runs from PATH without a shell, with a fixed argument list, its input
// and output in a temporary folder that is removed afterwards, and at most
// `timeoutMs` to finish. Texts without any command are still drawn (an empty
// bed). `bedDots` must not be empty and `dotsPerPixel` must be 1 or more.
VectorDrawing drawVectorSections(const std::vector<std::string>& hpglTexts, QSize bedDots, int dotsPerPixel = 1,
                                 int timeoutMs = 120000);

} // namespace host
