// Nearest and bilinear sampling of bitmaps with gamma.
#include "raster/TextureSampler.h"

#include <algorithm>
#include <cmath>

namespace {

double unitComponent(double value)
{
    return value >= 0.0 ? std::min(value, 1.0) : 0.0; // NaN gives 0
}

// trunc(position) limited to 0..size-1; NaN gives 0.
int clampedIndex(double position, int size)
{
    if (!(position >= 0.0))
        return 0;
    return position >= double(size - 1) ? size - 1 : int(position);
}

} // namespace

QColor lerpColor(QColor from, QColor to, float t)
{
    const double red = from.redF() + t * (to.redF() - from.redF());
    const double green = from.greenF() + t * (to.greenF() - from.greenF());
    const double blue = from.blueF() + t * (to.blueF() - from.blueF());
    return QColor::fromRgbF(unitComponent(red), unitComponent(green), unitComponent(blue), 1.0);
}

TextureSampler::TextureSampler(const QImage& image, int filter, float gamma)
    : pixels(image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32))
    , filter(filter)
    , gamma(gamma)
{
}

int TextureSampler::sample(double u, double v) const
{
    return brightness(colorAt(u, v));
}

QColor TextureSampler::pixelAt(int x, int y) const
{
    const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    return QColor(line[x]);
}

QColor TextureSampler::colorAt(double u, double v) const
{
    if (pixels.isNull() || (filter != 0 && filter != 1))
        return QColor(Qt::black);
    const int lastX = pixels.width() - 1;
    const int lastY = pixels.height() - 1;
    if (filter == 0)
        return pixelAt(clampedIndex(lastX * u + 0.5, lastX + 1), clampedIndex(lastY * v + 0.5, lastY + 1));
    const int x0 = clampedIndex(lastX * u, lastX + 1);
    const int y0 = clampedIndex(lastY * v, lastY + 1);
    const int x1 = std::min(x0 + 1, lastX);
    const int y1 = std::min(y0 + 1, lastY);
    const auto fraction = [](double position, int index) {
        const float f = float(position - index);
        return f >= 0.0f ? std::min(f, 1.0f) : 0.0f;
    };
    const float fx = fraction(lastX * u, x0);
    const float fy = fraction(lastY * v, y0);
    const QColor top = lerpColor(pixelAt(x0, y0), pixelAt(x1, y0), fx);
    const QColor bottom = lerpColor(pixelAt(x0, y1), pixelAt(x1, y1), fx);
    return lerpColor(top, bottom, fy);
}

int TextureSampler::brightness(const QColor& color) const
{
    const float m = float((color.redF() + color.greenF() + color.blueF()) / 3.0);
    // pow(m, 1) is m exactly; skipping it keeps plain sampling cheap.
    const float curved = gamma == 1.0f ? m : float(std::pow(double(m), double(gamma)));
    const float scaled = curved * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : int(scaled);
}

int sampleTexture(const QImage& image, double u, double v, int filter, float gamma)
{
    return TextureSampler(image, filter, gamma).sample(u, v);
}
