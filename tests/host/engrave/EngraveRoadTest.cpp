// The blocks of the engrave road together: a small bed assembled into a
// device job, sent by the real driver to the local receiver, and the data
// file it kept read back. The burned dots must be the raster chunk's dots and
// hp2xx must draw the cut where the outline is drawn on the bed.
#include "BedJobAssembly.h"
#include "BurnedDotsImage.h"
#include "DataFileSections.h"
#include "LocalLpdReceiver.h"
#include "RasterReadback.h"
#include "VectorReadback.h"

#include "KorrinVexaDriver.h"
#include "PictureChecks.h"
#include "TestScene.h"

#include "items/LayoutItem.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace host;
using Lumbra::Job::RasterChunk;

namespace {

// Places a picture and a triangular outline on a test bed, assembles them into one raster and one
// vector chunk and sends the job over the loopback to a receiver in the same process. The kept
// data file is then used twice: its raster sections are compared dot by dot with the chunk that
// was sent, and its vector sections are drawn and their ink box is compared with the outline
// mapped onto the bed. Assembly, bed size and outline share this resolution, so positions can be
// compared in dots.
constexpr float kDpi = 300.0f;

// Cells 4 pixels wide and 6 high, black at the origin: at (4, 0) the sum is 1 + 0, so white; at
// (4, 6) it is 1 + 1, so black again.
QImage stripes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x / 4 + y / 6) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    return image;
}

std::string readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

} // namespace

TEST(EngraveRoad, WhatTheReceiverKeptReadsBackAsTheBedWasAssembled)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    testsupport::TestScene scene;
    PrintShape photo;
    photo.outlines = {{{0, 0}, {30, 0}, {30, 20}, {0, 20}, {0, 0}}};
    photo.position = {40, 30};
    photo.rotation = 20.0f;
    photo.color = Qt::black;
    {
        QImage bitmap = stripes(60, 40);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        bitmap.save(&buffer, "PNG");
        photo.imageUri = "data:image/png;base64," + QString::fromLatin1(png.toBase64());
    }
    PrintShape outline;
    outline.outlines = {{{0, 0}, {50, 0}, {25, 40}, {0, 0}}};
    outline.position = {120, 80};
    outline.color = Qt::red;
    scene.scene.createItems(photo, false);
    const LayoutItem* cut = scene.scene.createItems(outline, false).front();
    const SettingsResolver resolver = [](PrintShape, int, PrintSettings settings, bool) {
        settings.power = 60;
        settings.speed = 40;
        return settings;
    };
    const AssembledJob assembled = assembleBedJob(*scene.scene.currentJob(), resolver, kDpi, {"Road", "42", "tester"});
    ASSERT_EQ(assembled.device.chunks.size(), 2u);
    // The first chunk must be the raster one; the cast gives null for another kind and the test
    // stops here.
    const auto* raster = dynamic_cast<const RasterChunk*>(assembled.device.job.chunks[0]);
    ASSERT_NE(raster, nullptr);

    LocalLpdReceiver receiver(folder.filePath("received"));
    {
        Lumbra::Drivers::KorrinVexaDriver driver({{"ip", "127.0.0.1"}, {"port", std::to_string(receiver.port())}});
        ASSERT_TRUE(driver.valid) << driver.errorMessage;
        driver.sendJob(assembled.device.job);
    }
    const std::vector<ReceivedJob> jobs = receiver.waitForJobs(1, std::chrono::seconds(5));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].number, "42");
    const std::string dataFile = readAll(jobs[0].dataFilePath);

    // 610 by 520 mm become 7205 by 6142 dots; both read-back pictures get this size, so their
    // coordinates agree.
    const QSize bedDots(int(std::lround(610 * kDpi / 25.4)), int(std::lround(520 * kDpi / 25.4)));
    QString error;
    const QImage dots = burnedDotsImage(decodeRasterSections(dataFile), bedDots, &error);
    ASSERT_EQ(error, QString());
    std::size_t mismatches = 0;
    std::size_t burned = 0;
    for (int y = 0; y < bedDots.height(); ++y) {
        for (int x = 0; x < bedDots.width(); ++x) {
            const int r = y - raster->y;
            const int k = x - raster->x;
            const bool inChunk = r >= 0 && r < raster->height && k >= 0 && k < raster->width;
            // Rows are packed eight dots to a byte, highest bit first: column 10 is in byte 1,
            // shifted right by 5. inChunk stands first so that no row or byte outside the chunk is
            // read.
            const bool set = inChunk && (raster->rows[std::size_t(r)][std::size_t(k / 8)] >> (7 - k % 8)) & 1;
            burned += set;
            mismatches += (dots.constScanLine(y)[x] == 0) != set;
        }
    }
    EXPECT_EQ(mismatches, 0u);
    // Two blank pictures would match as well, so a fair number of dots must have burned.
    EXPECT_GT(burned, 1000u);

    std::vector<std::string> vectors;
    for (const DataFileSection& section : splitDataFile(dataFile)) {
        if (section.kind == DataFileSection::Vector)
            vectors.push_back(hpglText(section));
    }
    const VectorDrawing drawing = drawVectorSections(vectors, bedDots);
    ASSERT_TRUE(drawing.ok()) << drawing.error.toStdString();
    const QImage& drawn = drawing.picture;
    const QRect ink = engravetest::inkBox(drawn);
    QRectF outlineDots;
    const QPainterPath path = cut->path();
    for (int k = 0; k < path.elementCount(); ++k) {
        const QPointF onBed = cut->mapToItem(cut->jobArea, QPointF(path.elementAt(k).x, path.elementAt(k).y));
        // QRectF's union skips a rectangle with neither width nor height, so each corner gets a
        // tiny size to make it count. 25.4 mm make 300 dots.
        outlineDots |= QRectF(onBed * kDpi / 25.4, QSizeF(0.001, 0.001));
    }
    // hp2xx's margin and its 0.1 mm lines (4 pixels) leave a few pixels.
    EXPECT_NEAR(ink.left(), outlineDots.left(), 6);
    EXPECT_NEAR(ink.right(), outlineDots.right(), 8);
    EXPECT_NEAR(ink.top(), outlineDots.top(), 8);
    EXPECT_NEAR(ink.bottom(), outlineDots.bottom(), 8);
}
