// The rasterizer: chunk extent on the bed, per-dot sampling, dithering and
// packing.
#include "raster/Rasterizer.h"

#include "device/DeviceUnits.h"
#include "geometry/PolygonSimplification.h"
#include "items/ItemBounds.h"
#include "items/LayoutItem.h"
#include "raster/BitPacking.h"
#include "raster/Dithering.h"
#include "tasks/ParallelExceptions.h"
#include "raster/RasterRows.h"
#include "raster/TextureSampler.h"
#include "raster/TriangleRowScan.h"

#include <omp.h>

#include <QDebug>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <new>
#include <optional>

using Lumbra::Job::RasterChunk;

namespace {


// One axis of the chunk in whole dots, before the casts to int32.
struct DotRange {
    double first = 0.0;
    double count = 0.0;
};

// The item's extent [startMm, startMm + sizeMm] on one axis, clipped to the
// bed's [bedStartMm, bedEndMm].
DotRange clippedRange(double startMm, double sizeMm, double bedStartMm, double bedEndMm, double dotsPerMm)
{
    const double first = std::round(startMm * dotsPerMm);
    const double count = std::round(sizeMm * dotsPerMm);
    const double bedFirst = std::round(bedStartMm * dotsPerMm);
    const double bedEnd = std::round(bedEndMm * dotsPerMm);
    const double from = std::clamp(first, bedFirst, std::max(bedFirst, bedEnd));
    const double to = std::clamp(first + count, from, std::max(from, bedEnd));
    return DotRange{from, to - from};
}

QString sizeProblem(const DotRange& across, const DotRange& down)
{
    const bool finite = std::isfinite(across.first) && std::isfinite(across.count) && std::isfinite(down.first)
        && std::isfinite(down.count);
    if (finite && across.count <= double(kMaxRasterChunkSideDots) && down.count <= double(kMaxRasterChunkSideDots)
        && across.count * down.count <= double(kMaxRasterChunkDots))
        return QString();
    return QStringLiteral("The raster of %1 x %2 dots is larger than the limit of %3 dots (%4 on a side); "
                          "lower the resolution or the item's size")
        .arg(across.count, 0, 'f', 0)
        .arg(down.count, 0, 'f', 0)
        .arg(kMaxRasterChunkDots)
        .arg(kMaxRasterChunkSideDots);
}

// Dot positions are int32: an edge beyond that cannot be given to a driver.
QString positionProblem(const DotRange& across, const DotRange& down)
{
    constexpr double kLastDot = double(std::numeric_limits<std::int32_t>::max());
    if (across.first + across.count <= kLastDot && down.first + down.count <= kLastDot)
        return QString();
    return QStringLiteral("The raster at dot %1, %2 lies beyond the largest dot position %3; lower the resolution")
        .arg(across.first, 0, 'f', 0)
        .arg(down.first, 0, 'f', 0)
        .arg(kLastDot, 0, 'f', 0);
}

QString itemProblem(const LayoutItem* item, float dpi)
{
    if (!item)
        return QStringLiteral("There is no item to rasterize");
    if (!item->jobArea)
        return QStringLiteral("The item %1 is in no job, so it has no bed to be rasterized on").arg(item->id);
    if (!item->pixmapItem)
        return QStringLiteral("The item %1 has no bitmap child to place its image").arg(item->id);
    if (!(dpi > 0.0f))
        return QStringLiteral("The resolution %1 dpi is not a positive number of dots per inch").arg(double(dpi));
    if (!(double(dpi) < double(INT_MAX)))
        return QStringLiteral("The resolution %1 dpi is beyond the limit of %2 dpi").arg(double(dpi)).arg(INT_MAX);
    return QString();
}

void report(const QString& problem, QString* error)
{
    if (error)
        *error = problem;
    else
        qWarning().noquote() << problem;
}

// The alpha channel as an 8-bit grey image, or a null image when the bitmap
// has none.
QImage alphaImage(const QImage& bitmap)
{
    if (bitmap.isNull() || !bitmap.hasAlphaChannel())
        return QImage();
    const QImage argb = bitmap.convertToFormat(QImage::Format_ARGB32);
    QImage alpha(argb.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* out = alpha.scanLine(y);
        for (int x = 0; x < argb.width(); ++x)
            out[x] = uchar(qAlpha(in[x]));
    }
    return alpha;
}

// What one dot of the outline is worth before dithering.
class DotSampler {
public:
    DotSampler(const LayoutItem& item, float gamma)
        : hasBitmap(!item.loadedImage.isNull())
        , invert(item.settings.invertColors)
        , texture(item.loadedImage, item.settings.textureFilter, gamma)
    {
        const QImage alpha = alphaImage(item.loadedImage);
        if (!alpha.isNull())
            alphaTexture.emplace(alpha, item.settings.textureFilter, 1.0f);
    }

    std::uint8_t value(bool inside, QPointF uv) const
    {
        if (!inside)
            return 0;
        int value = hasBitmap ? texture.sample(uv.x(), uv.y()) : 255;
        if (invert)
            value = 255 - value;
        if (alphaTexture)
            value = int(value * (alphaTexture->sample(uv.x(), uv.y()) / 255.0));
        return std::uint8_t(value);
    }

private:
    bool hasBitmap;
    bool invert;
    TextureSampler texture;
    std::optional<TextureSampler> alphaTexture;
};

// The dots of one row that thread `thread` of `threads` computes: the
// contiguous block that a static schedule would give it.
std::pair<int, int> dotBlock(int width, int thread, int threads)
{
    const int base = width / threads;
    const int extra = width % threads;
    const int from = thread * base + std::min(thread, extra);
    return {from, from + base + (thread < extra ? 1 : 0)};
}

// Every thread walks the rows one after another over its own block of each
// row's dots, keeping its own place among the triangles, so the rows need no
// meeting of the threads between them. What a thread throws (memory running
// out) stops every thread at its next row and is thrown again once the
// region is over.
RasterRows sampleRows(const LayoutItem& item, float gamma, double dotsPerMm, const RasterChunk& chunk)
{
    const TriangleRowScan scan(buildItemTriangles(&item), dotsPerMm);
    const DotSampler sampler(item, gamma);
    RasterRows rows(std::size_t(chunk.height), RasterRow(std::size_t(chunk.width), 0));
    ParallelExceptions exceptions;
#pragma omp parallel if (chunk.width >= TriangleRowScan::kParallelDots)
    {
        exceptions.guard([&] {
            const auto [from, to] = dotBlock(chunk.width, omp_get_thread_num(), omp_get_num_threads());
            TriangleRowScan::Cursor cursor;
            RowCoverage coverage;
            for (int r = 0; r < chunk.height && !exceptions.failed(); ++r) {
                scan.scanRow(cursor, chunk.y + r, chunk.x + from, to - from, coverage);
                std::uint8_t* row = rows[std::size_t(r)].data() + from;
                for (int k = 0; k < to - from; ++k)
                    row[k] = sampler.value(coverage.inside[std::size_t(k)] != 0, coverage.uv[std::size_t(k)]);
            }
        });
    }
    exceptions.rethrowFirst();
    return rows;
}

// Samples, dithers and packs the chunk's rows. When memory runs out on the
// way the chunk is left without rows, its extent 0, and the reason reported.
void fillRows(RasterChunk& chunk, const LayoutItem& item, float gamma, double dotsPerMm, QString* error)
{
    const bool levels = chunk.mode == RasterChunk::LevelPerPixel;
    try {
        RasterRows rows = sampleRows(item, gamma, dotsPerMm, chunk);
        ditherRows(rows, item.settings.ditheringMode, levels ? 100 : 1);
        if (!levels)
            packRows(rows);
        chunk.rows = std::move(rows);
    } catch (const std::bad_alloc&) {
        report(QStringLiteral("There was not enough memory to rasterize the item %1 at %2 x %3 dots")
                   .arg(item.id)
                   .arg(chunk.width)
                   .arg(chunk.height),
               error);
        chunk.x = 0;
        chunk.y = 0;
        chunk.width = 0;
        chunk.height = 0;
        chunk.rows.clear();
    }
}

} // namespace

std::vector<Triangle> buildItemTriangles(const LayoutItem* item)
{
    std::vector<Triangle> triangles;
    if (!item || !item->jobArea)
        return triangles;
    const QGraphicsPixmapItem* pixmap = item->pixmapItem;
    const QSizeF textureSize = pixmap ? pixmap->boundingRect().size() : QSizeF();
    const auto textureAt = [&](QPointF p) {
        if (!pixmap)
            return QPointF(0.0, 0.0);
        const QPointF q = pixmap->mapFromItem(item->jobArea, p);
        return QPointF(q.x() / textureSize.width(), q.y() / textureSize.height());
    };
    const QPainterPath outline = item->mapToItem(item->jobArea, item->path());
    int subpath = 0;
    for (const QPolygonF& polygon : outline.toSubpathPolygons()) {
        const QPolygonF cleaned = cleanPolygon(polygon);
        if (cleaned.size() < 3)
            continue;
        const std::size_t first = triangles.size();
        triangulatePolygon(cleaned, triangles);
        for (std::size_t t = first; t < triangles.size(); ++t) {
            Triangle& triangle = triangles[t];
            triangle.subpath = subpath;
            triangle.uvA = textureAt(triangle.a);
            triangle.uvB = textureAt(triangle.b);
            triangle.uvC = textureAt(triangle.c);
        }
        ++subpath;
    }
    return triangles;
}

std::unique_ptr<RasterChunk> rasterizeItem(LayoutItem* item, float dpi, float gamma, QString* error)
{
    auto chunk = std::make_unique<RasterChunk>();
    const bool levels = item && item->settings.rasterizationMode != PrintSettings::OneBitPerPixel;
    chunk->mode = levels ? RasterChunk::LevelPerPixel : RasterChunk::OneBitPerPixel;
    if (error)
        error->clear();
    const QString problem = itemProblem(item, dpi);
    if (!problem.isEmpty()) {
        report(problem, error);
        return chunk;
    }
    chunk->dpi = std::int32_t(dpi);
    const double dotsPerMm = double(dpi) / Lumbra::Job::kMillimetresPerInch;
    const QRectF rect = itemSceneBoundingRect(item).translated(-item->jobArea->scenePos());
    const QRectF bed = item->jobArea->rect();
    const DotRange across = clippedRange(rect.left(), rect.width(), bed.left(), bed.right(), dotsPerMm);
    const DotRange down = clippedRange(rect.top(), rect.height(), bed.top(), bed.bottom(), dotsPerMm);
    QString tooLarge = sizeProblem(across, down);
    if (tooLarge.isEmpty())
        tooLarge = positionProblem(across, down);
    if (!tooLarge.isEmpty()) {
        report(tooLarge, error);
        return chunk;
    }
    chunk->x = std::int32_t(across.first);
    chunk->y = std::int32_t(down.first);
    chunk->width = std::int32_t(across.count);
    chunk->height = std::int32_t(down.count);
    fillRows(*chunk, *item, gamma, dotsPerMm, error);
    return chunk;
}
