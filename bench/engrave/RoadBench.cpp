// The engrave road on a full bed: a 300 x 300 mm photo (a 3000-pixel
// photo-like bitmap in its file) at 500 dpi and 200 distinct outlines of 20
// to 200 points, 10 to 26 mm, through the host's own steps: import (the
// design file read, checked and placed with its profiles and mappings),
// packing ("PackSheets" with its defaults, all items together), rasterizing
// and planning (the bed's device job), encoding (the data file built in
// memory as the driver builds it) and sending (the driver's sendJob to the
// local receiver, which encodes again, then the receiver keeping it).
//
// Each stage's time and its peak resident memory above the memory it
// started with; the whole road's peak above the memory before the import.
// Beside them, in the same run: the goals (the whole road under 10 s on 8
// threads; its peak no more than the data file plus the bitmap plus 64 MB)
// and the floor of sending, the same number of bytes through a plain
// loopback TCP connection. Every result is checked: every part on the one
// bed, the raster chunk as large as the photo's box, one cut per outline,
// the data file the receiver kept as long as the one encoded.
#include "RoadBench.h"

#include "ProcessMemory.h"

#include "BedJobAssembly.h"
#include "BlobOutline.h"
#include "DataFileBuffer.h"
#include "DesignPlacement.h"
#include "DriverConnection.h"
#include "KorrinVexaDriver.h"
#include "LayoutReport.h"
#include "LeafEngraving.h"
#include "LocalLpdReceiver.h"
#include "PackingSummary.h"
#include "PhotoItems.h"

#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmLoader.h"
#include "algorithm/AutomaticPacking.h"
#include "device/VectorCommand.h"
#include "items/LayoutItem.h"
#include "scene/PrintJob.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <netinet/in.h>
#include <omp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace enginebench {
namespace {

// 3000 pixels over 300 mm are 254 pixels per inch, so at 500 dpi the photo becomes about 5906 dots
// a side, nearly two dots per bitmap pixel.
constexpr double kPhotoMm = 300.0;
constexpr int kPhotoPixels = 3000;
constexpr int kOutlines = 200;
constexpr float kRoadDpi = 500.0f;
constexpr double kRoadGoalSeconds = 10.0;
constexpr double kMemorySlackMb = 64.0;

QJsonArray point(double x, double y)
{
    return QJsonArray{x, y};
}

// A closed blob outline of `points` points (testsupport::blobOutline) as
// the design file gives it.
QJsonArray blob(std::mt19937& engine, int points, double sizeMm)
{
    const QPolygonF outline = testsupport::blobOutline(engine, points, sizeMm);
    QJsonArray ring;
    for (const QPointF& p : outline)
        ring.append(point(p.x(), p.y()));
    // The first point is added again, so the ring closes itself as the photo's box does; a blob of
    // 20 points takes 21 entries.
    ring.append(point(outline.front().x(), outline.front().y()));
    return ring;
}

QJsonObject profile(const char* name, QJsonObject settings)
{
    return QJsonObject{{"name", name}, {"settings", settings}};
}

// The design file of the road in `folder`, its photo beside it.
QString writeRoadDesign(const QTemporaryDir& folder)
{
    testsupport::photoLikeBitmap(kPhotoPixels).save(folder.filePath("photo.png"));
    QJsonArray shapes;
    // Id 1 is how runRoadChild finds the photo again to measure its bitmap. The outlines take ids
    // 10 to 209, clear of it.
    shapes.append(QJsonObject{
        {"id", 1},
        {"color", "#404040"},
        {"image", "file:photo.png"},
        {"outlines", QJsonArray{QJsonArray{point(0, 0), point(kPhotoMm, 0), point(kPhotoMm, kPhotoMm),
                                           point(0, kPhotoMm), point(0, 0)}}}});
    // The fixed seed gives the children for 1 and 8 threads the same outlines, so their times can
    // be compared.
    std::mt19937 engine(2025);
    std::uniform_int_distribution<int> points(20, 200);
    std::uniform_real_distribution<double> size(10.0, 26.0);
    for (int k = 0; k < kOutlines; ++k)
        shapes.append(QJsonObject{{"id", 10 + k}, {"color", "#d02020"},
                                  {"outlines", QJsonArray{blob(engine, points(engine), size(engine))}}});
    // Colour ties a shape to its profile: #404040 leads to "photo" and #d02020 to "cut". A colour
    // changed in the shapes must change in the mappings too.
    const QJsonObject design{
        {"profiles", QJsonArray{profile("photo", {{"power", 40}, {"speed", 80}, {"ditheringMode", 1},
                                                  {"textureFilter", 1}, {"invertColors", true}}),
                                profile("cut", {{"power", 90}, {"speed", 15}})}},
        {"mappings", QJsonArray{QJsonObject{{"color", "#404040"}, {"profile", "photo"}},
                                QJsonObject{{"color", "#d02020"}, {"profile", "cut"}}}},
        {"shapes", shapes}};
    const QString path = folder.filePath("road.json");
    // QFile closes in its destructor on return, which flushes the JSON before the caller uses the
    // path.
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(design).toJson(QJsonDocument::Compact));
    return path;
}

// Seconds to push `bytes` zero bytes through a loopback TCP connection to a
// reader that drops them; negative when the connection could not be made.
double loopbackSeconds(std::size_t bytes)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still zero at bind, so the system picks a free one; getsockname writes it back
    // into `address`, which the client then connects to.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        return -1.0;
    }
    // Written by the reader thread and looked at here only after the join, so it needs no atomic.
    std::size_t read = 0;
    std::thread reader([&] {
        const int connection = ::accept(listener, nullptr, nullptr);
        std::vector<char> buffer(1 << 16);
        for (ssize_t got; (got = ::recv(connection, buffer.data(), buffer.size(), 0)) > 0;)
            read += std::size_t(got);
        ::close(connection);
    });
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    const auto start = Clock::now();
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::vector<char> block(std::size_t(4) << 20);
        // A short send just advances `sent` by what was taken. If every send takes its whole
        // block, 10 MiB go out as 4, 4 and 2 MiB.
        for (std::size_t sent = 0; sent < bytes;) {
            const ssize_t put = ::send(client, block.data(), std::min(block.size(), bytes - sent), 0);
            if (put <= 0)
                break;
            sent += std::size_t(put);
        }
    }
    ::close(client);
    // The close above must come first: it ends the reader's recv loop with 0, and without it the
    // join would wait forever. Taking the time after the join counts the bytes until they are
    // received, not merely handed to the kernel.
    reader.join();
    const double seconds = secondsSince(start);
    ::close(listener);
    // A transfer cut short counts as failed, since its time would belong to fewer bytes than asked
    // for.
    return read == bytes ? seconds : -1.0;
}

// Times one stage and its peak resident memory above what it started with.
class Stages {
public:
    // Runs `work` at once on the calling thread. A stage cannot return from its caller, so the
    // lambdas leave results and errors in captured variables, which the caller checks afterwards.
    template <typename Work>
    void run(const char* name, Work work)
    {
        const long startKb = statusKilobytes("VmRSS:");
        // Without the reset VmHWM would still hold the highest peak of an earlier stage. A stage
        // that starts at 204800 kB and peaks at 358400 kB prints 150.0.
        resetPeakMemory();
        const auto start = Clock::now();
        work();
        // The name becomes the key: "import" gives import_s and import_peak_mb, which childFigures
        // reads back and the table looks up. Renaming a stage means changing those keys as well.
        std::printf("%s_s %.4f\n%s_peak_mb %.1f\n", name, secondsSince(start), name,
                    (statusKilobytes("VmHWM:") - startKb) / 1024.0);
        // The reset before the next stage wipes the high-water mark, so the road's peak has to be
        // gathered here, stage by stage.
        roadPeakKb = std::max(roadPeakKb, statusKilobytes("VmHWM:"));
    }

    // An absolute size in kilobytes, not one above a stage's start; the memory before the import
    // is taken off when it is printed.
    long roadPeakKb = 0;
};

// runRoadSize searches the output for this prefix and keeps the text up to the line's end, so a
// problem spanning several lines is cut after its first. The result serves as the child's exit
// code.
int fail(const std::string& problem)
{
    std::printf("failure %s\n", problem.c_str());
    return 1;
}

} // namespace

int runRoadChild(int threads)
{
    omp_set_num_threads(threads);
    QTemporaryDir folder;
    const QString designPath = writeRoadDesign(folder);
    AlgorithmLoader& loader = AlgorithmLoader::instance();
    const QString packerId = QString::fromLatin1(kPackingAlgorithmId);
    // Checked before any stage is timed; the packing stage relies on it when it uses the found
    // packer without a test.
    if (loader.find(packerId) == nullptr)
        return fail("no packer beside the benchmark");
    ::malloc_trim(0);
    // The trim above hands freed heap left from writing the design back to the system. Were it
    // still resident, this base would be higher and the road's peak would come out too low.
    const long baseKb = statusKilobytes("VmRSS:");
    Stages stages;
    std::ostringstream messages;
    host::DesignPlacement placement(messages, [](int) {});
    std::string problem;

    stages.run("import", [&] {
        // The design lives only inside this stage; the later ones work from what `placement`
        // holds.
        const std::optional<host::Design> design = host::loadDesign(designPath, messages);
        if (!design || !placement.place(*design, std::nullopt).empty())
            problem = "the design was not placed: " + messages.str();
    });
    if (!problem.empty())
        return fail(problem);
    const QList<LayoutItem*> parts = placement.topLevelItems();
    // Declared outside the stage because runOn fills it and packingOutcome reads its children
    // afterwards.
    std::shared_ptr<Algorithm> packer;
    stages.run("packing", [&] {
        problem = placement.runOn(loader, packerId, loader.find(packerId)->descriptor.parameters, parts, packer);
    });
    if (!problem.empty())
        return fail(problem);
    const host::PackingOutcome outcome = host::packingOutcome(placement.hostScene.scene, parts, packer->children);
    // Past this check there is exactly one bin, which makes bins.front() below valid.
    if (!outcome.unplacedIds.isEmpty() || outcome.bins.size() != 1)
        return fail("the parts do not all lie on one bed (" + std::to_string(outcome.bins.size()) + " beds, "
                    + std::to_string(outcome.unplacedIds.size()) + " parts unplaced)");

    PrintJob* bed = placement.hostScene.scene.findJob(outcome.bins.front().jobId);
    const SettingsResolver resolver = host::hubResolver(placement.hostScene.settingsHub);
    // Must outlive the encoding and sending stages: `job` below is a reference into it.
    std::optional<host::AssembledJob> assembled;
    Clock::time_point planningStarted;
    stages.run("assembly", [&] {
        assembled = host::assembleBedJob(*bed, resolver, kRoadDpi, {"road", "1", "bench"},
                                         [&](host::BedStage stage, int percent) {
                                             // Notes the moment planning reports 0 percent, which
                                             // splits the assembly stage into rasterizing before
                                             // it and planning after it.
                                             if (stage == host::BedStage::Planning && percent == 0)
                                                 planningStarted = Clock::now();
                                         });
    });
    std::printf("planning_s %.4f\n", secondsSince(planningStarted));
    const Lumbra::Drivers::DeviceJob& job = assembled->device.job;
    // The size test guards both indexes, and a missing raster chunk leaves `vector` null too, so
    // testing `vector` alone covers a wrong count and either wrong type.
    const auto* raster = job.chunks.size() == 2 ? dynamic_cast<const Lumbra::Job::RasterChunk*>(job.chunks[0]) : nullptr;
    const auto* vector = raster ? dynamic_cast<const Lumbra::Job::VectorChunk*>(job.chunks[1]) : nullptr;
    // 300 x 500 / 25.4 is 5905.5 dots; the tolerance of 3 accepts whole sizes from 5903 to 5908.
    const double photoDots = kPhotoMm * kRoadDpi / 25.4;
    if (!vector || std::abs(raster->width - photoDots) > 3 || std::abs(raster->height - photoDots) > 3)
        return fail("the job is not the photo's raster chunk and a vector chunk");
    // Power commands stand for cuts here, so the check holds as long as the planner sets the power
    // once per outline.
    const int runs = int(std::count_if(vector->commands.begin(), vector->commands.end(),
                                       [](const auto& c) { return c.type == Lumbra::Job::VectorCommand::SetPower; }));
    if (runs != kOutlines)
        return fail("the cuts are not one per outline: " + std::to_string(runs));

    std::size_t dataFileBytes = 0;
    // Timed on its own and left out of roadSeconds, because sending encodes again and would count
    // it twice. Its peak still enters the road's peak.
    stages.run("encoding", [&] {
        Lumbra::Drivers::DataFileBuffer buffer;
        std::ostream out(&buffer);
        Lumbra::Drivers::KorrinVexaDriver::writeDataFile(job, out);
        dataFileBytes = buffer.size();
    });

    // Created before the request, which needs the port it listens on.
    host::LocalLpdReceiver receiver(folder.filePath("received"));
    host::DriverRequest request;
    request.folder = QCoreApplication::applicationDirPath().toStdString() + "/drivers";
    request.ip = "127.0.0.1";
    request.port = std::to_string(receiver.port());
    const std::unique_ptr<host::DriverConnection> connection = host::DriverConnection::open(request, messages);
    if (!connection)
        return fail("no driver: " + messages.str());
    stages.run("sending", [&] {
        problem = connection->send(job);
        // Waiting inside the stage makes the time include the receiver keeping the job. It is
        // skipped after a failed send, so the driver's own message survives.
        if (problem.empty() && receiver.waitForJobs(1, std::chrono::seconds(60)).size() != 1)
            problem = "the receiver kept no job";
    });
    if (!problem.empty())
        return fail(problem);
    if (receiver.jobs().front().dataFileBytes != dataFileBytes)
        return fail("the receiver kept another data file than the one encoded");

    const LayoutItem* photo = placement.hostScene.scene.itemById(1);
    // The loopback transfer runs here, after the last stage, so its buffers and time stay out of
    // the road's figures.
    std::printf("road_peak_mb %.1f\ndata_file_mb %.1f\nbitmap_mb %.1f\nraster_dots %.0f\nloopback_s %.4f\n",
                (stages.roadPeakKb - baseKb) / 1024.0, dataFileBytes / 1048576.0,
                photo->loadedImage.sizeInBytes() / 1048576.0, double(raster->width) * raster->height,
                loopbackSeconds(dataFileBytes));
    return 0;
}

namespace {

// An empty `failure` marks a good run. With a failure, `values` may hold the figures of just the
// stages that finished before it.
struct RoadFigures {
    std::map<std::string, double> values;
    std::string failure;
};

// Filled by engraveRoad and read by printRoadTable; the map's order puts the row for 1 thread
// before the one for 8.
std::map<int, RoadFigures> roadFigures;

RoadFigures runRoadSize(int threads)
{
    RoadFigures figures;
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--road-child=%1").arg(threads)});
    // The packer's no-fit polygons run on a thread of Qt's pool, where only
    // the environment sets OpenMP's thread count.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_NUM_THREADS"), QString::number(threads));
    child.setProcessEnvironment(environment);
    // Errors go straight to the console, while standard output stays captured for the figures.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    if (!child.waitForStarted(10000) || !child.waitForFinished(600000)) {
        // After the kill the second wait lets the process end before `child` is destroyed. What it
        // had printed is dropped.
        child.kill();
        child.waitForFinished(10000);
        figures.failure = "did not finish within 600 s";
        return figures;
    }
    const std::string output = child.readAllStandardOutput().toStdString();
    figures.values = childFigures(output);
    const std::size_t failure = output.find("failure ");
    // The prefix is 8 characters long: in "failure no packer" the newline is at 17, so 17 - 0 - 8
    // = 9 characters remain, "no packer". Without a newline the count is huge and substr stops at
    // the end.
    if (failure != std::string::npos)
        figures.failure = output.substr(failure + 8, output.find('\n', failure) - failure - 8);
    // Catches a crash or an error code that came without a message; a message from the child takes
    // precedence.
    if (figures.failure.empty() && (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0))
        figures.failure = "the child failed";
    return figures;
}

// The map is not const because operator[] adds a missing key as 0.
double roadSeconds(std::map<std::string, double>& v)
{
    return v["import_s"] + v["packing_s"] + v["assembly_s"] + v["sending_s"];
}

void engraveRoad(benchmark::State& state)
{
    const int threads = int(state.range(0));
    RoadFigures figures;
    for (auto _ : state) {
        figures = runRoadSize(threads);
        if (figures.failure.empty())
            state.SetIterationTime(roadSeconds(figures.values));
    }
    // Stored before the error return, so a failed thread count still gets its row in the table.
    roadFigures[threads] = figures;
    if (!figures.failure.empty())
        return state.SkipWithError(figures.failure.c_str());
    for (const char* key : {"import_s", "packing_s", "assembly_s", "encoding_s", "sending_s", "road_peak_mb"})
        state.counters[key] = figures.values[key];
}

// The manual time is the sum of the child's stages, so starting the process and writing the design
// do not count. One iteration is fixed, or the library would choose the number itself.
BENCHMARK(engraveRoad)->ArgName("threads")->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

void printRoadTable()
{
    // Empty when a benchmark filter left the road out.
    if (roadFigures.empty())
        return;
    std::printf("\nThe engrave road on one bed: a %.0f mm photo at %.0f dpi and %d outlines of 20-200 points:\n",
                kPhotoMm, double(kRoadDpi), kOutlines);
    std::printf("%7s | %8s %8s %10s %8s %8s %8s | %8s %8s | %9s %9s %7s\n", "threads", "import", "packing",
                "rasterize", "plan", "encode", "send", "road (s)", "goal", "peak MB", "goal MB", "ratio");
    for (auto& [threads, figures] : roadFigures) {
        if (!figures.failure.empty()) {
            std::printf("%7d | %s\n", threads, figures.failure.c_str());
            continue;
        }
        auto& v = figures.values;
        const double road = roadSeconds(v);
        // With a data file of 30 MB and a bitmap of 36 MB the goal is 130 MB, and a peak of 117 MB
        // gives the ratio 0.90.
        const double memoryGoal = v["data_file_mb"] + v["bitmap_mb"] + kMemorySlackMb;
        // Rasterizing has no figure of its own: an assembly of 2.00 s with 0.30 s of planning
        // shows as 1.70 s.
        std::printf("%7d | %8.2f %8.2f %10.2f %8.3f %8.3f %8.3f | %8.2f %8s | %9.1f %9.1f %7.2f\n", threads,
                    v["import_s"], v["packing_s"], v["assembly_s"] - v["planning_s"], v["planning_s"], v["encoding_s"],
                    v["sending_s"], road, threads == 8 ? "< 10" : "-", v["road_peak_mb"], memoryGoal,
                    v["road_peak_mb"] / memoryGoal);
        // The time goal is set for 8 threads, so other rows show "-" and no quotient. A road of
        // 7.5 s gives 0.75.
        if (threads == 8)
            std::printf("        road / goal = %.2f (goal: at most 1)\n", road / kRoadGoalSeconds);
        // These peaks are each above their own stage's start, so they neither add up to the road's
        // peak nor need to reach it.
        std::printf("        peak MB by stage: import %.1f, packing %.1f, assembly %.1f, encoding %.1f, sending %.1f; "
                    "data file %.1f MB, bitmap %.1f MB\n",
                    v["import_peak_mb"], v["packing_peak_mb"], v["assembly_peak_mb"], v["encoding_peak_mb"],
                    v["sending_peak_mb"], v["data_file_mb"], v["bitmap_mb"]);
        // The lower bound of 1e-9 keeps the ratio from dividing by zero when loopback_s is missing
        // and reads as 0.
        std::printf("        sending %.1f MB (the driver encodes again, then LPD to the local receiver): %.3f s; "
                    "the same bytes over plain loopback TCP: %.3f s (ratio %.1f)\n",
                    v["data_file_mb"], v["sending_s"], v["loopback_s"], v["sending_s"] / std::max(1e-9, v["loopback_s"]));
    }
}

} // namespace enginebench
