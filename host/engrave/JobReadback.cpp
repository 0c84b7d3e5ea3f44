// Reading a kept data file back into its two pictures.
#include "JobReadback.h"

#include "BurnedDotsImage.h"
#include "DataFileSections.h"
#include "RasterReadback.h"
#include "VectorReadback.h"

#include <QFile>

#include <string>
#include <vector>

namespace host {
namespace {

// Turns a data file into a picture of its raster dots and one of its cuts, stopping at the first
// step that fails. The raster picture comes first, and the vector sections are drawn once it has
// succeeded. Each failure returns a fresh record from failed, so a picture already made is not
// handed out beside an error.
JobReadback failed(const QString& error)
{
    JobReadback readback;
    readback.error = error;
    return readback;
}

} // namespace

JobReadback readBackDataFile(const QString& dataFilePath, QSize bedDots)
{
    QFile file(dataFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("cannot read %1: %2").arg(dataFilePath, file.errorString()));
    const QByteArray read = file.readAll();
    const std::string bytes(read.constData(), std::size_t(read.size()));
    JobReadback readback;
    std::vector<std::string> hpgl;
    try {
        for (const DataFileSection& section : splitDataFile(bytes)) {
            // Only the vector text is collected here; decodeRasterSections takes the whole file's
            // bytes itself.
            if (section.kind == DataFileSection::Vector)
                hpgl.push_back(hpglText(section));
        }
        QString problem;
        readback.burnedDots = burnedDotsImage(decodeRasterSections(bytes), bedDots, &problem);
        if (!problem.isEmpty())
            return failed(QStringLiteral("%1: its raster rows cannot be drawn: %2").arg(dataFilePath, problem));
    } catch (const DataFileError& error) {
        return failed(QStringLiteral("%1: %2").arg(dataFilePath, QString::fromStdString(error.what())));
    }
    // Text sections are drawn together, in file order, on the same bed size as the dots.
    VectorDrawing drawing = drawVectorSections(hpgl, bedDots);
    if (!drawing.ok())
        return failed(QStringLiteral("%1: %2").arg(dataFilePath, drawing.error));
    readback.vectors = std::move(drawing.picture);
    return readback;
}

} // namespace host
