// Bounds and exact values of a raster row's dots.
#include "raster/RowSampler.h"

#include "raster/InterpolatedPositions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The gap between 1.0 and the next double, 2^-52 or about 2.2e-16, which is twice the largest
// relative error of one correctly rounded operation.
constexpr double kUlp = std::numeric_limits<double>::epsilon();
// The roundings between the placement and a position, as a number of ulps
// of the largest term: the triangles' corners mapped and divided by the
// pixmap's size, their interpolation, a line's start and its steps.
constexpr double kPositionUlps = 32.0;

// The bitmap's alpha channel sampled, when it has one.
std::optional<TextureSampler> alphaSampler(const TextureSampler& colour, const QImage& bitmap)
{
    if (bitmap.isNull() || !bitmap.hasAlphaChannel())
        return std::nullopt;
    // Built from the colour sampler's own texels, so both have the same pixel grid and one set of
    // pixel positions serves both. The gamma of 1.0 keeps the item's brightness curve out of the
    // alpha.
    return TextureSampler(colour.texels(), colour.filterMode(), 1.0f, TextureSampler::Alpha);
}

// The largest |perX x + perY y| + |offset| over the rectangle.
double largestTerms(double perX, double perY, double offset, const QRectF& rectMm)
{
    // A linear term is largest in size at an edge, so the far edge on each axis is enough. The sum
    // may exceed what any point reaches, which only widens the bounds: perX 2, perY -1 and offset
    // 5 over 0..10 by 0..4 give 20 + 4 + 5 = 29.
    const double x = std::max(std::abs(rectMm.left()), std::abs(rectMm.right()));
    const double y = std::max(std::abs(rectMm.top()), std::abs(rectMm.bottom()));
    return std::abs(perX) * x + std::abs(perY) * y + std::abs(offset);
}

void fill(std::uint8_t* low, std::uint8_t* high, int count, std::uint8_t lowValue, std::uint8_t highValue)
{
    std::fill_n(low, count, lowValue);
    std::fill_n(high, count, highValue);
}

} // namespace

// The initializers run in the header's declaration order, and alphaTexture reads texture, so
// texture has to stay declared before it. Each early return leaves linesUsable false and the
// bounds objects null; exactValue needs neither and still works.
RowSampler::RowSampler(const RasterSnapshot& snapshot, const std::vector<Triangle>& triangles, float gamma,
                       double dotsPerMm, const QRect& dots)
    : dotsPerMm(dotsPerMm)
    , firstColumn(dots.x())
    , scan(triangles, dotsPerMm)
    , hasBitmap(!snapshot.bitmap.isNull())
    , invert(snapshot.settings.invertColors)
    , texture(snapshot.bitmap, snapshot.settings.textureFilter, gamma)
    , alphaTexture(alphaSampler(texture, snapshot.bitmap))
    , trusted(triangles.size(), false)
{
    if (!hasBitmap || !snapshot.hasPixmapChild || !snapshot.jobToPixmap.isAffine())
        return;
    const QRectF dotsMm(dots.x() / dotsPerMm, dots.y() / dotsPerMm, dots.width() / dotsPerMm,
                        dots.height() / dotsPerMm);
    const QTransform& m = snapshot.jobToPixmap;
    // Counts size - 1 steps, so that the fraction 1 lands on the last pixel: 101 pixels across a
    // pixmap 50 wide give 2 pixels per unit.
    const double toX = (texture.texels().width() - 1) / snapshot.pixmapSize.width();
    const double toY = (texture.texels().height() - 1) / snapshot.pixmapSize.height();
    across = PixelAxis{toX * m.m11(), toX * m.m21(), toX * m.dx()};
    down = PixelAxis{toY * m.m12(), toY * m.m22(), toY * m.dy()};
    const double terms = std::max(largestTerms(across.perX, across.perY, across.offset, dotsMm),
                                  largestTerms(down.perX, down.perY, down.offset, dotsMm));
    if (!std::isfinite(terms) || !TextureLevelBounds::linesFit(terms + 2.0))
        return;
    linesUsable = true;
    // The same division that exactValue makes for a dot, so a sliver's bounds start from the
    // identical x. A negative width is cut to 0 before it could wrap to a huge size.
    columnMm.resize(std::size_t(std::max(dots.width(), 0)));
    for (std::size_t k = 0; k < columnMm.size(); ++k)
        columnMm[k] = double(dots.x() + int(k)) / dotsPerMm;
    // The allowed straying of a trusted triangle plus the rounding of the placement itself, which
    // grows with the terms: at 10000 pixels it adds only about 7e-11 to the 1e-6.
    const double positionError = kPositionErrorPixels + kPositionUlps * kUlp * terms;
    // Along a row only x changes, yet a rotated bitmap moves on both of its axes, hence a step for
    // each. With perX 2 and 10 dots per mm the step is 0.2 pixels a dot.
    const double stepX = across.perX / dotsPerMm;
    const double stepY = down.perX / dotsPerMm;
    textureBounds = std::make_unique<TextureLevelBounds>(texture, stepX, stepY, positionError);
    if (alphaTexture)
        alphaBounds = std::make_unique<TextureLevelBounds>(*alphaTexture, stepX, stepY, positionError);
    // A triangle interpolates the placement from its corners with weights
    // that are off by at most weightError, each along an edge from the
    // first corner of at most longerEdge millimetres.
    const double pixelsPerMm = std::max(std::abs(across.perX) + std::abs(across.perY),
                                        std::abs(down.perX) + std::abs(down.perY));
    for (int t = 0; t < scan.triangleCount(); ++t) {
        const TriangleFrame& frame = scan.frame(t);
        // Two weights can each be off, hence the factor 2. At 2 pixels per mm and a 100 mm edge, a
        // weight error of 1e-12 strays 4e-10 pixels and is trusted; 1e-8 strays 4e-6 and is not. A
        // NaN fails the comparison and leaves the triangle untrusted.
        const double straying = 2.0 * frame.weightError() * frame.longerEdgeMm() * pixelsPerMm;
        trusted[std::size_t(t)] = straying <= kPositionErrorPixels;
    }
}

TexelLine RowSampler::lineAt(int rowDot, int firstDot) const
{
    // Computed afresh from the dot numbers for each run, so no error builds up from one run to the
    // next.
    const double xMm = double(firstDot) / dotsPerMm;
    const double yMm = double(rowDot) / dotsPerMm;
    return TexelLine{across.at(xMm, yMm), down.at(xMm, yMm), across.perX / dotsPerMm, down.perX / dotsPerMm};
}

void RowSampler::boundRow(int rowDot, int firstDot, int count, Work& work) const
{
    work.rowDot = rowDot;
    work.firstDot = firstDot;
    scan.scanRow(work.cursor, rowDot, firstDot, count, work.runs);
    const std::size_t size = std::size_t(std::max(count, 0));
    work.low.resize(size);
    work.high.resize(size);
    // The dots outside are 0; the runs' own dots get their bounds below.
    const auto zero = [&](int from, int to) {
        fill(work.low.data() + (from - firstDot), work.high.data() + (from - firstDot), to - from, 0, 0);
    };
    // Run ends are inclusive. For dots 10..19 with one run 13..15, this zeroes 10..12, then
    // 16..19; touching runs give an empty gap, which writes nothing.
    int outside = firstDot;
    for (const DotRun& run : work.runs.inside) {
        zero(outside, run.first);
        outside = run.last + 1;
    }
    zero(outside, firstDot + count);
    const auto untrusted = [this](const HeldRun& run) { return !trusted[std::size_t(run.triangle)]; };
    const std::vector<HeldRun>& holders = work.runs.holders;
    // Without usable lines every triangle still counts as untrusted and textureBounds is null, so
    // the holder walk below must not be reached; boundRun handles that case.
    if (!linesUsable || std::none_of(holders.begin(), holders.end(), untrusted)) {
        for (const DotRun& run : work.runs.inside)
            boundRun(run, work);
        return;
    }
    // Each inside run lies within the holders' runs: along the line where
    // they are trusted, at their own positions where not.
    auto holder = holders.begin();
    for (const DotRun& run : work.runs.inside) {
        while (holder->last < run.first)
            ++holder;
        for (int first = run.first; first <= run.last;) {
            const bool lineOk = !untrusted(*holder);
            int last = std::min(holder->last, run.last);
            if (lineOk) {
                // Joins adjoining trusted holders into one line: for a run 0..9 held by trusted
                // 0..3 and 4..6 and a sliver 7..9, the first pass bounds 0..6 and the second 7..9.
                // There is no end test because holders cover every inside run, so another one
                // follows while last < run.last.
                for (auto next = holder + 1; last < run.last && next->first == last + 1 && !untrusted(*next); ++next)
                    last = std::min(next->last, run.last);
                boundAlongLine(DotRun{first, last}, work);
            } else {
                boundAtHolder(holder->triangle, DotRun{first, last}, work);
            }
            first = last + 1;
            // Steps over all the holders just joined. The end test is needed here, since the last
            // run may use up the last holder.
            while (holder != holders.end() && holder->last < first)
                ++holder;
        }
    }
}

void RowSampler::boundRun(const DotRun& run, Work& work) const
{
    const int count = run.last - run.first + 1;
    std::uint8_t* low = work.low.data() + (run.first - work.firstDot);
    std::uint8_t* high = work.high.data() + (run.first - work.firstDot);
    if (!hasBitmap) {
        const std::uint8_t value = invert ? 0 : 255;
        fill(low, high, count, value, value);
        return;
    }
    // The full range holds whatever inversion and alpha would make of the value, so neither is
    // applied.
    if (!linesUsable) {
        fill(low, high, count, 0, 255);
        return;
    }
    boundAlongLine(run, work);
}

void RowSampler::boundAlongLine(const DotRun& run, Work& work) const
{
    const int count = run.last - run.first + 1;
    std::uint8_t* low = work.low.data() + (run.first - work.firstDot);
    std::uint8_t* high = work.high.data() + (run.first - work.firstDot);
    const TexelLine line = lineAt(work.rowDot, run.first);
    textureBounds->bound(line, count, low, high, work.scratch);
    weightByAlpha(run, &line, work);
}

// Dots whose first holder is a sliver: the texture coordinates it
// interpolates itself, as the sampler's pixel positions.
void RowSampler::boundAtHolder(int triangle, const DotRun& run, Work& work) const
{
    const int count = run.last - run.first + 1;
    work.pixelX.resize(std::size_t(count));
    work.pixelY.resize(std::size_t(count));
    // Indexed from the constructor's first column: a dot outside the rectangle given there would
    // read beyond columnMm.
    interpolatedPositions(scan.frame(triangle).interpolationTerms(), columnMm.data() + (run.first - firstColumn),
                          double(work.rowDot) / dotsPerMm, count, texture.texels().width() - 1,
                          texture.texels().height() - 1, work.pixelX.data(), work.pixelY.data());
    std::uint8_t* low = work.low.data() + (run.first - work.firstDot);
    std::uint8_t* high = work.high.data() + (run.first - work.firstDot);
    textureBounds->boundAt(work.pixelX.data(), work.pixelY.data(), count, low, high, work.scratch);
    weightByAlpha(run, nullptr, work);
}

// Inverts and weights the run's bounds; the alpha is bounded along `line`,
// or at the positions in work.pixelX and pixelY without one.
void RowSampler::weightByAlpha(const DotRun& run, const TexelLine* line, Work& work) const
{
    const int count = run.last - run.first + 1;
    std::uint8_t* low = work.low.data() + (run.first - work.firstDot);
    std::uint8_t* high = work.high.data() + (run.first - work.firstDot);
    if (invert) {
        for (int k = 0; k < count; ++k) {
            // Inversion swaps the roles of the bounds: 100..120 becomes 135..155. The new low is
            // kept aside because high is overwritten first.
            const std::uint8_t least = std::uint8_t(255 - high[k]);
            high[k] = std::uint8_t(255 - low[k]);
            low[k] = least;
        }
    }
    if (!alphaBounds)
        return;
    work.alphaLow.resize(std::size_t(count));
    work.alphaHigh.resize(std::size_t(count));
    if (line)
        alphaBounds->bound(*line, count, work.alphaLow.data(), work.alphaHigh.data(), work.scratch);
    else
        alphaBounds->boundAt(work.pixelX.data(), work.pixelY.data(), count, work.alphaLow.data(),
                             work.alphaHigh.data(), work.scratch);
    // trunc(value x alpha / 255) rises with both.
    for (int k = 0; k < count; ++k) {
        // Written with the same arithmetic as exactValue, so bounds that agree give its very
        // result. A level of 100..120 under an alpha of 128..130 becomes 50..61.
        low[k] = std::uint8_t(int(low[k] * (work.alphaLow[std::size_t(k)] / 255.0)));
        high[k] = std::uint8_t(int(high[k] * (work.alphaHigh[std::size_t(k)] / 255.0)));
    }
}

// Relies on the row number and runs that boundRow left in `work`, so it must be called before that
// work bounds another row.
std::uint8_t RowSampler::exactValue(const Work& work, int k) const
{
    const int dot = work.firstDot + k;
    const std::vector<DotRun>& inside = work.runs.inside;
    const auto run = std::lower_bound(inside.begin(), inside.end(), dot,
                                      [](const DotRun& r, int d) { return r.last < d; });
    // The search finds the first run ending at or after the dot, which may begin beyond it: with
    // runs 3..5 and 9..12, dot 7 finds 9..12 and is outside.
    if (run == inside.end() || run->first > dot)
        return 0;
    QPointF uv(0.0, 0.0);
    const int holder = TriangleRowScan::firstHolder(work.runs, dot);
    // Called for the texture coordinate only; the scan has already settled that the dot is inside,
    // so the result is not used. Without a holder the coordinate stays (0, 0).
    if (holder >= 0)
        scan.frame(holder).contains(double(dot) / dotsPerMm, double(work.rowDot) / dotsPerMm, &uv);
    int value = hasBitmap ? texture.sample(uv.x(), uv.y()) : 255;
    // Inversion has to come before the alpha, as in weightByAlpha: level 55 with alpha 128 gives
    // 200, then 100, whereas weighting first would give 27, then 228.
    if (invert)
        value = 255 - value;
    if (alphaTexture)
        value = int(value * (alphaTexture->sample(uv.x(), uv.y()) / 255.0));
    return std::uint8_t(value);
}
