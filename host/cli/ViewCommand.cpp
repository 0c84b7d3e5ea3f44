// Rendering the host's window: the beds of all jobs and the edit view.
#include "ViewCommand.h"

#include "CommandLine.h"
#include "DesignPlacement.h"
#include "LayoutReport.h"
#include "OutputFile.h"
#include "PrintableText.h"

#include "commands/MoveItemToJobCommand.h"
#include "items/LayoutItem.h"
#include "scene/PrintJob.h"
#include "view/ItemEditView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsPixmapItem>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace host {
namespace {

// Draws the beds of a placed design and the edit view into one picture and reports where things
// landed in it. The options are first checked into a ViewRequest, without looking at the design;
// then the design is placed, items are moved to their jobs, one item is selected and the previews
// are run. These steps all change the one DesignPlacement, and the picture is taken last because
// it shows the state they leave. A single transform from scene to pixels serves both the drawing
// and the printed rectangles, so the two agree.
constexpr int kPreviewTimeoutMs = 60000;
// Room around the beds, and above them for the current job's name.
constexpr double kSideMarginMm = 20.0;
constexpr double kTopMarginMm = 45.0;
const QColor kBedViewBackground(96, 99, 104);
// The largest job id --job takes, so the grid stays within int.
constexpr int kMaxJobId = 999999;

// One --job value. The -1 defaults lie outside what wholeNumber accepts, so they cannot be
// mistaken for ids that were given.
struct JobRequest {
    int itemId = -1;
    int jobId = -1;
};

// The options after checking. The ids are known to be whole numbers in range, but whether the
// design has such items shows only after placing.
struct ViewRequest {
    QString design;
    QString png;
    std::vector<JobRequest> moves;
    std::optional<int> selected;
    std::vector<int> previews;
};

std::string shown(const QString& text)
{
    return printableExcerpt(text.toStdString());
}

// A whole number from 0 to `max`, or none.
std::optional<int> wholeNumber(const QString& text, int max)
{
    // toInt gives 0 for text that is no number, so `ok` is what tells "0" from "abc". A number too
    // large for int also clears it.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0 || value > max)
        return std::nullopt;
    return value;
}

// Gives no request when an option is wrong and puts the reason in `problem`, which must not be
// null; the caller reports it as a usage error.
std::optional<ViewRequest> readRequest(const QCommandLineParser& parser, const QCommandLineOption& png,
                                       const QCommandLineOption& job, const QCommandLineOption& select,
                                       const QCommandLineOption& preview, std::string* problem)
{
    ViewRequest request;
    if (parser.positionalArguments().isEmpty()) {
        *problem = "a design file is needed";
        return std::nullopt;
    }
    request.design = parser.positionalArguments().front();
    request.png = parser.value(png);
    if (request.png.isEmpty()) {
        *problem = "--png needs the file to write the picture to";
        return std::nullopt;
    }
    for (const QString& value : parser.values(job)) {
        // "12=3" splits into two parts, item 12 and job 3. "12" gives one part and "1=2=3" three;
        // both are refused, and the size test also keeps parts[1] from being read when it does not
        // exist.
        const QStringList parts = value.split(QLatin1Char('='));
        const std::optional<int> item = parts.size() == 2 ? wholeNumber(parts[0], INT_MAX) : std::nullopt;
        const std::optional<int> target = parts.size() == 2 ? wholeNumber(parts[1], kMaxJobId) : std::nullopt;
        if (!item || !target) {
            *problem = "--job needs ITEM=JOB, an item id and a job id from 0 to " + std::to_string(kMaxJobId)
                + ", not \"" + shown(value) + "\"";
            return std::nullopt;
        }
        request.moves.push_back(JobRequest{*item, *target});
    }
    // The ids of both options go through one check, with the selected one in front, so it is the
    // first to be complained about.
    QStringList ids = parser.values(preview);
    if (parser.isSet(select))
        ids.prepend(parser.value(select));
    for (const QString& id : ids) {
        if (!wholeNumber(id, INT_MAX)) {
            *problem = "--select and --preview need an item id (a whole number, 0 or more), not \"" + shown(id) + "\"";
            return std::nullopt;
        }
    }
    // These conversions need no `ok`, since the loop above has refused every id that does not
    // convert.
    if (parser.isSet(select))
        request.selected = parser.value(select).toInt();
    for (const QString& id : parser.values(preview))
        request.previews.push_back(id.toInt());
    return request;
}

// The top-level item with `id`, or null after saying so on `errors`.
LayoutItem* topLevelItem(const DesignPlacement& placement, int id, std::ostream& errors)
{
    // Only the top level is searched: an item inside a group is reported as missing even though
    // the scene holds it.
    for (LayoutItem* item : placement.topLevelItems()) {
        if (item->id == id)
            return item;
    }
    errors << "the design has no top-level item with id " << id << '\n';
    return nullptr;
}

// The next free column of row 0, right of every job.
int nextFreeColumn(const PrintViewScene& scene)
{
    // Jobs of every row count, so the column is free in row 0 whatever the layout. Jobs in columns
    // 0 and 2 give 3: the gap at 1 is not filled. Without jobs the result is 0.
    int column = 0;
    for (const PrintJob* job : jobsById(scene))
        column = std::max(column, job->gridColumn + 1);
    return column;
}

// Applies the moves in the order given and stops at the first unknown item; the moves already made
// are not taken back.
bool moveToJobs(DesignPlacement& placement, const std::vector<JobRequest>& moves, std::ostream& errors)
{
    PrintViewScene& scene = placement.hostScene.scene;
    for (const JobRequest& move : moves) {
        LayoutItem* item = topLevelItem(placement, move.itemId, errors);
        if (!item)
            return false;
        // The job has to exist before the move names it. When two moves name the same new job, the
        // first creates it and the second finds it.
        if (scene.findJob(move.jobId) == nullptr)
            scene.createJob(nextFreeColumn(scene), 0, move.jobId);
        placement.hostScene.commandProcessor.execute(
            std::make_shared<MoveItemToJobCommand>(&scene, item, move.jobId), true);
    }
    return true;
}

// One busy leaf is enough to go on waiting, so a group counts as finished only when all its leaves
// are. An empty list is never busy.
bool previewsBusy(const std::vector<LayoutItem*>& items)
{
    for (const LayoutItem* item : items) {
        for (const LayoutItem* leaf : item->leafItems()) {
            if (leaf->previewBusy)
                return true;
        }
    }
    return false;
}

// Starts the previews of all items before waiting for any, so the time limit covers them together
// and not one by one.
bool runPreviews(DesignPlacement& placement, const std::vector<int>& ids, std::ostream& errors)
{
    std::vector<LayoutItem*> items;
    for (const int id : ids) {
        LayoutItem* item = topLevelItem(placement, id, errors);
        if (!item)
            return false;
        placement.hostScene.editView->updateItemPreview(item);
        items.push_back(item);
    }
    QElapsedTimer timer;
    timer.start();
    while (previewsBusy(items)) {
        // The limit is tested only between rounds of event handling and after the busy test. A
        // long event handler can therefore overrun it, and previews that are done by then still
        // count as finished.
        if (timer.elapsed() > kPreviewTimeoutMs) {
            errors << "the raster preview did not finish within " << kPreviewTimeoutMs / 1000 << " s\n";
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// The part of the scene the picture shows: every bed, with room around.
QRectF shownSceneRect(const PrintViewScene& scene)
{
    // Uniting a null rectangle with a bed gives just that bed, so the scene's origin is not drawn
    // in needlessly. Beds covering 300 x 200 mm from (0, 0) give a rectangle from (-20, -45), 340
    // x 265 mm in size.
    QRectF beds;
    for (const PrintJob* job : jobsById(scene))
        beds = beds.united(job->bedRect->sceneBoundingRect());
    return beds.adjusted(-kSideMarginMm, -kTopMarginMm, kSideMarginMm, kSideMarginMm);
}

// Scene coordinates to picture pixels, the shown rectangle fitted into the
// bed view and centred in it.
QTransform sceneToPicture(const QRectF& source)
{
    // The smaller ratio wins, so the whole rectangle fits. For 340 x 265 mm the ratios are
    // 1160/340 = 3.41 and 700/265 = 2.64; at 2.64 the height is filled, and the 898 px width
    // leaves 131 px on either side.
    const double scale =
        std::min(kBedViewWidthPx / source.width(), kViewPictureSize.height() / source.height());
    const double left = (kBedViewWidthPx - source.width() * scale) / 2.0;
    const double top = (kViewPictureSize.height() - source.height() * scale) / 2.0;
    // QTransform products apply from left to right: the rectangle's corner goes to the origin,
    // then it is scaled, then centred. In another order the offsets would be in the wrong units.
    return QTransform::fromTranslate(-source.left(), -source.top()) * QTransform::fromScale(scale, scale)
        * QTransform::fromTranslate(left, top);
}

void printRect(std::ostream& out, const std::string& what, const QRectF& rect)
{
    // Rounds outwards to whole pixels, so the printed rectangle covers every pixel touched: x from
    // 183.8 to 976.2 prints as 183 with a width of 794.
    const QRect pixels = rect.toAlignedRect();
    out << what << ": " << pixels.x() << ", " << pixels.y() << ", " << pixels.width() << " x " << pixels.height()
        << " px\n";
}

QImage renderWindow(HostScene& hostScene, const QTransform& toPicture, const QRectF& source)
{
    QImage picture(kViewPictureSize, QImage::Format_ARGB32);
    picture.fill(kBedViewBackground);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The target is the source put through the same transform, so its proportions already match
    // and ignoring the aspect ratio distorts nothing.
    hostScene.scene.render(&painter, toPicture.mapRect(source), source, Qt::IgnoreAspectRatio);
    ItemEditView* editView = hostScene.editView;
    // A widget renders at its own size, so the view is first resized to what the beds leave: 1500
    // - 1160 = 340 px wide and the full 700 px high.
    editView->resize(kViewPictureSize.width() - kBedViewWidthPx, kViewPictureSize.height());
    editView->render(&painter, QPoint(kBedViewWidthPx, 0));
    return picture;
}

} // namespace

int runViewCommand(const QStringList& arguments, const HostPlugins&, std::ostream& out, std::ostream& errors)
{
    CommandLine commandLine(kViewSynopsis);
    QCommandLineParser& parser = commandLine.parser;
    const QCommandLineOption png(QStringLiteral("png"), QStringLiteral("Write the picture to FILE (PNG)."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption job(QStringLiteral("job"),
                                 QStringLiteral("Move the top-level item ITEM into job JOB (made when missing)."),
                                 QStringLiteral("ITEM=JOB"));
    const QCommandLineOption select(QStringLiteral("select"),
                                    QStringLiteral("Select the top-level item ID and show it in the edit view."),
                                    QStringLiteral("ID"));
    const QCommandLineOption preview(QStringLiteral("preview"),
                                     QStringLiteral("Show the raster preview of the top-level item ID."),
                                     QStringLiteral("ID"));
    parser.addOptions({png, job, select, preview});
    parser.addPositionalArgument(QStringLiteral("DESIGN"), QStringLiteral("Design file (JSON)."));
    if (const std::optional<int> exitCode = commandLine.parse(arguments, 1, out, errors))
        return *exitCode;
    std::string problem;
    const std::optional<ViewRequest> request = readRequest(parser, png, job, select, preview, &problem);
    if (!request)
        return commandLine.refuse(problem, errors);

    // Placing builds the core's algorithm loader.
    const AlgorithmLoader::LogStreams log(out, errors);
    DesignPlacement placement(errors);
    if (!placement.placeUnpacked(request->design, errors))
        return 1;
    if (!moveToJobs(placement, request->moves, errors))
        return 1;
    const QList<LayoutItem*> topLevel = placement.topLevelItems();
    // Without --select an empty design gives null here, which is no error: the edit view is then
    // left without an item. Null counts as a failure only when an id was asked for.
    LayoutItem* selected = request->selected ? topLevelItem(placement, *request->selected, errors)
                                             : topLevel.value(0, nullptr);
    if (request->selected && !selected)
        return 1;
    if (selected) {
        selected->setSelected(true);
        placement.hostScene.editView->setItem(selected);
    }
    if (!runPreviews(placement, request->previews, errors))
        return 1;

    HostScene& hostScene = placement.hostScene;
    // Measured only after the moves, because they can create jobs whose beds must be in the
    // picture.
    const QRectF source = shownSceneRect(hostScene.scene);
    const QTransform toPicture = sceneToPicture(source);
    try {
        writePngFile(request->png, renderWindow(hostScene, toPicture, source));
    } catch (const OutputError& error) {
        errors << printableExcerpt(error.what(), 200) << '\n';
        return 1;
    }
    out << "picture: " << shown(request->png) << " (" << kViewPictureSize.width() << " x "
        << kViewPictureSize.height() << " px)\n";
    for (const PrintJob* job : jobsById(hostScene.scene))
        printRect(out, "job " + std::to_string(job->id) + " bed", toPicture.mapRect(job->bedRect->sceneBoundingRect()));
    // runPreviews has found an item for each of these ids, so the lookup is not tested for null.
    // An id given twice is printed twice.
    for (const int id : request->previews) {
        for (const LayoutItem* leaf : hostScene.scene.itemById(id)->leafItems())
            printRect(out, "preview of item " + std::to_string(leaf->id),
                      toPicture.mapRect(leaf->pixmapItem->sceneBoundingRect()));
    }
    return 0;
}

} // namespace host
