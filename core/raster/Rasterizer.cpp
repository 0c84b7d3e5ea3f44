// The rasterizer: chunk extent on the bed, per-dot sampling, dithering and
// packing.
#include "raster/Rasterizer.h"

#include "device/DeviceUnits.h"
#include "geometry/PolygonSimplification.h"
#include "raster/BitPacking.h"
#include "raster/Dithering.h"
#include "tasks/ParallelExceptions.h"
#include "raster/RasterRows.h"
#include "raster/TextureSampler.h"
#include "raster/TriangleRowScan.h"

#include <omp.h>

#include <QDebug>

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

QString sizeProblem(const DotRange& across, const DotRange& down, std::int64_t maxDots)
{
    const bool finite = std::isfinite(across.first) && std::isfinite(across.count) && std::isfinite(down.first)
        && std::isfinite(down.count);
    if (finite && across.count <= double(kMaxRasterChunkSideDots) && down.count <= double(kMaxRasterChunkSideDots)
        && across.count * down.count <= double(maxDots))
        return QString();
    return QStringLiteral("The raster of %1 x %2 dots is larger than the limit of %3 dots (%4 on a side); "
                          "lower the resolution or the item's size")
        .arg(across.count, 0, 'f', 0)
        .arg(down.count, 0, 'f', 0)
        .arg(maxDots)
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

QString resolutionProblem(float dpi)
{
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
    DotSampler(const RasterSnapshot& snapshot, float gamma)
        : hasBitmap(!snapshot.bitmap.isNull())
        , invert(snapshot.settings.invertColors)
        , texture(snapshot.bitmap, snapshot.settings.textureFilter, gamma)
    {
        const QImage alpha = alphaImage(snapshot.bitmap);
        if (!alpha.isNull())
            alphaTexture.emplace(alpha, snapshot.settings.textureFilter, 1.0f);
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
RasterRows sampleRows(const RasterSnapshot& snapshot, float gamma, double dotsPerMm, const RasterChunk& chunk)
{
    const TriangleRowScan scan(buildSnapshotTriangles(snapshot), dotsPerMm);
    const DotSampler sampler(snapshot, gamma);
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
void fillRows(RasterChunk& chunk, const RasterSnapshot& snapshot, float gamma, double dotsPerMm, QString* error)
{
    const bool levels = chunk.mode == RasterChunk::LevelPerPixel;
    try {
        RasterRows rows = sampleRows(snapshot, gamma, dotsPerMm, chunk);
        ditherRows(rows, snapshot.settings.ditheringMode, levels ? 100 : 1);
        if (!levels)
            packRows(rows);
        chunk.rows = std::move(rows);
    } catch (const std::bad_alloc&) {
        report(QStringLiteral("There was not enough memory to rasterize the item %1 at %2 x %3 dots")
                   .arg(snapshot.itemId)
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

std::vector<Triangle> buildSnapshotTriangles(const RasterSnapshot& snapshot)
{
    std::vector<Triangle> triangles;
    const auto textureAt = [&](QPointF p) {
        if (!snapshot.hasPixmapChild)
            return QPointF(0.0, 0.0);
        const QPointF q = snapshot.jobToPixmap.map(p);
        return QPointF(q.x() / snapshot.pixmapSize.width(), q.y() / snapshot.pixmapSize.height());
    };
    int subpath = 0;
    for (const QPolygonF& polygon : snapshot.outlineMm) {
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

std::vector<Triangle> buildItemTriangles(const LayoutItem* item)
{
    return buildSnapshotTriangles(takeRasterSnapshot(item));
}

std::unique_ptr<RasterChunk> rasterizeItem(LayoutItem* item, float dpi, float gamma, QString* error)
{
    return rasterizeSnapshot(takeRasterSnapshot(item), dpi, gamma, error);
}

std::unique_ptr<RasterChunk> rasterizeSnapshot(const RasterSnapshot& snapshot, float dpi, float gamma, QString* error,
                                               std::int64_t maxDots)
{
    auto chunk = std::make_unique<RasterChunk>();
    const bool levels = snapshot.settings.rasterizationMode != PrintSettings::OneBitPerPixel;
    chunk->mode = levels ? RasterChunk::LevelPerPixel : RasterChunk::OneBitPerPixel;
    if (error)
        error->clear();
    const QString problem = snapshot.problem.isEmpty() ? resolutionProblem(dpi) : snapshot.problem;
    if (!problem.isEmpty()) {
        report(problem, error);
        return chunk;
    }
    chunk->dpi = std::int32_t(dpi);
    const double dotsPerMm = double(dpi) / Lumbra::Job::kMillimetresPerInch;
    const QRectF& rect = snapshot.boundsMm;
    const QRectF& bed = snapshot.bedMm;
    const DotRange across = clippedRange(rect.left(), rect.width(), bed.left(), bed.right(), dotsPerMm);
    const DotRange down = clippedRange(rect.top(), rect.height(), bed.top(), bed.bottom(), dotsPerMm);
    QString tooLarge = sizeProblem(across, down, maxDots);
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
    fillRows(*chunk, snapshot, gamma, dotsPerMm, error);
    return chunk;
}
