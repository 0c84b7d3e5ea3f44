// Sampling an item's bitmap at texture coordinates for the rasterizer, and
// the colour interpolation that the raster preview shares.
#pragma once

#include <QColor>
#include <QImage>

// Each of red, green and blue as fractions: from + t x (to - from), limited
// to 0..1 so rounding never makes the colour invalid; alpha 1.
QColor lerpColor(QColor from, QColor to, float t);

// One bitmap prepared for many samples with one filter and gamma.
class TextureSampler {
public:
    // `filter`: a PrintSettings::TextureFilter (Nearest, Bilinear); any
    // other value samples black.
    TextureSampler(const QImage& image, int filter, float gamma);

    // The brightness at (u, v), fractions of the width and height: 0 to 255.
    // m = (red + green + blue) / 3 as fractions, result trunc(m^gamma x 255).
    // Pixel indices are clamped to the image, so coordinates a little outside
    // 0..1 (or not numbers) read the nearest edge pixel. A null image reads
    // black.
    int sample(double u, double v) const;

    // A colour as QColor keeps it: 16 bits per component.
    struct Color16 {
        quint16 red;
        quint16 green;
        quint16 blue;
    };
    // lerpColor on 16-bit components, without building QColors: the same
    // arithmetic and rounding, component by component.
    static Color16 lerp16(Color16 from, Color16 to, float t);

private:
    Color16 colorAt(double u, double v) const;
    Color16 pixelAt(int x, int y) const;
    int brightness(Color16 color) const;

    QImage pixels; // Format_ARGB32
    int filter;
    float gamma;
};

// TextureSampler(image, filter, gamma).sample(u, v).
int sampleTexture(const QImage& image, double u, double v, int filter, float gamma);
