// Ids, coordinates and images of a design, checked before it is placed.
#include "DesignChecks.h"

#include "DesignFile.h"
#include "PrintableText.h"

#include "geometry/ClipperUnits.h"
#include "platform/RegularFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>
#include <QUrl>

#include <climits>
#include <cmath>
#include <cstdio>
#include <map>

namespace host {
namespace {

[[noreturn]] void fail(const std::string& place, const std::string& problem)
{
    throw DesignFileError(place, problem);
}

// Extends the place by one level, e.g. "shapes[0].children[2]", so that a fault deep in a group
// can be found in the file.
std::string childPlace(const std::string& place, std::size_t k)
{
    return place + ".children[" + std::to_string(k) + "]";
}

// The scene's item id rule (PrintViewScene::assignItemId) on a fresh scene.
class IdCheck {
public:
    // Walks the tree children first, because the numbers depend on the order: a group of two
    // shapes without ids gives them 1 and 2 and takes 3 itself.
    void check(const PrintShape& shape, const std::string& place)
    {
        if (shape.children.empty()) {
            take(shape.id, place);
            return;
        }
        for (std::size_t k = 0; k < shape.children.size(); ++k)
            check(shape.children[k], childPlace(place, k));
        // A shape with exactly one child takes no number, so an id written on it is not looked at.
        if (shape.children.size() > 1)
            take(shape.id, place);
    }

private:
    // Only a requested id can clash: the counter is never below an id already taken, so the next
    // assigned number is new. On a fresh counter, a requested 7 records 7 and moves the counter to
    // 8; the next shape without an id (-1) then gets 9.
    void take(int requested, const std::string& place)
    {
        if (requested != -1) {
            const auto holder = holders.find(requested);
            if (holder != holders.end())
                fail(place + ".id", std::to_string(requested) + " is already the id of " + holder->second);
        }
        // The sum cannot overflow: the reader lets ids reach only 2147483646, and the counter is
        // refused below as soon as it stands at 2147483647.
        last = std::max(last, requested) + 1;
        holders[requested != -1 ? requested : last] = place;
        // An assigned number has no "id" key in the file to point at, so the message then names
        // the shape itself.
        if (last == INT_MAX)
            fail(requested != -1 ? place + ".id" : place,
                 "the scene's item ids would reach 2147483647, where they stop counting, so the items numbered "
                 "after it would share one id");
    }

    int last = 0; // the last id handed out; a fresh scene has handed out none
    // Maps each id in use to the place of its shape, which the message about a duplicate quotes.
    std::map<int, std::string> holders;
};

std::string pointPlace(const std::string& place, std::size_t line, std::size_t point)
{
    return place + ".outlines[" + std::to_string(line) + "][" + std::to_string(point) + "]";
}

// Runs the geometry's own conversion and drops the result, so the check accepts what the
// conversion accepts. The limit is worked out only for the message.
void checkHeld(const QPointF& point, const std::string& place, const char* what)
{
    try {
        mmToClipperUnits(point.x());
        mmToClipperUnits(point.y());
    } catch (const ClipperCoordinateError&) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%.4g", std::ldexp(1.0, 62) / clipperScale);
        fail(place, std::string(what) + " lies beyond what the geometry can hold (coordinates up to " + limit
                        + " mm either way)");
    }
}

// Checks a shape and everything below it, with `parent` mapping the coordinates of the enclosing
// group to the bed. A group's own outlines are checked like those of a leaf.
void checkCoordinates(const PrintShape& shape, const std::string& place, const QTransform& parent)
{
    checkHeld(shape.position, place + ".position", "the position");
    // Qt multiplies row vectors, so the factors apply from left to right, while rotate() puts its
    // rotation in front of the scale: a point is rotated, scaled, moved, then mapped by the
    // parent. With rotation 90, scale (2, 1) and position (10, 0), the point (1, 0) goes to (0,
    // 1), stays there under the scale and ends at (10, 1).
    const QTransform toBed = QTransform::fromScale(shape.scale.x(), shape.scale.y()).rotate(double(shape.rotation))
        * QTransform::fromTranslate(shape.position.x(), shape.position.y()) * parent;
    for (std::size_t line = 0; line < shape.outlines.size(); ++line) {
        for (std::size_t k = 0; k < shape.outlines[line].size(); ++k) {
            const QPointF& point = shape.outlines[line][k];
            // Both forms are checked because neither implies the other: a small scale can bring a
            // point that is too large back into range, and a large one can push a small point out.
            checkHeld(point, pointPlace(place, line, k), "the point");
            checkHeld(toBed.map(point), pointPlace(place, line, k), "the point as the design places it");
        }
    }
    for (std::size_t k = 0; k < shape.children.size(); ++k)
        checkCoordinates(shape.children[k], childPlace(place, k), toBed);
}

// Where the layout will read one image from: decoded "data:" bytes, or a
// file.
struct ImageSource {
    std::string place;
    std::string shownName; // "the embedded image" or the file's path
    QByteArray bytes;
    // Empty for an embedded image; withReader tells the two kinds apart by this.
    QString path;
    QByteArray format;
};

// Calls `use` with a reader of `source`'s image.
template <typename Use>
void withReader(const ImageSource& source, Use use)
{
    // Each call opens the image anew, so reading the size first leaves nothing consumed for the
    // later decoding. The buffer or file lives only until `use` returns, so the reader must not be
    // kept. QBuffer needs a non-const array, hence the local copy.
    if (source.path.isEmpty()) {
        QByteArray bytes = source.bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, source.format);
        use(reader);
        return;
    }
    QFile file;
    if (!platform::openRegularFile(source.path, file))
        fail(source.place, source.shownName + " is no regular file that can be read");
    QImageReader reader(&file, source.format);
    use(reader);
}

// The images of a design: every reference first resolved and its size read
// from the header and bounded, so that nothing is decoded before all sizes
// are known to be within bounds; then each decoded once.
class ImageCheck {
public:
    explicit ImageCheck(QString designFolder) : designFolder(std::move(designFolder)) {}

    void add(PrintShape& shape, const std::string& place)
    {
        for (std::size_t k = 0; k < shape.children.size(); ++k)
            add(shape.children[k], childPlace(place, k));
        // Only leaves count: an image reference on a group is skipped, neither checked nor
        // rewritten.
        if (!shape.children.empty() || shape.imageUri.isEmpty())
            return;
        const std::string imagePlace = place + ".image";
        // Anything that is not "data:" is handled as "file:", which relies on the design reader
        // having refused other schemes. `linked` may change the shape's reference in place.
        sources.push_back(shape.imageUri.startsWith(QLatin1String("data:"))
                              ? embedded(shape.imageUri.mid(5), imagePlace)
                              : linked(shape.imageUri, imagePlace));
        bound(sources.back());
    }

    // To be called after the last add(). Each decoded image is dropped before the next is read, so
    // only one is held at a time.
    void decodeAll() const
    {
        for (const ImageSource& source : sources) {
            withReader(source, [&source](QImageReader& reader) {
                if (reader.read().isNull())
                    fail(source.place, source.shownName + " is not an image that can be loaded ("
                                           + reader.errorString().toStdString() + ")");
            });
        }
    }

private:
    // "data:" media-type ";" encoding "," data, as the layout reads it.
    static ImageSource embedded(const QString& reference, const std::string& place)
    {
        // For "image/png;base64,AAAA" the semicolon is at 9 and the comma at 16, and the 6
        // characters between them are "base64". A further parameter, as in
        // "image/png;charset=x;base64,", makes that text longer and is refused.
        const int semicolon = reference.indexOf(QLatin1Char(';'));
        const int comma = reference.indexOf(QLatin1Char(','), semicolon + 1);
        const bool base64 =
            semicolon >= 0 && comma >= 0 && reference.mid(semicolon + 1, comma - semicolon - 1) == QLatin1String("base64");
        if (!base64)
            fail(place, "a \"data:\" image must be \"data:<media type>;base64,<data>\"");
        // Without the abort option Qt skips characters that are not base64, and damaged data would
        // pass as other bytes.
        const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
            reference.mid(comma + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            fail(place, "the data is not base64");
        // Empty data is valid base64, so it needs a check of its own.
        if (decoded.decoded.isEmpty())
            fail(place, "the data decodes to nothing");
        // "image/png" gives the format "png"; without a slash indexOf returns -1 and the whole
        // text is used.
        const QString mediaType = reference.left(semicolon);
        return {place, "the embedded image", decoded.decoded, QString(),
                mediaType.mid(mediaType.indexOf(QLatin1Char('/')) + 1).toLatin1()};
    }

    // Rewrites a relative reference of `shape` to the absolute URL.
    ImageSource linked(QString& uri, const std::string& place) const
    {
        QString path = QUrl(uri).toLocalFile();
        if (path.isEmpty())
            fail(place, "a \"file:\" image must name a file");
        if (QDir::isRelativePath(path)) {
            path = QDir(designFolder).absoluteFilePath(path);
            uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        }
        return {place, printableExcerpt(path.toStdString()), QByteArray(), path, QFileInfo(path).suffix().toLatin1()};
    }

    void bound(const ImageSource& source)
    {
        withReader(source, [&](QImageReader& reader) {
            const QSize size = reader.size();
            // An image whose format cannot tell its size without decoding is refused here too,
            // since its pixels could not be bounded.
            if (!size.isValid())
                fail(source.place, source.shownName + " is not an image whose size can be read ("
                                       + reader.errorString().toStdString() + ")");
            // Widened before multiplying: 65536 x 65536 is 2^32 and would overflow an int.
            const qint64 pixels = qint64(size.width()) * size.height();
            if (pixels > kMaxImagePixels)
                fail(source.place, source.shownName + " is " + std::to_string(size.width()) + " x "
                                       + std::to_string(size.height()) + " pixels, more than the "
                                       + std::to_string(kMaxImagePixels) + " pixels an image may have");
            // Each image adds at most 2^26, so four of 8192 x 8192 reach the 2^28 of a design
            // exactly and pass, and one more pixel is refused. A file used by two shapes counts
            // twice.
            total += pixels;
            if (total > kMaxDesignImagePixels)
                fail(source.place, "the design's images come to more than the "
                                       + std::to_string(kMaxDesignImagePixels) + " pixels they may have together");
        });
    }

    QString designFolder;
    std::vector<ImageSource> sources;
    qint64 total = 0;
};

} // namespace

// One IdCheck and one ImageCheck serve all shapes, because ids must be unique and pixels are
// summed over the whole design. Decoding comes last, so an image that cannot be decoded is
// reported only if every id, coordinate and image size has passed.
void checkDesign(std::vector<PrintShape>& shapes, const QString& designFolder)
{
    IdCheck ids;
    ImageCheck images(designFolder);
    for (std::size_t k = 0; k < shapes.size(); ++k) {
        const std::string place = "shapes[" + std::to_string(k) + "]";
        ids.check(shapes[k], place);
        checkCoordinates(shapes[k], place, QTransform());
        images.add(shapes[k], place);
    }
    images.decodeAll();
}

} // namespace host
