// A data file the local receiver kept, read back the way the engraver would
// take it: its raster rows decoded into a picture of the burned dots and its
// vector sections drawn by hp2xx, both over the whole bed.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace host {

struct JobReadback {
    QImage burnedDots; // burnedDotsImage of every raster section, one pixel a dot, `bedDots` large
    QImage vectors;    // drawVectorSections of every vector section, one pixel a dot
    QString error;     // empty when both pictures were made; else one line, and neither is set
};

// Reads the data file at `dataFilePath` (splitDataFile, decodeRasterSections,
// hpglText) and draws both pictures on a bed of `bedDots`. The error starts
// with the path and says what failed: the file cannot be read, the byte
// where the data file stops making sense (DataFileError), a row beyond the
// bed or a picture too large (burnedDotsImage), or hp2xx
// (drawVectorSections).
JobReadback readBackDataFile(const QString& dataFilePath, QSize bedDots);

} // namespace host
