// The engrave road: import, packing, pictures, assembly, sending and read-back,
// one stage after another, stopping at the first failure.
#include "EngraveCommand.h"

#include "BedJobAssembly.h"
#include "CommandLine.h"
#include "DesignPlacement.h"
#include "DriverConnection.h"
#include "JobReadback.h"
#include "LayoutReport.h"
#include "LeafEngraving.h"
#include "LocalLpdReceiver.h"
#include "OutputFile.h"
#include "PackingProgress.h"
#include "PackingSummary.h"
#include "PrintableText.h"
#include "ProgressLine.h"
#include "TraceRouterAlgorithm.h"

#include "algorithm/Algorithm.h"
#include "algorithm/AutomaticPacking.h"
#include "device/DeviceUnits.h"
#include "geometry/PolygonBasics.h"
#include "items/LayoutItemOutline.h"
#include "items/LayoutItem.h"
#include "scene/PrintJob.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <iostream>
#include <memory>
#include <optional>

namespace host {
namespace {

using namespace std::chrono_literals;

// Below this an outline is a line or a point to the packer, too.
constexpr double kNoAreaMm2 = 1e-6;
// Longest wait for the local receiver to keep a job the driver has sent.
constexpr auto kReceiverWait = 60s;
// Sets how often the sending loop looks at the receiver's byte counts. The wait ends as soon as
// the send does, so a longer interval makes the percentages coarser but does not hold up the end
// of a job.
constexpr auto kSendPollInterval = 100ms;

// What the command line asked for. An empty optional means that the option was not given, and the
// run then falls back: to a receiver of our own for `ip`, to the device's resolution for `dpi`, to
// all beds for `job`, and to no report.
struct EngraveRequest {
    QString design;
    std::optional<std::string> ip;
    std::optional<std::string> port;
    std::optional<int> job;
    std::optional<int> dpi;
    QString folder = QString::fromLatin1(kDefaultEngraveFolder);
    std::optional<QString> report;
};

// The LPD job number of a bed: its job id in at least three digits, as the
// protocol numbers jobs ("cfA007host").
std::string lpdJobNumber(const PrintJob& bed)
{
    // Three digits are a least width, not a limit: id 7 gives "007" and id 1234 stays "1234".
    // receivedJob looks a kept job up by this same text, so the sent and the expected number must
    // both come from here.
    return QStringLiteral("%1").arg(bed.id, 3, 10, QLatin1Char('0')).toStdString();
}

std::string shown(const QString& text)
{
    return printableExcerpt(text.toStdString());
}

// The options are members because the same objects serve twice: the constructor registers them
// with the parser, and read asks that parser for them once it has parsed the arguments.
class EngraveOptions {
public:
    explicit EngraveOptions(QCommandLineParser& parser)
        : ip(QStringLiteral("ip"), QStringLiteral("Address of the engraver (IPv4 or IPv6); without it a receiver "
                                                  "of our own on 127.0.0.1 takes the jobs."),
             QStringLiteral("ADDRESS"))
        , port(QStringLiteral("port"), QStringLiteral("TCP port of the engraver, 1 to 65535 (with --ip)."),
               QStringLiteral("PORT"))
        , job(QStringLiteral("job"), QStringLiteral("Send only the bed of job N."), QStringLiteral("N"))
        , dpi(QStringLiteral("dpi"), QStringLiteral("Resolution in dots per inch (default: the device's, 600)."),
              QStringLiteral("N"))
        , out(QStringLiteral("out"),
              QStringLiteral("Folder of the pictures and received files (default %1).").arg(kDefaultEngraveFolder),
              QStringLiteral("DIR"))
        , report(QStringLiteral("report"),
                 QStringLiteral("Write the packed layout as JSON to FILE (\"-\" for standard output)."),
                 QStringLiteral("FILE"))
    {
        parser.addOptions({ip, port, job, dpi, out, report});
        parser.addPositionalArgument(QStringLiteral("DESIGN"), QStringLiteral("Design file (JSON)."));
    }

    // The request, or the problem with the command line.
    std::optional<EngraveRequest> read(const QCommandLineParser& parser, std::string* problem) const
    {
        EngraveRequest request;
        if (parser.positionalArguments().isEmpty()) {
            *problem = "a design file is needed";
            return std::nullopt;
        }
        request.design = parser.positionalArguments().front();
        if (parser.isSet(port) && !parser.isSet(ip)) {
            *problem = "--port is the engraver's port and needs --ip; without --ip a receiver of our own takes the jobs";
            return std::nullopt;
        }
        Lumbra::Drivers::DriverSettings engraver;
        // Only options that were given enter the map, so without --ip it stays empty. The same
        // expression fills the request, which keeps the checked text and the text used later
        // identical.
        if (parser.isSet(ip))
            engraver["ip"] = *(request.ip = parser.value(ip).toStdString());
        if (parser.isSet(port))
            engraver["port"] = *(request.port = parser.value(port).toStdString());
        // Refused before anything is packed, drawn or written.
        *problem = driverSettingsProblem(engraver);
        if (!problem->empty())
            return std::nullopt;
        if (parser.isSet(job)) {
            // The test below is on the optional and not on the number, so job 0 is accepted while
            // a text that is no whole number in range is refused.
            request.job = wholeNumber(parser.value(job), 0, INT_MAX);
            if (!request.job) {
                *problem = "--job needs the id of a job (a whole number, 0 or more), not \""
                    + shown(parser.value(job)) + "\"";
                return std::nullopt;
            }
        }
        if (parser.isSet(dpi)) {
            // dpiValue gets `problem` to word its own refusal, so the return below adds no text.
            request.dpi = dpiValue(parser.value(dpi), problem);
            if (!request.dpi)
                return std::nullopt;
        }
        if (parser.isSet(out))
            request.folder = parser.value(out);
        if (parser.isSet(report))
            request.report = parser.value(report);
        return request;
    }

private:
    QCommandLineOption ip;
    QCommandLineOption port;
    QCommandLineOption job;
    QCommandLineOption dpi;
    QCommandLineOption out;
    QCommandLineOption report;
};

// The progress line is drawn in place only on the program's own error
// stream, and only when that is a terminal.
ProgressLine::Form progressFormFor(const std::ostream& errors)
{
    return &errors == &std::cerr ? ProgressLine::formFor(STDERR_FILENO) : ProgressLine::Form::Lines;
}

// One run of the command. The stages hand their results on through members: packItems fills `beds`
// and `bedsToSend`, openEngraver sets `connection` and perhaps `receiver`, and engraveBed uses
// them. The stages therefore work only in the order of run, and an object serves for one run,
// because `placing`, `beds` and `sentJobs` are never reset.
class EngraveRun {
public:
    // The parameter is moved into the member first, so the later initializer must read
    // `this->request`; the bare name would mean the parameter, which has been moved from by then.
    EngraveRun(EngraveRequest request, const HostPlugins& plugins, std::ostream& out, std::ostream& errors)
        : request(std::move(request))
        , plugins(plugins)
        , info(this->request.report == QStringLiteral("-") ? errors : out)
        , out(out)
        , errors(errors)
        , progress(errors, progressFormFor(errors))
        , placement(errors, [this](int percent) {
            // Percentages are passed on only while packItems has set `runProgress`; what the
            // placement reports at other times is dropped here.
            if (runProgress)
                runProgress(percent);
        })
    {
    }

    int run()
    {
        // The chain stops at the first stage that returns false. Each stage has written its own
        // message by then, so nothing is added here. The folder and the algorithms are checked
        // before the design is read, and the engraver is opened only after packing, report and
        // pictures have succeeded.
        const bool done = folderIsWritable() && findAlgorithms() && importDesign() && packItems() && writeReport()
            && drawBeds() && openEngraver() && engraveBeds();
        return done ? 0 : 1;
    }

private:
    // Returns false in every case, so that a stage can end with `return fail(...)`. Functions that
    // return an optional call it for the message and then return an empty one themselves.
    bool fail(const std::string& line)
    {
        // The stage is ended before the message is written, because a progress line redrawn in
        // place would otherwise share its line with the message.
        progress.stopStage();
        errors << line << '\n';
        return false;
    }

    QString outputPath(const QString& name) const { return QDir(request.folder).filePath(name); }

    std::string jobName(const PrintJob& bed) const { return "job " + std::to_string(bed.id); }

    bool folderIsWritable()
    {
        const QString folder = request.folder;
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
            return fail("cannot write to the folder " + shown(folder) + ": it cannot be made (--out)");
        // Whether the folder takes files is found out by making one. QTemporaryFile puts a unique
        // name in place of the X's and removes the file when `probe` goes out of scope, so no
        // existing file is touched and none is left behind.
        QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".engrave-XXXXXX")));
        if (!probe.open())
            return fail("cannot write to the folder " + shown(folder) + ": " + shown(probe.errorString()));
        return true;
    }

    // Also sets `loader` for the whole run. packItems and toolPathPicture dereference `find(id)`
    // without a null test, and they may do so only because both ids are looked up here first. An
    // algorithm added to a later stage belongs in this list too.
    bool findAlgorithms()
    {
        loader = &plugins.algorithms();
        for (const QString& id : {QString::fromLatin1(kPackingAlgorithmId), QString::fromLatin1(TraceRouterAlgorithm::kId)}) {
            if (loader->find(id) == nullptr)
                return fail("the algorithms folder holds no " + shown(id) + ": "
                            + shown(AlgorithmLoader::notLoadedText(id)));
        }
        return true;
    }

    bool importDesign()
    {
        progress.startStage("import");
        // loadDesign is handed the error stream itself, so a refusal only ends the stage here and
        // does not go through fail, which would add another line.
        const std::optional<Design> design = loadDesign(request.design, errors);
        if (!design) {
            progress.stopStage();
            return false;
        }
        if (design->shapes.empty())
            return fail(shown(request.design) + ": the design holds no shapes to engrave");
        // The returned text is the reason for a failure, and an empty text means success. The
        // runOn calls below follow the same convention.
        const std::string failure = placement.place(*design, std::nullopt);
        if (!failure.empty())
            return fail(failure);
        progress.finishStage();
        return true;
    }

    // The packer's progress in two stages: its no-fit polygons, then its
    // placement.
    void showPackingProgress(int percent)
    {
        // Each part of the packer's scale is stretched to 0 to 100. If, for illustration, the
        // parts were ordered at 10 and the polygons done at 60, a value of 35 would show as (35 -
        // 10) * 100 / 50 = 50.
        if (percent < kProgressNfpsDone) {
            progress.update((percent - kProgressPartsOrdered) * 100 / (kProgressNfpsDone - kProgressPartsOrdered));
            return;
        }
        // The first value at or above the limit brings the polygon stage to 100 and opens the
        // placement stage. `placing` makes this happen once; without it each further value would
        // start the stage anew.
        if (!placing) {
            placing = true;
            progress.update(100);
            progress.startStage("placement");
        }
        progress.update((percent - kProgressNfpsDone) * 100 / (kProgressPlaced - kProgressNfpsDone));
    }

    // Packs all top-level items in one run, then turns the outcome into the list of beds that the
    // later stages walk through. The run counts as failed as soon as one item is left over, even
    // if the others were placed.
    bool packItems()
    {
        const QList<LayoutItem*> parts = placement.topLevelItems();
        const QString id = QString::fromLatin1(kPackingAlgorithmId);
        progress.startStage("no-fit polygons");
        runProgress = [this](int percent) { showPackingProgress(percent); };
        std::shared_ptr<Algorithm> packer;
        const std::string failure =
            placement.runOn(*loader, id, loader->find(id)->descriptor.parameters, parts, packer);
        // Cleared before the failure is looked at, so that it is reset on both paths and the later
        // preview runs cannot draw packing percentages.
        runProgress = {};
        if (!failure.empty())
            return fail(failure);
        progress.finishStage();
        const PackingOutcome outcome = packingOutcome(placement.hostScene.scene, parts, packer->children);
        for (const PackedBin& bin : outcome.bins) {
            info << "bed: " << binText(bin) << '\n';
            // The outcome names a bed only by its job id; the pointer kept here is the scene's own
            // object, which this class uses but does not delete.
            beds.append(placement.hostScene.scene.findJob(bin.jobId));
        }
        // All items left over are reported before the stage gives up, so that one run shows the
        // whole list.
        for (const int unplaced : outcome.unplacedIds)
            errors << "item " << unplaced << unplacedText(placement.hostScene.scene.itemById(unplaced)) << '\n';
        if (!outcome.unplacedIds.isEmpty())
            return false;
        if (!request.job) {
            bedsToSend = beds;
            return true;
        }
        return chooseBed(*request.job);
    }

    // Why the packer left a part where it was: it encloses no area (the
    // packer places only outlines that do), or it fits on no bed.
    std::string unplacedText(const LayoutItem* part) const
    {
        // An item that is not found yields no outlines, and any_of over an empty list is false, so
        // it gets the same text as an item without area.
        const QVector<QPolygonF> outlines = part ? layoutItemDrawnOutlines(part) : QVector<QPolygonF>();
        // One outline with an area is enough, so a line grouped with a rectangle passes. The
        // absolute value is needed because the sign of the area depends on the direction in which
        // the outline runs.
        const bool enclosesArea = std::any_of(outlines.begin(), outlines.end(), [](const QPolygonF& outline) {
            return std::abs(signedArea(outline)) > kNoAreaMm2;
        });
        if (!enclosesArea)
            return " has no area, so it is not packed onto a bed: engrave packs outlines that enclose an area (put a "
                   "line into a group with the outline it belongs to)";
        const QSize bed = placement.hostScene.scene.bedSize();
        return " fits on no bed: the packer found no place for it on a bed of " + std::to_string(bed.width()) + " x "
            + std::to_string(bed.height()) + " mm";
    }

    bool chooseBed(int id)
    {
        // Collects the ids passed on the way for the message. It is complete only when no bed
        // matched, which is the only case that uses it: with beds 1 and 2, asking for 5 lists "1,
        // 2".
        std::string ids;
        for (PrintJob* bed : beds) {
            if (bed->id == id) {
                bedsToSend = {bed};
                return true;
            }
            ids += (ids.empty() ? "" : ", ") + std::to_string(bed->id);
        }
        return fail("--job " + std::to_string(id) + ": no bed of the packed design is job " + std::to_string(id)
                    + " (its beds are jobs " + ids + ")");
    }

    // Without --report there is nothing to do, and that counts as success. The whole packed scene
    // is written, even when --job narrows what is sent.
    bool writeReport()
    {
        if (!request.report)
            return true;
        try {
            if (*request.report == QLatin1String("-"))
                writeLayoutReport(placement.hostScene.scene, out);
            else
                writeLayoutReport(placement.hostScene.scene, *request.report);
        } catch (const OutputError& error) {
            return fail(printableExcerpt(error.what(), 200));
        }
        return true;
    }

    // The top-level items of `bed` that hold a leaf that is cut.
    QList<LayoutItem*> cutItemsOf(const PrintJob& bed) const
    {
        // An item is taken whole as soon as one of its leaves is cut, so a group can bring along
        // leaves that are not cut themselves.
        QList<LayoutItem*> cut;
        for (LayoutItem* item : topLevelItems(bed)) {
            const QList<LayoutItem*> leaves = item->leafItems();
            if (std::any_of(leaves.begin(), leaves.end(),
                            [this](const LayoutItem* leaf) { return leafEngraving(leaf, resolver).cut; }))
                cut.append(item);
        }
        return cut;
    }

    // The bed with the tool-path preview of its cut items over it; the
    // preview is taken away again.
    std::optional<QImage> toolPathPicture(PrintJob& bed)
    {
        HostScene& hostScene = placement.hostScene;
        std::shared_ptr<Algorithm> preview;
        const QString id = QString::fromLatin1(TraceRouterAlgorithm::kId);
        const std::string failure =
            placement.runOn(*loader, id, loader->find(id)->descriptor.parameters, cutItemsOf(bed), preview);
        if (!failure.empty()) {
            fail(failure);
            return std::nullopt;
        }
        hostScene.scene.clearSelection();
        // The picture must be taken before the undo below, which removes the preview from the
        // scene.
        const QImage picture = jobImage(hostScene.scene, bed);
        CommandProcessor& commands = hostScene.commandProcessor;
        // Undoes only if the current command is the preview just run. If the run left no such
        // command in the history, an undo without this test would take back an earlier command
        // instead.
        if (commands.canUndo() && commands.history.at(commands.currentIndex) == preview)
            commands.undo();
        return picture;
    }

    bool drawBeds()
    {
        progress.startStage("pictures");
        try {
            // The plain pictures are written first, while no preview is in the scene. Pictures are
            // made of every bed, also of those that --job leaves out of the sending.
            writeJobImages(placement.hostScene.scene, request.folder);
            for (PrintJob* bed : beds) {
                const std::optional<QImage> picture = toolPathPicture(*bed);
                if (!picture)
                    return false;
                const QString path = outputPath(QStringLiteral("toolpath-%1.png").arg(bed->id));
                writePngFile(path, *picture);
                info << jobName(*bed) << ": the bed in " << shown(outputPath(QStringLiteral("job-%1.png").arg(bed->id)))
                     << ", its tool path in " << shown(path) << '\n';
            }
        } catch (const OutputError& error) {
            return fail(printableExcerpt(error.what(), 200));
        }
        progress.finishStage();
        return true;
    }

    // Without --ip the receiver has to exist before the connection is opened, because its port is
    // known only once it listens, and the driver is then pointed at that port.
    // DriverConnection::open is handed the error stream, so a null result is passed on without a
    // message.
    bool openEngraver()
    {
        DriverRequest driver;
        driver.folder = plugins.driverFolder;
        driver.ip = request.ip;
        driver.port = request.port;
        if (!request.ip) {
            try {
                receiver = std::make_unique<LocalLpdReceiver>(request.folder);
            } catch (const std::runtime_error& error) {
                return fail(printableExcerpt(error.what(), 200));
            }
            driver.ip = "127.0.0.1";
            driver.port = std::to_string(receiver->port());
            info << "engraver: none given (--ip), so a receiver of our own on 127.0.0.1 port " << receiver->port()
                 << " takes the jobs and keeps them in " << shown(request.folder) << '\n';
        }
        connection = DriverConnection::open(driver, errors);
        return connection != nullptr;
    }

    // Stops at the first bed that fails; the beds before it have been sent already and are not
    // taken back.
    bool engraveBeds()
    {
        for (PrintJob* bed : bedsToSend) {
            if (!engraveBed(*bed))
                return false;
        }
        return true;
    }

    // The order of choice is --dpi, then the current device's resolution, then the engraver's
    // standard one. Assembly and bedDots both ask here, so the picture read back has the same
    // scale as the job that was sent.
    float dpi()
    {
        if (request.dpi)
            return float(*request.dpi);
        const DeviceEntry* device = placement.hostScene.settingsHub.currentDevice();
        return float(device ? device->resolution : Lumbra::Job::kEngraverDotsPerInch);
    }

    std::optional<AssembledJob> assemble(PrintJob& bed)
    {
        const std::string name = jobName(bed);
        progress.startStage(name + " rasterizing");
        bool planning = false;
        // The callback holds `name` and `planning` by reference, which is sound because it is used
        // only during assembleBedJob below. `planning` starts the second stage once, at the first
        // report from it.
        const BedProgress stages = [&](BedStage stage, int percent) {
            if (stage == BedStage::Planning && !planning) {
                planning = true;
                progress.startStage(name + " planning");
            }
            progress.update(percent);
        };
        // The title drops only the last suffix of the file name: "plate.v2.json" gives "plate.v2
        // bed 1" for bed 1.
        const JobIdentity identity{QFileInfo(request.design).completeBaseName().toStdString() + " bed "
                                       + std::to_string(bed.id),
                                   lpdJobNumber(bed), "layouthost"};
        try {
            AssembledJob assembled = assembleBedJob(bed, resolver, dpi(), identity, stages);
            progress.finishStage();
            return assembled;
        } catch (const BedJobError& error) {
            fail(name + ": " + printableExcerpt(error.what(), 200));
            return std::nullopt;
        }
    }

    // Sends on a thread of its own, so that the progress line can follow the
    // bytes the local receiver takes meanwhile.
    std::string sendShowingProgress(const Lumbra::Drivers::DeviceJob& job)
    {
        // Until a new data file begins, the receiver's figures still describe the bed before.
        // Remembering the count of files started keeps the finished transfer of that bed from
        // showing as progress of this one.
        const std::size_t started = receiver ? receiver->transfer().dataFilesStarted : 0;
        // The launch policy has to be named: a deferred task would never report `ready`, and the
        // loop below would not end. `job` may be held by reference because this function does not
        // return before the send is over.
        std::future<std::string> sending = std::async(std::launch::async, [this, &job] { return connection->send(job); });
        while (sending.wait_for(kSendPollInterval) != std::future_status::ready) {
            const LpdTransfer transfer = receiver ? receiver->transfer() : LpdTransfer();
            // The test for more than 0 also guards the division. Multiplying by 100 first keeps
            // the fraction in whole numbers: 250 of 1000 bytes give 25, where dividing first would
            // give 0.
            if (transfer.dataFilesStarted > started && transfer.announcedBytes > 0)
                progress.update(int(100 * transfer.receivedBytes / transfer.announcedBytes));
        }
        const std::string failure = sending.get();
        if (failure.empty())
            progress.update(100);
        return failure;
    }

    // Takes one bed through all its steps: assembly, figures, sending and, with a receiver of our
    // own, the read-back.
    bool engraveBed(PrintJob& bed)
    {
        const std::string name = jobName(bed);
        const std::optional<AssembledJob> assembled = assemble(bed);
        if (!assembled)
            return false;
        const JobFigures figures = jobFigures(assembled->device.job);
        info << name << ": " << figures.chunkCount << (figures.chunkCount == 1 ? " chunk, " : " chunks, ")
             << figures.rasterDots << " raster dots, " << QString::number(figures.cutLengthMm, 'f', 1).toStdString()
             << " mm of cuts\n";
        for (const ItemNote& note : assembled->notes)
            info << name << ": item " << note.itemId << ' ' << note.text << '\n';
        // Tested after the notes are printed, so that what they say about the items is on screen
        // before the bed is given up.
        if (figures.chunkCount == 0)
            return fail(name + ": nothing to send, no item of the bed is engraved");

        progress.startStage(name + " sending");
        // Has to be read before the send starts. Both receivedJob and receiverProblemText compare
        // with this count to tell problems of this job from those of earlier ones.
        receiverProblemsSeen = receiver ? receiver->problemCount() : 0;
        const std::string failure = sendShowingProgress(assembled->device.job);
        if (!failure.empty())
            return fail(name + ": not sent: " + failure + receiverProblemText());
        progress.finishStage();
        info << name << ": sent to " << connection->address() << ", the engraver acknowledged every step\n";
        // An engraver given with --ip keeps no file that could be read here, so for it the
        // acknowledged send is the end.
        return !receiver || readBack(bed);
    }

    QSize bedDots(const PrintJob& bed)
    {
        // At 600 dpi and 25.4 mm to the inch, a bed 300 mm wide is 7086.6 dots, which rounds to
        // 7087; plain conversion to int would cut it to 7086.
        const double dotsPerMm = double(dpi()) / Lumbra::Job::kMillimetresPerInch;
        return QSize(int(std::lround(bed.device.bedWidth * dotsPerMm)), int(std::lround(bed.device.bedHeight * dotsPerMm)));
    }

    std::optional<ReceivedJob> receivedJob(const PrintJob& bed)
    {
        const std::string number = lpdJobNumber(bed);
        // The wait is for the total of jobs kept so far, not for one more, hence the running
        // count: the second bed waits until there are two. It must go up once for each bed sent,
        // and this is the only place that does it. A new problem ends the wait early.
        const std::vector<ReceivedJob> kept =
            receiver->waitForJobsOrProblem(++sentJobs, receiverProblemsSeen, kReceiverWait);
        // Searched from the newest, so that of several kept jobs with the same number the last one
        // is taken.
        for (auto job = kept.rbegin(); job != kept.rend(); ++job) {
            if (job->number == number)
                return *job;
        }
        const std::vector<std::string> problems = receiver->problems();
        // The "60 s" in the text is written out by hand and has to be changed together with
        // kReceiverWait.
        fail(jobName(bed) + ": the local receiver kept no job " + number
             + (problems.empty() ? std::string(" within 60 s") : ": " + printableExcerpt(problems.back(), 300)));
        return std::nullopt;
    }

    // What the receiver of our own said since the job began to be sent, as
    // the end of a line: its reason for refusing is the driver's reply byte.
    std::string receiverProblemText() const
    {
        if (!receiver)
            return std::string();
        const std::vector<std::string> problems = receiver->problems();
        // No more problems than before the send means that the receiver has nothing to say about
        // this job.
        if (problems.size() <= receiverProblemsSeen)
            return std::string();
        return "; the receiver of our own: " + printableExcerpt(problems.back(), 300);
    }

    bool readBack(const PrintJob& bed)
    {
        const std::string name = jobName(bed);
        progress.startStage(name + " read-back");
        const std::optional<ReceivedJob> job = receivedJob(bed);
        if (!job)
            return false;
        // Works from the data file the receiver kept and not from the scene, so the pictures show
        // what was really sent.
        const JobReadback readback = readBackDataFile(job->dataFilePath, bedDots(bed));
        if (!readback.error.isEmpty())
            return fail(name + ": " + printableExcerpt(readback.error.toStdString(), 300));
        const QString burned = outputPath(QStringLiteral("burned-%1.png").arg(bed.id));
        const QString vectors = outputPath(QStringLiteral("vectors-%1.png").arg(bed.id));
        try {
            writePngFile(burned, readback.burnedDots);
            writePngFile(vectors, readback.vectors);
        } catch (const OutputError& error) {
            return fail(printableExcerpt(error.what(), 200));
        }
        progress.finishStage();
        info << name << ": read back from " << shown(outputPath(QFileInfo(job->dataFilePath).fileName()))
             << ": the raster rows in " << shown(burned)
             << ", the cuts as hp2xx draws them in " << shown(vectors) << '\n';
        return true;
    }

    // The order of the members matters. `request` comes before `info`, which is chosen from it;
    // `runProgress` comes before `placement`, whose callback uses it; and `placement` comes before
    // `resolver`, which is built from its settings.
    const EngraveRequest request;
    // Held by reference, as are the streams, so the caller's objects must outlive the run.
    const HostPlugins& plugins;
    std::ostream& info; // what the command says; the error stream when the report goes to standard output
    std::ostream& out;
    std::ostream& errors;
    ProgressLine progress;
    std::function<void(int)> runProgress; // where the progress of the run in progress goes
    bool placing = false;
    DesignPlacement placement;
    const SettingsResolver resolver = hubResolver(placement.hostScene.settingsHub);
    // Null until findAlgorithms has run.
    AlgorithmLoader* loader = nullptr;
    QList<PrintJob*> beds;       // every bed of the packed design, in ascending job id
    QList<PrintJob*> bedsToSend; // those of them that are sent (--job)
    // Declared before `connection`, so that on destruction the connection goes first, while the
    // receiver at its other end still exists.
    std::unique_ptr<LocalLpdReceiver> receiver;
    std::unique_ptr<DriverConnection> connection;
    std::size_t sentJobs = 0;
    std::size_t receiverProblemsSeen = 0;
};

} // namespace

int runEngraveCommand(const QStringList& arguments, const HostPlugins& plugins, std::ostream& out,
                      std::ostream& errors)
{
    CommandLine commandLine(kEngraveSynopsis);
    const EngraveOptions options(commandLine.parser);
    // A value means that the command is already over, as after --help or a usage error, and is
    // passed on as the exit code; an empty one means to go on.
    if (const std::optional<int> exitCode = commandLine.parse(arguments, 1, out, errors))
        return *exitCode;
    std::string problem;
    std::optional<EngraveRequest> request = options.read(commandLine.parser, &problem);
    if (!request)
        return commandLine.refuse(problem, errors);
    // The same choice as in EngraveRun, made here as well because the loader's lines must not get
    // into a report on standard output either.
    std::ostream& info = request->report == QStringLiteral("-") ? errors : out;
    // A named object, so that it lives until the run has returned; a temporary would be gone
    // before findAlgorithms asks for the loader.
    const AlgorithmLoader::LogStreams log(info, errors);
    return EngraveRun(std::move(*request), plugins, out, errors).run();
}

} // namespace host
