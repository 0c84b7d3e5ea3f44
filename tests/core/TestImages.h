// Small images for the tests of item images: the bytes of a PNG file and the
// "data:" reference that embeds it.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// A PNG file of one colour.
inline QByteArray pngBytes(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QString base64Png(QSize size)
{
    return QString::fromLatin1(pngBytes(size).toBase64());
}

// "data:image/png;base64," followed by the PNG.
inline QString pngDataUri(QSize size)
{
    return "data:image/png;base64," + base64Png(size);
}
