// The shipped sample design engraved by the built program as a user runs
// it, without an engraver: judged by the outlines its report draws, by the
// bytes the local receiver kept (the HP-GL read here, and by hp2xx), by the
// pictures, and against "layouthost raster" of the bitmap item. The laser
// settings each outline must be cut with come from the design file itself,
// read here by the mapping rule (own settings first, else the last mapping
// whose colour, pen width or id matches).
#include "HostProgramRun.h"
#include "DrawnPackingJudge.h"
#include "HostTestPlugins.h"
#include "LayoutCommandRun.h"
#include "engrave/PictureChecks.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <set>

using hosttest::CommandRun;
using hosttest::occurrences;
using hosttest::runHost;

namespace {

// A resolution that keeps the pictures small while every stage works as at
// the engraver's 600 dpi.
constexpr int kDpi = 200;
// hp2xx at one pixel a dot: dot (x, y) is the centre of pixel (x + 3, y + 3),
// and its lines reach 3 pixels to either side.
constexpr int kHp2xxOffset = 3;
constexpr int kHp2xxHalfLine = 3;

QString sampleEngraveDesign()
{
    return QStringLiteral(LAYOUT_SAMPLES_DIR "/engrave.json");
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QPointF dotsOf(const QPointF& mm)
{
    return mm * kDpi / 25.4;
}

// One cut of the vector section: the settings in force and its points, from
// the PU that starts it through its PD points, in dots.
struct HpglRun {
    double power = NAN;
    double speed = NAN;
    std::vector<QPointF> points;
};

// The HP-GL statements of a text: a two-letter mnemonic and the numbers
// after it, up to the next mnemonic or ';' (HP-GL needs no ';' before a
// mnemonic).
std::vector<std::pair<QByteArray, std::vector<double>>> hpglStatements(const QByteArray& text)
{
    std::vector<std::pair<QByteArray, std::vector<double>>> statements;
    int at = 0;
    while (at < text.size()) {
        if (!std::isalpha(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        const QByteArray name = text.mid(at, 2);
        int end = at + 2;
        while (end < text.size() && text[end] != ';' && !std::isalpha(static_cast<unsigned char>(text[end])))
            ++end;
        std::vector<double> numbers;
        for (const QByteArray& number : text.mid(at + 2, end - at - 2).split(',')) {
            if (!number.isEmpty())
                numbers.push_back(number.toDouble());
        }
        statements.emplace_back(name, numbers);
        at = end;
    }
    return statements;
}

// The cuts of every vector section of a data file ("ESC % 1 B" up to the
// next ESC): YP sets the power, ZS the speed, PU x,y starts a run and
// PD x,y,... continues it.
std::vector<HpglRun> hpglRuns(const QByteArray& dataFile)
{
    std::vector<HpglRun> runs;
    double power = NAN;
    double speed = NAN;
    for (int at = dataFile.indexOf("\x1b%1B"); at >= 0; at = dataFile.indexOf("\x1b%1B", at + 1)) {
        const int end = dataFile.indexOf('\x1b', at + 1);
        for (const auto& [name, numbers] : hpglStatements(dataFile.mid(at + 4, end < 0 ? -1 : end - at - 4))) {
            if (name == "YP" && numbers.size() == 1) {
                power = numbers[0];
            } else if (name == "ZS" && numbers.size() == 1) {
                speed = numbers[0];
            } else if (name == "PU" && numbers.size() == 2) {
                runs.push_back({power, speed, {QPointF(numbers[0], numbers[1])}});
            } else if (name == "PD" && !runs.empty()) {
                for (std::size_t k = 0; k + 1 < numbers.size(); k += 2)
                    runs.back().points.emplace_back(numbers[k], numbers[k + 1]);
            }
        }
    }
    // The section's opening PU0,0 and the moves between items cut nothing.
    runs.erase(std::remove_if(runs.begin(), runs.end(), [](const HpglRun& run) { return run.points.size() < 2; }),
               runs.end());
    return runs;
}

struct Settings {
    double power = 10; // PrintSettings' defaults
    double speed = 10;
    bool alsoCut = false;
};

Settings settingsOf(const QJsonObject& settings)
{
    Settings read;
    read.power = settings.value("power").toDouble(read.power);
    read.speed = settings.value("speed").toDouble(read.speed);
    read.alsoCut = settings.value("alsoCut").toBool(false);
    return read;
}

// A leaf of the design file: what the engraver must do with it.
struct DesignLeaf {
    QJsonObject shape;
    bool bitmap = false;
    Settings settings;
};

// The sample's leaves by id, each with the settings the design gives it.
class DesignSettings {
public:
    explicit DesignSettings(const QJsonObject& design)
    {
        for (const QJsonValue& profile : design.value("profiles").toArray())
            profiles[profile.toObject().value("name").toString()] = settingsOf(profile.toObject().value("settings").toObject());
        mappings = design.value("mappings").toArray();
        for (const QJsonValue& shape : design.value("shapes").toArray())
            addLeaves(shape.toObject());
    }

    std::map<int, DesignLeaf> leaves;

private:
    void addLeaves(const QJsonObject& shape)
    {
        const QJsonArray children = shape.value("children").toArray();
        for (const QJsonValue& child : children)
            addLeaves(child.toObject());
        if (!children.isEmpty())
            return;
        DesignLeaf leaf{shape, shape.contains("image"), {}};
        leaf.settings = shape.contains("settings") ? settingsOf(shape.value("settings").toObject()) : mapped(shape);
        leaves[shape.value("id").toInt()] = leaf;
    }

    Settings mapped(const QJsonObject& shape) const
    {
        std::optional<Settings> settings;
        for (const QJsonValue& value : mappings) {
            const QJsonObject mapping = value.toObject();
            const bool matches =
                (mapping.contains("color")
                 && mapping.value("color").toString().toLower() == shape.value("color").toString().toLower())
                || (mapping.contains("penWidth") && mapping.value("penWidth").toDouble() == shape.value("penWidth").toDouble(1))
                || (mapping.contains("id") && mapping.value("id").toInt() == shape.value("id").toInt());
            if (matches)
                settings = profiles.at(mapping.value("profile").toString());
        }
        EXPECT_TRUE(settings) << "the sample maps every leaf; shape " << shape.value("id").toInt() << " is not";
        return settings.value_or(Settings());
    }

    std::map<QString, Settings> profiles;
    QJsonArray mappings;
};

struct ReportLeaf {
    int id = -1;
    int topLevelId = -1;
    QVector<QPolygonF> outlinesMm;
};

struct ReportBed {
    int jobId = 0;
    QSizeF bedMm;
    std::vector<ReportLeaf> leaves;
};

std::vector<ReportBed> reportBeds(const QByteArray& json)
{
    std::vector<ReportBed> beds;
    for (const QJsonValue& jobValue : QJsonDocument::fromJson(json).object().value("jobs").toArray()) {
        const QJsonObject job = jobValue.toObject();
        ReportBed bed;
        bed.jobId = job.value("id").toInt();
        bed.bedMm = QSizeF(job.value("bedMm").toArray().at(0).toDouble(), job.value("bedMm").toArray().at(1).toDouble());
        std::map<int, int> parents;
        for (const QJsonValue& itemValue : job.value("items").toArray()) {
            const QJsonObject item = itemValue.toObject();
            const int id = item.value("id").toInt();
            parents[id] = item.value("parentId").toInt();
            if (item.value("group").toBool())
                continue;
            ReportLeaf leaf;
            leaf.id = id;
            leaf.topLevelId = id;
            while (parents[leaf.topLevelId] != -1)
                leaf.topLevelId = parents[leaf.topLevelId];
            for (const QJsonValue& outline : item.value("outlines").toArray()) {
                QPolygonF polygon;
                for (const QPointF& point : hosttest::pointsOf(outline))
                    polygon << point;
                leaf.outlinesMm.append(polygon);
            }
            bed.leaves.push_back(leaf);
        }
        if (!bed.leaves.empty())
            beds.push_back(bed);
    }
    return beds;
}

// Whether every point of `run` lies within a dot of the leaf's drawn
// vertices and every drawn vertex within a dot of the run.
bool runTraces(const HpglRun& run, const ReportLeaf& leaf)
{
    const auto near = [](const QPointF& p, const std::vector<QPointF>& candidates) {
        return std::any_of(candidates.begin(), candidates.end(),
                           [&p](const QPointF& c) { return std::hypot(p.x() - c.x(), p.y() - c.y()) <= 1.0; });
    };
    std::vector<QPointF> drawn;
    for (const QPolygonF& outline : leaf.outlinesMm) {
        for (const QPointF& point : outline)
            drawn.push_back(dotsOf(point));
    }
    return std::all_of(run.points.begin(), run.points.end(), [&](const QPointF& p) { return near(p, drawn); })
        && std::all_of(drawn.begin(), drawn.end(), [&](const QPointF& p) { return near(p, run.points); });
}

// Whether the 5 x 5 pixels round (x, y) of a grey picture are all darker
// than middle grey.
bool isSolidInk(const QImage& grey, int x, int y)
{
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (grey.constScanLine(y + dy)[x + dx] >= 128)
                return false;
        }
    }
    return true;
}

bool isUniform(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (line[x] != grey.constScanLine(0)[0])
                return false;
        }
    }
    return true;
}

// One run of the program on the sample, shared by the tests below.
class EngraveSample : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir();
        run = new CommandRun(runHost({"engrave", sampleEngraveDesign(), "--dpi", QString::number(kDpi), "--out",
                                      folder->path(), "--report", folder->filePath("report.json")},
                                     QString(), 300000));
        design = new QJsonObject(QJsonDocument::fromJson(fileBytes(sampleEngraveDesign())).object());
        beds = new std::vector<ReportBed>(reportBeds(fileBytes(folder->filePath("report.json"))));
    }

    static void TearDownTestSuite()
    {
        delete beds;
        delete design;
        delete run;
        delete folder;
    }

    void SetUp() override { ASSERT_EQ(run->exitCode, 0) << run->out << run->errors; }

    static QString output(const QString& name) { return folder->filePath(name); }
    static QString output(const char* pattern, int jobId) { return folder->filePath(QString(pattern).arg(jobId)); }
    // A received file of the job: named by its LPD job number, the job id in
    // three digits.
    static QString received(const char* pattern, int jobId)
    {
        return folder->filePath(QString(pattern).arg(jobId, 3, 10, QLatin1Char('0')));
    }

    static QSize bedDots(const ReportBed& bed)
    {
        return QSize(int(std::lround(bed.bedMm.width() * kDpi / 25.4)), int(std::lround(bed.bedMm.height() * kDpi / 25.4)));
    }

    // The raster dots the program says job `jobId` holds.
    static long long rasterDots(int jobId)
    {
        const QRegularExpression line(QStringLiteral("job %1: \\d+ chunks?, (\\d+) raster dots").arg(jobId));
        const QRegularExpressionMatch match = line.match(QString::fromStdString(run->out));
        EXPECT_TRUE(match.hasMatch()) << run->out;
        return match.captured(1).toLongLong();
    }

    static QTemporaryDir* folder;
    static CommandRun* run;
    static QJsonObject* design;
    static std::vector<ReportBed>* beds;
};

QTemporaryDir* EngraveSample::folder = nullptr;
CommandRun* EngraveSample::run = nullptr;
QJsonObject* EngraveSample::design = nullptr;
std::vector<ReportBed>* EngraveSample::beds = nullptr;

} // namespace

TEST_F(EngraveSample, LoadsThePlugInsOnceAndTellsEveryStage)
{
    EXPECT_EQ(occurrences(run->out, "Loading algorithms at: "), 1) << run->out;
    EXPECT_EQ(occurrences(run->out, "libSheetPacker.so\n"), 1) << run->out;
    EXPECT_EQ(occurrences(run->out, "libTraceRouter.so\n"), 1) << run->out;
    EXPECT_LT(run->out.find("libSheetPacker.so\n"), run->out.find("bed: job 0, ")) << run->out;
    ASSERT_GE(beds->size(), 2u) << "the sample holds two beds' worth of parts";
    for (const ReportBed& bed : *beds) {
        const std::string job = "job " + std::to_string(bed.jobId);
        EXPECT_EQ(occurrences(run->out, "bed: " + job + ", "), 1) << run->out;
        EXPECT_EQ(occurrences(run->out, job + ": sent to 127.0.0.1 port "), 1) << run->out;
        EXPECT_EQ(occurrences(run->out, job + ": read back from "), 1) << run->out;
        for (const char* stage : {" rasterizing: done in ", " planning: done in ", " sending: done in ",
                                  " read-back: done in "})
            EXPECT_EQ(occurrences(run->errors, job + stage), 1) << stage << "\n" << run->errors;
    }
    for (const char* stage : {"import: done in ", "no-fit polygons: done in ", "placement: done in ", "pictures: done in "})
        EXPECT_EQ(occurrences(run->errors, stage), 1) << stage << "\n" << run->errors;
    EXPECT_NE(run->errors.find("progress: 100%\n"), std::string::npos) << run->errors;
}

TEST_F(EngraveSample, PackedItemsKeepApartOnTheirBeds)
{
    std::vector<drawnjudge::DrawnItem> items;
    std::set<int> packed;
    for (const ReportBed& bed : *beds) {
        std::map<int, drawnjudge::DrawnItem> parts;
        for (const ReportLeaf& leaf : bed.leaves) {
            drawnjudge::DrawnItem& part = parts[leaf.topLevelId];
            part.name = "item " + std::to_string(leaf.topLevelId);
            part.bin = bed.jobId;
            part.rings += leaf.outlinesMm;
        }
        for (const auto& entry : parts) {
            items.push_back(entry.second);
            packed.insert(entry.first);
        }
    }
    EXPECT_EQ(packed.size(), std::size_t(design->value("shapes").toArray().size())) << "every shape is on a bed";
    const QVector<QPolygonF> bed{QPolygonF(QRectF(QPointF(0, 0), beds->front().bedMm))};
    const std::vector<std::string> problems = drawnjudge::packingProblems(items, bed);
    EXPECT_TRUE(problems.empty()) << drawnjudge::joined(problems);
}

TEST_F(EngraveSample, WritesEveryPictureAndNoneIsBlank)
{
    for (const ReportBed& bed : *beds) {
        for (const char* picture : {"job-%1.png", "toolpath-%1.png", "vectors-%1.png"}) {
            const QImage image(output(picture, bed.jobId));
            ASSERT_FALSE(image.isNull()) << output(picture, bed.jobId).toStdString();
            EXPECT_FALSE(isUniform(image)) << output(picture, bed.jobId).toStdString();
        }
        const QImage burned(output("burned-%1.png", bed.jobId));
        ASSERT_EQ(burned.size(), bedDots(bed)) << "one pixel a dot of the whole bed";
        EXPECT_EQ(isUniform(burned), rasterDots(bed.jobId) == 0) << "job " << bed.jobId;
        EXPECT_NE(QImage(output("toolpath-%1.png", bed.jobId)), QImage(output("job-%1.png", bed.jobId)))
            << "the tool path is drawn over the bed";
    }
    QDir kept(folder->path());
    EXPECT_TRUE(kept.entryList({".engrave-*"}, QDir::Files | QDir::Hidden).isEmpty()) << "no probe or temporary file is left";
}

// The receiver keeps a job only once the whole LPD sequence has come in:
// the receive-job command, the control file and the data file.
TEST_F(EngraveSample, TheReceiverKeptEachJobsControlAndDataFile)
{
    for (const ReportBed& bed : *beds) {
        const QString number = QString::number(bed.jobId);
        const QByteArray lpdNumber = QString("%1").arg(bed.jobId, 3, 10, QLatin1Char('0')).toLatin1();
        const QByteArray control = fileBytes(received("job-%1.cf", bed.jobId));
        EXPECT_TRUE(control.startsWith("H")) << control.toStdString();
        EXPECT_NE(control.indexOf("\nPlayouthost\n"), -1) << control.toStdString();
        EXPECT_NE(control.indexOf("\nJengrave bed " + number.toLatin1() + "\n"), -1) << control.toStdString();
        EXPECT_NE(control.indexOf("\nldfA" + lpdNumber), -1) << control.toStdString();
        const QByteArray data = fileBytes(received("job-%1.df", bed.jobId));
        EXPECT_TRUE(data.startsWith("\x1b%-12345X@PJL JOB NAME=engrave bed " + number.toLatin1() + "\r\n"));
        EXPECT_TRUE(data.endsWith("\x1b%-12345X@PJL EOJ \r\n")) << "the trailer closes the job";
    }
}

// hp2xx, a reader that is not ours, draws the vector section where the cut
// outlines lie: the bounding boxes agree within a dot, every drawn point of
// a cut outline has ink under it, and no ink lies away from them.
TEST_F(EngraveSample, Hp2xxDrawsTheCutsWhereTheOutlinesAre)
{
    const DesignSettings settings(*design);
    for (const ReportBed& bed : *beds) {
        const QImage drawn = QImage(output("vectors-%1.png", bed.jobId)).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(drawn.isNull());
        QImage expected(drawn.size(), QImage::Format_Grayscale8);
        expected.fill(255);
        QPainter painter(&expected);
        painter.setPen(QPen(Qt::black, 2 * (kHp2xxHalfLine + 1) + 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.translate(kHp2xxOffset + 0.5, kHp2xxOffset + 0.5);
        QRectF outlineBox;
        std::vector<QPointF> samples;
        for (const ReportLeaf& leaf : bed.leaves) {
            const DesignLeaf& designed = settings.leaves.at(leaf.id);
            if (designed.bitmap && !designed.settings.alsoCut)
                continue;
            for (const QPolygonF& outline : leaf.outlinesMm) {
                QPolygonF dots;
                for (const QPointF& point : outline)
                    dots << dotsOf(point);
                painter.drawPolyline(dots);
                outlineBox |= dots.boundingRect();
                for (int k = 1; k < dots.size(); ++k) {
                    const QLineF edge(dots[k - 1], dots[k]);
                    for (double t = 0; t <= edge.length(); t += 2.0)
                        samples.push_back(edge.pointAt(edge.length() > 0 ? t / edge.length() : 0));
                }
            }
        }
        painter.end();

        // The engraver takes whole dots: the box of the outlines rounded to
        // them, grown by hp2xx's margin and half its line.
        const QRect ink = engravetest::inkBox(drawn);
        EXPECT_NEAR(ink.left(), std::round(outlineBox.left()) + kHp2xxOffset - kHp2xxHalfLine, 1.0) << "job " << bed.jobId;
        EXPECT_NEAR(ink.top(), std::round(outlineBox.top()) + kHp2xxOffset - kHp2xxHalfLine, 1.0) << "job " << bed.jobId;
        EXPECT_NEAR(ink.right(), std::round(outlineBox.right()) + kHp2xxOffset + kHp2xxHalfLine, 1.0)
            << "job " << bed.jobId;
        EXPECT_NEAR(ink.bottom(), std::round(outlineBox.bottom()) + kHp2xxOffset + kHp2xxHalfLine, 1.0)
            << "job " << bed.jobId;

        std::size_t bare = 0;
        for (const QPointF& sample : samples) {
            const int x = int(std::lround(sample.x())) + kHp2xxOffset;
            const int y = int(std::lround(sample.y())) + kHp2xxOffset;
            bare += drawn.constScanLine(std::clamp(y, 0, drawn.height() - 1))[std::clamp(x, 0, drawn.width() - 1)] >= 128;
        }
        EXPECT_EQ(bare, 0u) << "points of cut outlines without ink, of " << samples.size() << " on job " << bed.jobId;
        // hp2xx leaves hair lines of its own between the inner corners of
        // sharp points (the stars'); its lines are 7 pixels wide, so only
        // ink whose whole 5 x 5 neighbourhood is ink counts as drawn.
        std::size_t stray = 0;
        for (int y = 2; y + 2 < drawn.height(); ++y) {
            for (int x = 2; x + 2 < drawn.width(); ++x)
                stray += isSolidInk(drawn, x, y) && expected.constScanLine(y)[x] >= 128;
        }
        EXPECT_EQ(stray, 0u) << "ink away from every cut outline on job " << bed.jobId;
    }
}

// Each outline is cut with the power and speed its colour's profile (or its
// own settings, or its id's mapping) gives, read from the bytes received.
TEST_F(EngraveSample, EachOutlineIsCutWithTheSettingsOfItsColour)
{
    const DesignSettings settings(*design);
    std::set<std::pair<double, double>> used;
    std::map<QString, std::set<std::pair<double, double>>> byColour;
    for (const ReportBed& bed : *beds) {
        const std::vector<HpglRun> runs = hpglRuns(fileBytes(received("job-%1.df", bed.jobId)));
        std::size_t cutLeaves = 0;
        for (const ReportLeaf& leaf : bed.leaves) {
            const DesignLeaf& designed = settings.leaves.at(leaf.id);
            if (designed.bitmap && !designed.settings.alsoCut)
                continue;
            ++cutLeaves;
            std::vector<const HpglRun*> tracing;
            for (const HpglRun& run : runs) {
                if (runTraces(run, leaf))
                    tracing.push_back(&run);
            }
            ASSERT_EQ(tracing.size(), 1u) << "cuts along item " << leaf.id;
            EXPECT_EQ(tracing[0]->power, designed.settings.power) << "item " << leaf.id;
            EXPECT_EQ(tracing[0]->speed, designed.settings.speed) << "item " << leaf.id;
            used.insert({tracing[0]->power, tracing[0]->speed});
            if (!designed.shape.contains("settings"))
                byColour[designed.shape.value("color").toString()].insert({tracing[0]->power, tracing[0]->speed});
        }
        EXPECT_EQ(runs.size(), cutLeaves) << "one cut per outline on job " << bed.jobId;
    }
    EXPECT_GE(used.size(), 2u) << "the sample's profiles cut with different power and speed";
    EXPECT_NE(byColour.at("#d02020"), byColour.at("#2040d0")) << "red is cut, blue is engraved";
}

// The rows the receiver got for the bitmap item, decoded, are the rows
// "layouthost raster" makes of the same item where the packer put it.
TEST_F(EngraveSample, TheBurnedDotsAreTheRasterCommandsDots)
{
    const DesignSettings settings(*design);
    const auto bitmap = std::find_if(settings.leaves.begin(), settings.leaves.end(),
                                     [](const auto& entry) { return entry.second.bitmap; });
    ASSERT_NE(bitmap, settings.leaves.end());
    const int id = bitmap->first;
    const ReportBed* onBed = nullptr;
    const ReportLeaf* packed = nullptr;
    for (const ReportBed& bed : *beds) {
        for (const ReportLeaf& leaf : bed.leaves) {
            if (leaf.id == id) {
                onBed = &bed;
                packed = &leaf;
            }
        }
    }
    ASSERT_NE(packed, nullptr);

    // The item alone, where the packer moved it (it is not turned): its
    // outline starts at its origin, so the report's first point is its place.
    QJsonObject shape = bitmap->second.shape;
    const QJsonArray designed = shape.value("outlines").toArray().at(0).toArray();
    const QPointF shift = packed->outlinesMm.front().front() - hosttest::pointOf(designed.at(0));
    shape.insert("position", QJsonArray{shift.x(), shift.y()});
    QJsonObject alone = *design;
    alone.insert("shapes", QJsonArray{shape});
    const QString aloneDesign = output("alone.json");
    QFile file(aloneDesign);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(alone).toJson());
    file.close();
    const QString rasterPng = output("raster.png");
    const CommandRun raster =
        runHost({"raster", aloneDesign, "--item", QString::number(id), "--dpi", QString::number(kDpi), "--png", rasterPng});
    ASSERT_EQ(raster.exitCode, 0) << raster.errors;
    const QRegularExpressionMatch placed = QRegularExpression(QStringLiteral("x (\\d+), y (\\d+), width (\\d+), height (\\d+) dots"))
                                               .match(QString::fromStdString(raster.out));
    ASSERT_TRUE(placed.hasMatch()) << raster.out;
    const QRect chunk(placed.captured(1).toInt(), placed.captured(2).toInt(), placed.captured(3).toInt(),
                      placed.captured(4).toInt());

    const QImage rows = QImage(rasterPng).convertToFormat(QImage::Format_Grayscale8);
    const QImage burned = QImage(output("burned-%1.png", onBed->jobId)).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(rows.size(), chunk.size());
    std::size_t differing = 0;
    std::size_t dark = 0;
    for (int y = 0; y < burned.height(); ++y) {
        for (int x = 0; x < burned.width(); ++x) {
            const bool expected = chunk.contains(x, y) && rows.constScanLine(y - chunk.top())[x - chunk.left()] < 128;
            const bool got = burned.constScanLine(y)[x] < 128;
            differing += expected != got;
            dark += got;
        }
    }
    EXPECT_EQ(differing, 0u) << "of " << dark << " burned dots";
    EXPECT_GT(dark, std::size_t(chunk.width()) * chunk.height() / 10);
}
