// Decoding embedded images and reading linked image files.
#include "items/ImageReference.h"

#include "platform/RegularFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

#include <utility>

namespace {

// Chooses a loader by the prefix of the reference and returns the image together with a failure
// text. A null image with an empty text means that there was nothing to load, while a filled text
// means that loading was tried and failed. Linked references get their path from the same function
// that callers can use, so both see the same path.
const QString kDataPrefix = QStringLiteral("data:");
const QString kFilePrefix = QStringLiteral("file:");

// (head, tail) around the first `separator`; both are the whole text when
// it has none.
std::pair<QString, QString> splitAtFirst(const QString& text, QChar separator)
{
    const int at = text.indexOf(separator);
    if (at < 0)
        return {text, text};
    return {text.left(at), text.mid(at + 1)};
}

ReferencedImage loadEmbeddedImage(const QString& reference)
{
    // "image/png;base64,DATA" splits into "image/png" and "base64,DATA", and the second part then
    // into "base64" and "DATA".
    const auto [mediaType, rest] = splitAtFirst(reference, QLatin1Char(';'));
    const auto [encoding, data] = splitAtFirst(rest, QLatin1Char(','));
    if (encoding != QLatin1String("base64"))
        return {};
    const QByteArray bytes = QByteArray::fromBase64(data.toUtf8());
    if (bytes.isEmpty())
        return {};
    const int slash = mediaType.indexOf(QLatin1Char('/'));
    // The format stays in a named byte array because loadFromData receives only a pointer into it.
    const QByteArray format = (slash < 0 ? mediaType : mediaType.mid(slash + 1)).toLatin1();
    ReferencedImage result;
    if (!result.image.loadFromData(bytes, format.constData()))
        result.failure = QStringLiteral("Could not load embedded image.");
    return result;
}

ReferencedImage loadLinkedImage(const QString& path)
{
    ReferencedImage result;
    QByteArray bytes;
    if (platform::readRegularFile(path, bytes)) {
        // The buffer reads from `bytes` without owning it, so `bytes` is declared outside this
        // block and outlives the reader.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, QFileInfo(path).suffix().toLatin1());
        result.image = reader.read();
    }
    // One check covers both a file that could not be read and content that did not decode, since
    // the image stays null in either case.
    if (result.image.isNull())
        result.failure = QStringLiteral("Could not load linked image: ") + path;
    return result;
}

} // namespace

QString linkedImagePath(const QString& uri)
{
    if (!uri.startsWith(kFilePrefix))
        return {};
    return QUrl(uri).toLocalFile();
}

ReferencedImage loadReferencedImage(const QString& uri)
{
    if (uri.startsWith(kDataPrefix))
        return loadEmbeddedImage(uri.mid(kDataPrefix.size()));
    if (uri.startsWith(kFilePrefix))
        return loadLinkedImage(linkedImagePath(uri));
    return {};
}
