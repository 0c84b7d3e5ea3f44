// Nearest and bilinear sampling of bitmaps with gamma.
#include "raster/TextureSampler.h"

#include "records/PrintSettings.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double unitComponent(double value)
{
    return value >= 0.0 ? std::min(value, 1.0) : 0.0; // NaN gives 0
}

// trunc(position) limited to 0..size-1; NaN gives 0.
int clampedIndex(double position, int size)
{
    // Written as a negated comparison so that NaN takes this branch too and never reaches the cast
    // to int.
    if (!(position >= 0.0))
        return 0;
    // The upper limit is tested in double because casting a position beyond the int range is
    // undefined.
    return position >= double(size - 1) ? size - 1 : int(position);
}

constexpr double kComponentMax = 65535.0;

std::vector<double> componentFractions()
{
    // One entry for each value of a quint16, so fraction can index without a range check.
    std::vector<double> table(65536);
    for (std::size_t c = 0; c < table.size(); ++c)
        table[c] = double(c) / kComponentMax;
    return table;
}

// component / 65535 for every component: a table lookup is exact and spares
// the divisions that would otherwise dominate bilinear sampling.
const std::vector<double> kFractions = componentFractions();

inline double fraction(quint16 component)
{
    return kFractions[component];
}

// QColor's qRound(fraction x 65535) for a fraction in 0..1.
quint16 component16(double fraction)
{
    // Adding a half before truncating rounds to the nearest unit: 0.5 gives 32767.5 + 0.5, so
    // 32768.
    return quint16(int(fraction * kComponentMax + 0.5));
}

quint16 lerpComponent(quint16 from, quint16 to, float t)
{
    return component16(unitComponent(fraction(from) + t * (fraction(to) - fraction(from))));
}

// trunc(curved x 255) limited to 0..255; rises with `curved`.
int scaledLevel(float curved)
{
    // Levels are truncated, not rounded: 0.5 scales to 127.5 and gives 127, and 0.999 scales to
    // 254.7 and gives 254.
    const float scaled = curved * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    // An infinite value, as pow gives for 0 with a negative gamma, ends here at 255 before any
    // cast.
    return scaled >= 255.0f ? 255 : int(scaled);
}

// pow is correct to within an ulp; this spares several.
constexpr double kPowSlack = 1e-15;

// The bitmap in the 32-bit form the sampler reads.
QImage samplerTexels(const QImage& image)
{
    if (image.isNull() || image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

QColor lerpColor(QColor from, QColor to, float t)
{
    const double red = from.redF() + t * (to.redF() - from.redF());
    const double green = from.greenF() + t * (to.greenF() - from.greenF());
    const double blue = from.blueF() + t * (to.blueF() - from.blueF());
    return QColor::fromRgbF(unitComponent(red), unitComponent(green), unitComponent(blue), 1.0);
}

TextureSampler::TextureSampler(const QImage& image, int filter, float gamma, Channel channel)
    : pixels(samplerTexels(image))
    , bits(pixels.constBits())
    , bytesPerLine(pixels.bytesPerLine())
    , filter(filter)
    , gamma(gamma)
    , channel(channel)
{
}

int TextureSampler::sample(double u, double v) const
{
    return brightness(colorAt(u, v));
}

TextureSampler::Color16 TextureSampler::lerp16(Color16 from, Color16 to, float t)
{
    return Color16{lerpComponent(from.red, to.red, t), lerpComponent(from.green, to.green, t),
                   lerpComponent(from.blue, to.blue, t)};
}

TextureSampler::Color16 TextureSampler::pixelAt(int x, int y) const
{
    // Rows are stepped in bytes and only then indexed as pixels. Nothing is checked here, so
    // callers must pass x and y already clamped to the image.
    const QRgb rgb = reinterpret_cast<const QRgb*>(bits + qsizetype(y) * bytesPerLine)[x];
    // QColor widens 8 bits to 16 by repeating them.
    if (channel == Alpha) {
        // 0x80 becomes 0x8080 and 255 becomes 65535, so the fraction stays exactly alpha / 255.
        // Three equal components make brightness return the alpha itself.
        const quint16 alpha = quint16(qAlpha(rgb) * 0x101);
        return Color16{alpha, alpha, alpha};
    }
    return Color16{quint16(qRed(rgb) * 0x101), quint16(qGreen(rgb) * 0x101), quint16(qBlue(rgb) * 0x101)};
}

TextureSampler::Color16 TextureSampler::nearestPixel(double pixelX, double pixelY) const
{
    // Position 2.5 reads pixel 3, while -0.3 reads pixel 0 and anything past the last pixel reads
    // the last.
    return pixelAt(clampedIndex(pixelX + 0.5, pixels.width()), clampedIndex(pixelY + 0.5, pixels.height()));
}

int TextureSampler::nearestLevelAt(double pixelX, double pixelY) const
{
    return brightness(nearestPixel(pixelX, pixelY));
}

TextureSampler::Color16 TextureSampler::colorAt(double u, double v) const
{
    // This test must come first: with a width of 0, clampedIndex could return -1, and there would
    // be no pixels to read.
    if (pixels.isNull() || (filter != PrintSettings::Nearest && filter != PrintSettings::Bilinear))
        return Color16{0, 0, 0};
    const int lastX = pixels.width() - 1;
    const int lastY = pixels.height() - 1;
    if (filter == PrintSettings::Nearest)
        return nearestPixel(lastX * u, lastY * v);
    // With width 4 and u = 0.5 the position is 1.5, so x0 is 1, x1 is 2 and fx is 0.5. On the last
    // column x1 equals x0, and the weight no longer matters.
    const int x0 = clampedIndex(lastX * u, lastX + 1);
    const int y0 = clampedIndex(lastY * v, lastY + 1);
    const int x1 = std::min(x0 + 1, lastX);
    const int y1 = std::min(y0 + 1, lastY);
    const auto weight = [](double position, int index) {
        const float f = float(position - index);
        return f >= 0.0f ? std::min(f, 1.0f) : 0.0f;
    };
    const float fx = weight(lastX * u, x0);
    const float fy = weight(lastY * v, y0);
    // Each step rounds to 16 bits by up to half a unit. Blending top and bottom does not enlarge
    // their error and adds another half, which gives the one unit of 65535 that TextureLevelBounds
    // allows for.
    const Color16 top = lerp16(pixelAt(x0, y0), pixelAt(x1, y0), fx);
    const Color16 bottom = lerp16(pixelAt(x0, y1), pixelAt(x1, y1), fx);
    return lerp16(top, bottom, fy);
}

int TextureSampler::brightness(Color16 color) const
{
    return curveLevel(float((fraction(color.red) + fraction(color.green) + fraction(color.blue)) / 3.0));
}

int TextureSampler::curveLevel(float m) const
{
    // pow(m, 1) is m exactly; skipping it keeps plain sampling cheap.
    return scaledLevel(gamma == 1.0f ? m : float(std::pow(double(m), double(gamma))));
}

TextureSampler::LevelRange TextureSampler::curveLevelRange(float mLow, float mHigh) const
{
    if (gamma == 1.0f)
        return LevelRange{curveLevel(mLow), curveLevel(mHigh)};
    // pow(1, NaN) is 1 while other m give NaN, so both level 255 and level 0 can occur.
    if (std::isnan(gamma))
        return LevelRange{0, 255};
    // m^gamma is monotonic in m, so its values over the range lie between
    // those at the ends.
    const double atLow = std::pow(double(mLow), double(gamma));
    const double atHigh = std::pow(double(mHigh), double(gamma));
    // A negative gamma makes the curve fall, so the ends are ordered by value. For gamma 2 and m
    // from 0.5 to 0.6, the values 0.25 and 0.36 give levels 63 to 91.
    const double least = std::min(atLow, atHigh) * (1.0 - kPowSlack);
    const double most = std::max(atLow, atHigh) * (1.0 + kPowSlack);
    return LevelRange{scaledLevel(float(least)), scaledLevel(float(most))};
}

int sampleTexture(const QImage& image, double u, double v, int filter, float gamma)
{
    // Each call builds its own sampler, so an image that is not 32-bit is converted whole for a
    // single sample.
    return TextureSampler(image, filter, gamma).sample(u, v);
}
