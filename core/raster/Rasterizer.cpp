// The rasterizer: chunk extent on the bed, per-dot sampling, dithering and
// packing.
#include "raster/Rasterizer.h"

#include "device/DeviceUnits.h"
#include "geometry/PolygonSimplification.h"
#include "raster/BitPacking.h"
#include "raster/DitherRandom.h"
#include "raster/Dithering.h"
#include "raster/RasterRows.h"
#include "raster/RowSampler.h"
#include "tasks/ParallelExceptions.h"

#include <QDebug>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

using Lumbra::Job::RasterChunk;

namespace {

// One axis of the chunk in whole dots, before the casts to int32.
struct DotRange {
    // Whole numbers kept as doubles, so an enormous or infinite extent can still be compared with
    // the limits in sizeProblem and positionProblem; cast to int32 first, it would be undefined
    // behaviour.
    double first = 0.0;
    double count = 0.0;
};

// The item's extent [startMm, startMm + sizeMm] on one axis, clipped to the
// bed's [bedStartMm, bedEndMm].
DotRange clippedRange(double startMm, double sizeMm, double bedStartMm, double bedEndMm, double dotsPerMm)
{
    const double first = std::round(startMm * dotsPerMm);
    // The size is rounded by itself, not as the difference of two rounded edges, so an item keeps
    // its dot count wherever it stands: at 10 dots/mm a size of 1.04 mm gives 10 dots, while edges
    // at 0.24 and 1.28 mm would round to 2 and 13 and give 11.
    const double count = std::round(sizeMm * dotsPerMm);
    const double bedFirst = std::round(bedStartMm * dotsPerMm);
    const double bedEnd = std::round(bedEndMm * dotsPerMm);
    const double from = std::clamp(first, bedFirst, std::max(bedFirst, bedEnd));
    // The lower bound `from` keeps the count from going negative: an item past the bed's end gets
    // from = to = bedEnd and 0 dots. At 10 dots/mm on a bed of 0 to 50 mm, an item starting at -1
    // mm and 10 mm long has first -10 and count 100, and is clipped to first 0 and count 90.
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

// Rows go to the threads this many at a time, each taking the next ones as
// it is free (a thread held up elsewhere holds up no one), except for
// random dithering, whose pattern follows the threads' rows: there they are
// dealt out in turn, so the pattern is the same on every run with the same
// threads.
constexpr int kRowsAtATime = 8;

// Whether a chunk of this many dots is worth the OpenMP threads.
bool worthThreads(const RasterChunk& chunk)
{
    return std::int64_t(chunk.width) * chunk.height >= (std::int64_t(1) << 16);
}

// What one thread needs for its rows.
struct RowWork {
    RowSampler::Work sampled;
    std::vector<std::uint8_t> levels;
    std::vector<std::uint8_t> levelsHigh;
    std::vector<int> draws;
};

// Dithers the bounded row to its final form: where the bounds' levels
// differ, the dot's exact value decides. One bit a dot with threshold or
// ordered dithering compares with the least burned values while packing.
RasterRow finishedRow(const RowSampler& sampler, const PixelDither& dither, bool oneBit, std::size_t r,
                      RowWork& work)
{
    RowSampler::Work& sampled = work.sampled;
    const std::size_t width = sampled.low.size();
    if (oneBit && !dither.drawsRandoms()) {
        const std::array<std::uint8_t, 8>& least = dither.leastBurned(r);
        RasterRow packed((width + 7) / 8, 0);
        work.levelsHigh.resize(packed.size());
        packAtLeast(sampled.low.data(), width, least, packed.data());
        packAtLeast(sampled.high.data(), width, least, work.levelsHigh.data());
        for (std::size_t byte = 0; byte < packed.size(); ++byte) {
            // Eight bytes at a time where the row has them: most agree.
            if (byte % 8 == 0 && byte + 8 <= packed.size()
                && std::memcmp(packed.data() + byte, work.levelsHigh.data() + byte, 8) == 0) {
                byte += 7;
                continue;
            }
            for (unsigned open = unsigned(packed[byte] ^ work.levelsHigh[byte]); open != 0; open &= open - 1) {
                const int bit = __builtin_ctz(open);
                const std::size_t k = byte * 8 + std::size_t(7 - bit);
                if (sampler.exactValue(sampled, int(k)) >= least[k % 8])
                    packed[byte] = std::uint8_t(packed[byte] | (1u << bit));
            }
        }
        return packed;
    }
    work.draws.resize(width);
    if (dither.drawsRandoms()) {
        DitherRandom& random = DitherRandom::forThisThread();
        for (int& draw : work.draws)
            draw = random.next();
    }
    work.levels.resize(width);
    for (std::size_t k = 0; k < width; ++k) {
        const std::uint8_t low = dither.level(r, k, sampled.low[k], work.draws[k]);
        const bool settled = low == dither.level(r, k, sampled.high[k], work.draws[k]);
        work.levels[k] = settled ? low : dither.level(r, k, sampler.exactValue(sampled, int(k)), work.draws[k]);
    }
    if (!oneBit)
        return work.levels;
    RasterRow packed((width + 7) / 8, 0);
    packAtLeast(work.levels.data(), width, {1, 1, 1, 1, 1, 1, 1, 1}, packed.data());
    return packed;
}

// The exact values of the row, for error diffusion.
RasterRow exactRow(const RowSampler& sampler, RowWork& work)
{
    const RowSampler::Work& sampled = work.sampled;
    RasterRow values(sampled.low.size());
    for (std::size_t k = 0; k < values.size(); ++k)
        values[k] = sampled.low[k] == sampled.high[k] ? sampled.low[k] : sampler.exactValue(sampled, int(k));
    return values;
}

// Every thread takes rows (kRowsAtATime) and makes each one whole: scanned,
// bounded, dithered, resolved and packed (error diffusion only bounds and
// resolves them here, then runs over all rows on the calling thread). What
// a thread throws (memory running out) stops every thread at its next row
// and is thrown again once the region is over.
RasterRows makeRows(const RasterSnapshot& snapshot, float gamma, double dotsPerMm, const RasterChunk& chunk)
{
    const std::vector<Triangle> triangles = buildSnapshotTriangles(snapshot);
    const QRect dots(chunk.x, chunk.y, chunk.width, chunk.height);
    const RowSampler sampler(snapshot, triangles, gamma, dotsPerMm, dots);
    const int ditheringMode = snapshot.settings.ditheringMode;
    const bool oneBit = chunk.mode == RasterChunk::OneBitPerPixel;
    const bool eachPixel = PixelDither::levelsEachPixel(ditheringMode);
    const PixelDither dither(eachPixel ? ditheringMode : PrintSettings::Threshold, oneBit ? 1 : 100);
    RasterRows rows(std::size_t(chunk.height));
    ParallelExceptions exceptions;
#pragma omp parallel if (worthThreads(chunk))
    {
        RowWork work;
        const auto makeRow = [&](int r) {
            if (exceptions.failed())
                return;
            exceptions.guard([&] {
                sampler.boundRow(chunk.y + r, chunk.x, chunk.width, work.sampled);
                rows[std::size_t(r)] =
                    eachPixel ? finishedRow(sampler, dither, oneBit, std::size_t(r), work) : exactRow(sampler, work);
            });
        };
        if (dither.drawsRandoms()) {
#pragma omp for schedule(static, kRowsAtATime)
            for (int r = 0; r < chunk.height; ++r)
                makeRow(r);
        } else {
#pragma omp for schedule(dynamic, kRowsAtATime)
            for (int r = 0; r < chunk.height; ++r)
                makeRow(r);
        }
    }
    exceptions.rethrowFirst();
    if (eachPixel)
        return rows;
    ditherRows(rows, ditheringMode, oneBit ? 1 : 100);
    if (oneBit)
        packRows(rows);
    return rows;
}

// Makes the chunk's rows. When memory runs out on the way the chunk is left
// without rows, its extent 0, and the reason reported.
void fillRows(RasterChunk& chunk, const RasterSnapshot& snapshot, float gamma, double dotsPerMm, QString* error)
{
    try {
        chunk.rows = makeRows(snapshot, gamma, dotsPerMm, chunk);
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
