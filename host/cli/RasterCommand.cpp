// Rasterizing one item of a design and writing its preview image.
#include "RasterCommand.h"

#include "CommandLine.h"
#include "DesignPlacement.h"
#include "OutputFile.h"
#include "LeafEngraving.h"
#include "PrintableText.h"

#include "items/LayoutItem.h"
#include "raster/ChunkPreview.h"
#include "tasks/TaskFailure.h"

#include <QElapsedTimer>
#include <QImage>

namespace host {
namespace {

std::string shown(const QString& text)
{
    return printableText(text.toStdString());
}

// What the command line asked for. readRequest replaces the itemId of -1 before it hands a request
// out, dpi keeps its default unless --dpi is given, and an empty png means that no image is
// wanted.
struct RasterRequest {
    QString design;
    int itemId = -1;
    int dpi = kDefaultRasterDpi;
    QString png;
};

// The request, or the problem with the command line.
std::optional<RasterRequest> readRequest(const QCommandLineParser& parser, const QCommandLineOption& item,
                                         const QCommandLineOption& dpi, const QCommandLineOption& png,
                                         std::string* problem)
{
    RasterRequest request;
    if (parser.positionalArguments().isEmpty()) {
        *problem = "a design file is needed";
        return std::nullopt;
    }
    request.design = parser.positionalArguments().front();
    bool ok = false;
    // The flag is needed because toInt gives 0 for text that is no number, and 0 is a valid id:
    // without it "abc" would select item 0. A text of "-1" converts well and is refused by the
    // range test instead.
    request.itemId = parser.value(item).toInt(&ok);
    if (!parser.isSet(item) || !ok || request.itemId < 0) {
        *problem = "--item needs the id of an item of the design (a whole number, 0 or more)";
        return std::nullopt;
    }
    if (parser.isSet(dpi)) {
        // A chunk's resolution is a whole number of dots per inch; sampling
        // at any other would not be what the chunk says.
        const std::optional<int> value = dpiValue(parser.value(dpi), problem);
        // dpiValue was given the same problem string, so the caller finds the reason there, as for
        // the other refusals.
        if (!value)
            return std::nullopt;
        request.dpi = *value;
    }
    request.png = parser.value(png);
    return request;
}

// The leaf with `id`, or null after saying why on `errors`.
LayoutItem* leafWithId(const DesignPlacement& placement, int id, std::ostream& errors)
{
    LayoutItem* item = placement.hostScene.scene.itemById(id);
    if (!item) {
        errors << "the design has no item with id " << id << '\n';
        return nullptr;
    }
    // Only a leaf can be rasterized, so a group is refused with the ids of its leaves, from which
    // the user can pick one for --item.
    if (item->isGroup) {
        errors << "item " << id << " is a group; rasterize one of its items:";
        for (const LayoutItem* leaf : item->leafItems())
            errors << ' ' << leaf->id;
        errors << '\n';
        return nullptr;
    }
    return item;
}

// Returns true only when the image was written; each failure puts one line on the error stream,
// and the path is announced after the write has succeeded.
bool writePreview(const Lumbra::Job::RasterChunk& chunk, const QString& path, std::ostream& out,
                  std::ostream& errors)
{
    const QImage image = renderChunkPreview(chunk, 1.0f, Qt::white, Qt::black);
    // Caught before writePngFile, which would refuse a null image too, but without saying that the
    // chunk is empty.
    if (image.isNull()) {
        errors << "the chunk has no dots, so no image was written to " << shown(path) << '\n';
        return false;
    }
    try {
        writePngFile(path, image);
    } catch (const OutputError& error) {
        // The message holds the path the user gave, so it is escaped, and it may run to 200
        // characters rather than the default 80.
        errors << printableExcerpt(error.what(), 200) << '\n';
        return false;
    }
    out << "image: " << shown(path) << '\n';
    return true;
}

} // namespace

int runRasterCommand(const QStringList& arguments, const HostPlugins&, std::ostream& out, std::ostream& errors)
{
    CommandLine commandLine(kRasterSynopsis);
    QCommandLineParser& parser = commandLine.parser;
    const QCommandLineOption item(QStringLiteral("item"), QStringLiteral("Id of the item to rasterize."),
                                  QStringLiteral("ID"));
    const QCommandLineOption dpi(QStringLiteral("dpi"),
                                 QStringLiteral("Resolution in dots per inch (default %1).").arg(kDefaultRasterDpi),
                                 QStringLiteral("N"));
    const QCommandLineOption png(QStringLiteral("png"), QStringLiteral("Write the dithered chunk as a PNG image."),
                                 QStringLiteral("FILE"));
    parser.addOptions({item, dpi, png});
    parser.addPositionalArgument(QStringLiteral("DESIGN"), QStringLiteral("Design file (JSON)."));
    if (const std::optional<int> exitCode = commandLine.parse(arguments, 1, out, errors))
        return *exitCode;
    std::string problem;
    const std::optional<RasterRequest> request = readRequest(parser, item, dpi, png, &problem);
    if (!request)
        return commandLine.refuse(problem, errors);

    // Placing builds the core's algorithm loader.
    const AlgorithmLoader::LogStreams log(out, errors);
    // Holds the scene that the leaf pointer below is looked up in, so it has to stay alive until
    // the rasterizing is done.
    DesignPlacement placement(errors);
    if (!placement.placeUnpacked(request->design, errors))
        return 1;
    LayoutItem* leaf = leafWithId(placement, request->itemId, errors);
    if (!leaf)
        return 1;

    // The measured time covers resolving the leaf's settings as well as the rasterizing, but not
    // the placing of the design or the writing of the image.
    QElapsedTimer timer;
    timer.start();
    // Collects both kinds of failure: rasterizeLeaf fills it through the pointer, and the catch
    // block fills it for an exception, from the settings lookup too. One test below then serves
    // for both.
    QString error;
    std::unique_ptr<Lumbra::Job::RasterChunk> chunk;
    try {
        const PrintSettings settings = leafEngraving(leaf, hubResolver(placement.hostScene.settingsHub)).settings;
        chunk = rasterizeLeaf(leaf, settings, float(request->dpi), &error);
    } catch (...) {
        error = "the rasterizing failed: " + describeCurrentException();
    }
    // Nanoseconds to milliseconds: 12345678 ns become 12.345678 and are printed as "12.3 ms".
    const double milliseconds = double(timer.nsecsElapsed()) / 1e6;
    // The chunk is read only past this test, since after an exception the pointer is still null.
    // An empty error is thus taken to mean that there is a chunk.
    if (!error.isEmpty()) {
        errors << "item " << request->itemId << ": " << shown(error) << '\n';
        return 1;
    }
    out << "item " << request->itemId << ": x " << chunk->x << ", y " << chunk->y << ", width " << chunk->width
        << ", height " << chunk->height << " dots at " << chunk->dpi << " dpi, "
        << (chunk->mode == Lumbra::Job::RasterChunk::OneBitPerPixel ? "one bit per dot" : "levels 0 to 100")
        << '\n';
    out << "rasterized in " << QString::number(milliseconds, 'f', 1).toStdString() << " ms\n";
    // Without --png the command succeeds here with no image. When writing one fails, the exit code
    // is 1 although the item and timing lines are already out.
    if (!request->png.isEmpty() && !writePreview(*chunk, request->png, out, errors))
        return 1;
    return 0;
}

} // namespace host
