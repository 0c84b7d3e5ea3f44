// The vector sections of a data file drawn by hp2xx, an HP-GL reader that is
// not ours, so the picture shows how another program reads what was sent.
#pragma once

#include <QSize>
#include <QString>

#include <string>
#include <vector>

namespace host {

// The outcome of a drawing: an empty error on success, else one line such as
// "hp2xx is not installed (Debian package hp2xx); the vector sections were
// not drawn" or "hp2xx failed (exit code 2): <its first line of errors>".
struct VectorDrawing {
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Draws the HP-GL texts (hpglText of each vector section, in order) into the
// PNG file `pngPath`, one pixel per `dotsPerPixel` dots: the coordinate range
// is fixed to the bed, (0, 0) to `bedDots`, and the picture is turned so that
// y grows downward as on the bed (HP-GL's y grows upward). hp2xx adds a
// margin of a few pixels and draws lines 0.1 mm wide.
//
// hp2xx runs from PATH without a shell, with a fixed argument list, its input
// in a temporary file and at most `timeoutMs` to finish. Nothing is written
// at `pngPath` unless the whole drawing succeeded. Texts without any command
// are still drawn (an empty bed). `bedDots` must not be empty and
// `dotsPerPixel` must be 1 or more.
VectorDrawing drawVectorSections(const std::vector<std::string>& hpglTexts, QSize bedDots, const QString& pngPath,
                                 int dotsPerPixel = 1, int timeoutMs = 120000);

} // namespace host
