// Sampling an item's bitmap at texture coordinates for the rasterizer, and
// the colour interpolation that the raster preview shares.
#pragma once

#include <QColor>
#include <QImage>

// Each of red, green and blue as fractions: from + t x (to - from), limited
// to 0..1 so rounding never makes the colour invalid; alpha 1.
QColor lerpColor(QColor from, QColor to, float t);

// One bitmap prepared for many samples with one filter and gamma. Reads the
// image without changing it, so one sampler may serve several threads.
class TextureSampler {
public:
    // What a sample measures: the brightness of the colour, or the alpha
    // channel read as a grey of that value (as the alpha channel copied
    // into a grey image reads).
    enum Channel { Colour, Alpha };

    // `filter`: a PrintSettings::TextureFilter (Nearest, Bilinear); any
    // other value samples black. The image is shared when it is ARGB32 or
    // RGB32 already, else converted once.
    TextureSampler(const QImage& image, int filter, float gamma, Channel channel = Colour);

    // The brightness at (u, v), fractions of the width and height: 0 to 255.
    // m = (red + green + blue) / 3 as fractions, result curveLevel(m).
    // Pixel indices are clamped to the image, so coordinates a little outside
    // 0..1 (or not numbers) read the nearest edge pixel. A null image reads
    // black.
    int sample(double u, double v) const;

    // Levels low <= high such that curveLevel(m) lies in low..high for every
    // m from mLow to mHigh (0 <= mLow <= mHigh <= 1): exact for gamma 1, and
    // for another gamma widened by more than the rounding of pow; 0..255
    // when gamma is not a number.
    struct LevelRange {
        int low;
        int high;
    };
    LevelRange curveLevelRange(float mLow, float mHigh) const;

    // What Nearest reads at pixel position (pixelX, pixelY), that is at
    // ((width - 1) u, (height - 1) v): the level of the pixel it rounds to,
    // clamped to the image. The image must not be null.
    int nearestLevelAt(double pixelX, double pixelY) const;

    // The 32-bit pixels sampled: the image itself (shared, not copied) when
    // it is ARGB32 or RGB32, else converted to ARGB32; a null image stays
    // null.
    const QImage& texels() const { return pixels; }
    int filterMode() const { return filter; }
    bool plainCurve() const { return gamma == 1.0f; }
    Channel channelRead() const { return channel; }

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
    // The level of a brightness m (single precision): trunc(float(m^gamma) x
    // 255), and 0 where that is not above 0 (a NaN too), 255 from 255 up.
    int curveLevel(float m) const;
    Color16 colorAt(double u, double v) const;
    Color16 nearestPixel(double pixelX, double pixelY) const;
    Color16 pixelAt(int x, int y) const;
    int brightness(Color16 color) const;

    QImage pixels; // texels()
    const uchar* bits = nullptr;
    qsizetype bytesPerLine = 0;
    int filter;
    float gamma;
    Channel channel;
};

// TextureSampler(image, filter, gamma).sample(u, v).
int sampleTexture(const QImage& image, double u, double v, int filter, float gamma);
