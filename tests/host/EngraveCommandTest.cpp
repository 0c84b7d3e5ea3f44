// The engrave command run in process with the real packer, tool-path
// preview and driver: each way the road cannot go on is one line and its
// exit code, and the jobs reach an engraver on 127.0.0.1 in LPD order, one
// bed after another over one connection.
#include "EngraveCommand.h"

#include "HostTestPlugins.h"
#include "support/FakeLpdPeer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

using namespace enginetest;
using namespace hosttest;

namespace {

// A folder of links to the built plug-ins, so that every loader of the test
// opens the very libraries the program uses (a copy would be loaded a
// second time).
class LinkedPlugins {
public:
    // Each link has the file name of its library. A failure is recorded with EXPECT because the
    // ASSERT macros return from the function, which a constructor doesn't allow.
    explicit LinkedPlugins(const std::vector<std::string>& libraries)
    {
        for (const std::string& library : libraries) {
            const QString target = QString::fromStdString(library);
            EXPECT_TRUE(QFile::link(target, folder.filePath(QFileInfo(target).fileName()))) << library;
        }
    }
    std::string path() const { return folder.path().toStdString(); }

private:
    // Removing the folder at the end deletes the links, not the libraries they point to.
    QTemporaryDir folder;
};

// The folder is made at the first call and then stays until the program ends, so the tests share
// it and its path remains valid for as long as a plug-in may be loaded from it.
const LinkedPlugins& realAlgorithms()
{
    static const LinkedPlugins folder({SHEET_PACKER_PATH, TRACE_ROUTER_PATH});
    return folder;
}

const LinkedPlugins& realDriver()
{
    static const LinkedPlugins folder({ENGRAVER_DRIVER_PATH});
    return folder;
}

// A case that needs an incomplete algorithms folder passes its own; the driver folder is the same
// for all.
host::HostPlugins plugins(const LinkedPlugins& algorithms = realAlgorithms())
{
    return pluginsIn(algorithms.path(), realDriver().path());
}

// Runs the command within the test process and returns its exit code, output and errors. The
// default plug-ins are looked up anew at each call that leaves them out.
CommandRun engrave(const QStringList& arguments, const host::HostPlugins& with = plugins())
{
    return runCommand(host::runEngraveCommand, arguments, with);
}

// The arguments that send the jobs to a peer of the test on this machine. Without them the command
// starts a receiver of its own.
QStringList at(unsigned short port)
{
    return {"--ip", "127.0.0.1", "--port", QString::number(port)};
}

// One shape as JSON, a closed rectangle whose fifth point repeats the first. `more` is put right
// before the closing brace, so it has to start with a comma, as in ", \"settings\": {\"power\":
// 0}".
std::string rectangle(int id, double widthMm, double heightMm, const std::string& more = std::string())
{
    // std::to_string writes six decimals, so 40 becomes 40.000000, which JSON reads as the same
    // number.
    const std::string w = std::to_string(widthMm);
    const std::string h = std::to_string(heightMm);
    return "{\"id\": " + std::to_string(id) + ", \"color\": \"#d02020\", \"outlines\": [[[0, 0], [" + w + ", 0], [" + w
        + ", " + h + "], [0, " + h + "], [0, 0]]]" + more + "}";
}

// `more` follows the list of shapes inside the top-level object and also has to start with a
// comma. Empty `shapes` give an empty list, which is a valid design.
std::string design(const std::string& shapes, const std::string& more = std::string())
{
    return "{\"shapes\": [" + shapes + "]" + more + "}";
}

// Makes the picture in memory, so the tests need no image file, and packs it into the kind of URI
// that a design takes for "image".
std::string photoUri()
{
    QImage image(32, 32, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y) {
        // Every pixel is a multiple of 8 from 0 to 248, so the value always fits the byte. The
        // pixel at x 3, y 1 is 24 ^ 8 = 16. The picture thus has many greys rather than one even
        // tone.
        for (int x = 0; x < image.width(); ++x)
            image.scanLine(y)[x] = uchar((x * 8) ^ (y * 8));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file name from which it could be told.
    image.save(&buffer, "PNG");
    return "data:image/png;base64," + png.toBase64().toStdString();
}

// A folder with a design file and room for the command's outputs.
class Workshop {
public:
    // The file object ends with the constructor, which closes the file, so the command finds the
    // whole design. The folder is a member and already exists when designPath() is called here.
    explicit Workshop(const std::string& json)
    {
        QFile file(designPath());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json.data(), qint64(json.size()));
    }
    QString designPath() const { return folder.filePath("design.json"); }
    // Only a path: the folder isn't made here. A test that needs something in it before the run
    // has to create it first.
    QString out() const { return folder.filePath("out"); }
    QString file(const QString& name) const { return folder.filePath(name); }
    // The design and --out DIR, then `more`.
    QStringList arguments(const QStringList& more = {}) const { return QStringList{designPath(), "--out", out()} + more; }

private:
    QTemporaryDir folder;
};

// The LPD commands of a transcript, with the files skipped by the lengths
// they announce: "job", "control <name>", "data <name>".
std::vector<std::string> lpdSequence(const std::string& transcript)
{
    // Works through the transcript with `at` as the place of the next command. The content of the
    // files is jumped over and never searched, since it may hold line ends and bytes that look
    // like commands.
    std::vector<std::string> sequence;
    std::size_t at = 0;
    while (at < transcript.size()) {
        // A last line without its line end is not a whole command, so the reading stops and
        // returns what it has.
        const std::size_t end = transcript.find('\n', at);
        if (end == std::string::npos)
            break;
        const std::string line = transcript.substr(at, end - at);
        at = end + 1;
        // This has to come before the test for files, because the byte 0x02 starts both the
        // receive-job command and the control-file line. Alone on its line it is a job.
        if (line == "\x02") {
            sequence.push_back("job");
            continue;
        }
        const std::size_t blank = line.find(' ');
        // The size is tested first so that an empty line is never indexed. Behind a line that
        // isn't understood there is no length to jump by, so the entry makes the comparison fail
        // and the reading ends.
        if (line.size() < 2 || blank == std::string::npos || (line[0] != '\x02' && line[0] != '\x03')) {
            sequence.push_back("unexpected line");
            break;
        }
        const bool control = line[0] == '\x02';
        sequence.push_back((control ? "control " : "data ") + line.substr(blank + 1, 6));
        at += std::stoul(line.substr(1, blank - 1)) + (control ? 1 : 0);
    }
    return sequence;
}

} // namespace

// Each case has to end with its exit code and say its error exactly once. The code is 2 where the
// arguments themselves are refused and 1 where they are accepted but the work can't be done.
TEST(EngraveCommand, EachWayTheRoadCannotGoOnIsOneLine)
{
    struct Case {
        const char* name;
        std::string design;
        // A function rather than a list, because the paths of the folder and the port of the
        // engraver are known only once the case runs.
        std::function<QStringList(const Workshop&, unsigned short engraver)> arguments;
        int exitCode;
        // A part of the error output, not all of it: progress lines stand there too, and some
        // messages end in a text of the system.
        std::string error;
        const LinkedPlugins* algorithms = &realAlgorithms();
        const char* stoppedStage = nullptr; // the stage in progress, which says it stopped
    };
    // Each of these folders lacks one of the two algorithms, so the command has to name the one
    // that is missing.
    static const LinkedPlugins previewOnly({TRACE_ROUTER_PATH});
    static const LinkedPlugins packerOnly({SHEET_PACKER_PATH});
    const auto local = [](const Workshop& w, unsigned short) { return w.arguments(); };
    const auto atEngraver = [](const Workshop& w, unsigned short port) { return w.arguments(at(port)); };
    const std::string oneCut = design(rectangle(1, 40, 30));
    // The picture is sound; the case that uses it fails because of its resolution.
    const std::string photo = design(rectangle(1, 40, 30, ", \"image\": \"" + photoUri() + "\""));
    // The resolution 16777216 is the largest that the option accepts, so that case gets past the
    // arguments and fails in the rasterizing. Likewise "--job 3" is a proper number, and only the
    // packed design, whose one bed is job 0, shows that there is no such bed, hence exit code 1.
    // Item 5 is 700 mm wide, more than either side of a bed of 610 x 520. The engraver that can't
    // be reached is a port on which nothing listens, in place of the one the case is given.
    const Case cases[] = {
        {"no packer in the algorithms folder", oneCut, local, 1,
         "the algorithms folder holds no PackSheets: Could not load algorithm: PackSheets\n", &previewOnly},
        {"no tool-path preview in the algorithms folder", oneCut, local, 1,
         "the algorithms folder holds no TraceRouter: Could not load algorithm: TraceRouter\n", &packerOnly},
        {"a design that does not parse", "{\"shapes\": [", local, 1, ": line 1, column 13: not JSON ("},
        {"a mapping to a profile the design does not have",
         design(rectangle(1, 40, 30), ", \"mappings\": [{\"color\": \"#d02020\", \"profile\": \"cut\"}]"), local, 1,
         "mappings[0].profile: \"cut\" is not the name of a profile of the design\n"},
        {"a design without shapes", design(""), local, 1, "the design holds no shapes to engrave\n"},
        {"an item that fits no bed", design(rectangle(1, 40, 30) + ", " + rectangle(5, 700, 100)), local, 1,
         "item 5 fits on no bed: the packer found no place for it on a bed of 610 x 520 mm\n"},
        {"a bitmap that does not rasterize", photo,
         [](const Workshop& w, unsigned short) { return w.arguments({"--dpi", "16777216"}); }, 1,
         "job 0: item 1: its bitmap does not rasterize: ", &realAlgorithms(), "job 0 rasterizing"},
        {"a bed of which nothing is engraved", design(rectangle(1, 40, 30, ", \"settings\": {\"power\": 0}")), local,
         1, "job 0: nothing to send, no item of the bed is engraved\n"},
        {"an engraver that refuses the job", oneCut, atEngraver, 1,
         "job 0: not sent: job not accepted: The engraver refused the job at the receive-job command (reply byte "
         "0x01)\n",
         &realAlgorithms(), "job 0 sending"},
        {"an engraver that cannot be reached", oneCut,
         [](const Workshop& w, unsigned short) { return w.arguments(at(unusedPort())); }, 1,
         "driver is not valid: Could not connect to printer: "},
        {"an address that is none", oneCut,
         [](const Workshop& w, unsigned short) { return w.arguments({"--ip", "engraver.local"}); }, 2,
         "setting \"ip\" is \"engraver.local\": an address is a literal IPv4 or IPv6 address"},
        {"an address out of range", oneCut,
         [](const Workshop& w, unsigned short) { return w.arguments({"--ip", "999.1.1.1"}); }, 2,
         "setting \"ip\" is \"999.1.1.1\": an address is a literal IPv4 or IPv6 address"},
        {"a port out of range", oneCut,
         [](const Workshop& w, unsigned short) { return w.arguments({"--ip", "127.0.0.1", "--port", "70000"}); },
         2, "setting \"port\" is \"70000\": a port is a whole number from 1 to 65535"},
        {"an item without area", design(rectangle(1, 40, 30) + ", {\"id\": 4, \"outlines\": [[[10, 10], [110, 10]]]}"),
         local, 1, "item 4 has no area, so it is not packed onto a bed: "},
        {"an output folder that cannot be written", oneCut,
         [](const Workshop& w, unsigned short) {
             // The folder would have to lie below the design, which is a regular file, so it can't
             // be created whatever rights the user has.
             return QStringList{w.designPath(), "--out", w.designPath() + "/out"};
         },
         1, "cannot write to the folder "},
        {"a report that cannot be written", oneCut,
         [](const Workshop& w, unsigned short) { return w.arguments({"--report", w.out()}); }, 1,
         "cannot write the report "},
        {"a job that is no bed", oneCut, [](const Workshop& w, unsigned short) { return w.arguments({"--job", "3"}); },
         1, "--job 3: no bed of the packed design is job 3 (its beds are jobs 0)\n"},
        {"a port without an address", oneCut,
         [](const Workshop& w, unsigned short) { return w.arguments({"--port", "9100"}); }, 2,
         "--port is the engraver's port and needs --ip"},
        {"a resolution of 0", oneCut, [](const Workshop& w, unsigned short) { return w.arguments({"--dpi", "0"}); }, 2,
         "--dpi needs a whole number of dots per inch from 1 to 16777216, not \"0\"\nusage: layouthost engrave"},
        {"a resolution with a fraction", oneCut,
         [](const Workshop& w, unsigned short) { return w.arguments({"--dpi", "300.5"}); }, 2,
         "--dpi needs a whole number of dots per inch"},
        {"a job that is no number", oneCut,
         [](const Workshop& w, unsigned short) { return w.arguments({"--job", "first"}); }, 2,
         "--job needs the id of a job (a whole number, 0 or more), not \"first\""},
        {"no design", oneCut, [](const Workshop&, unsigned short) { return QStringList{}; }, 2,
         "a design file is needed\nusage: layouthost engrave DESIGN"},
    };
    for (const Case& c : cases) {
        const Workshop workshop(c.design);
        // The peer answers with the byte 0x01, which is a refusal in LPD and appears in the
        // expected message. It runs in every case, also in those that never connect.
        FakeLpdPeer engraver({"\x01"});
        const CommandRun run = engrave(c.arguments(workshop, engraver.port()), plugins(*c.algorithms));
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.errors;
        // Once, not at least once: an error that was passed up and printed again on the way would
        // count as a second.
        EXPECT_EQ(occurrences(run.errors, c.error), 1) << c.name << ": " << run.errors;
        EXPECT_EQ(run.out.find(": sent to "), std::string::npos) << c.name;
        EXPECT_FALSE(QFile::exists(QDir(workshop.out()).filePath("job-000.df"))) << c.name << ": nothing was kept";
        if (c.stoppedStage) {
            // The stage in progress has to close with "stopped after" and must not also claim to
            // be done.
            EXPECT_EQ(occurrences(run.errors, std::string(c.stoppedStage) + ": stopped after "), 1) << c.name;
            EXPECT_EQ(occurrences(run.errors, std::string(c.stoppedStage) + ": done in "), 0) << c.name;
        }
    }
}

// One driver, one connection: each bed is one LPD job, the receive-job
// command, the control file and the data file, named by the bed's job id.
TEST(EngraveCommand, SendsEachBedAsOneLpdJobOverOneConnection)
{
    struct Case {
        const char* name;
        QStringList more;
        std::vector<std::string> sequence;
        // These lines are also counted below, so the list has to name every job that is sent.
        std::vector<std::string> sentLines;
    };
    // "--job 1" limits the sending only: both beds are still packed, reported and drawn, and the
    // bed keeps its id, so its files are cfA001 and dfA001 although it is the first job on the
    // connection.
    const Case cases[] = {
        {"every bed", {},
         {"job", "control cfA000", "data dfA000", "job", "control cfA001", "data dfA001"},
         {"job 0: sent to 127.0.0.1 port ", "job 1: sent to 127.0.0.1 port "}},
        {"only the bed of job 1", {"--job", "1"}, {"job", "control cfA001", "data dfA001"},
         {"job 1: sent to 127.0.0.1 port "}},
    };
    for (const Case& c : cases) {
        // Two plates of which one bed holds only one.
        const Workshop workshop(design(rectangle(1, 400, 300) + ", " + rectangle(2, 400, 300)));
        FakeLpdPeer engraver;
        const CommandRun run = engrave(workshop.arguments(at(engraver.port()) + c.more));
        EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.errors;
        // As they are drawn, two plates of 400 x 300 need 800 mm side by side or 600 mm one above
        // the other, and a bed has 610 x 520.
        EXPECT_NE(run.out.find("bed: job 0, 1 part, "), std::string::npos) << c.name << ": " << run.out;
        EXPECT_NE(run.out.find("bed: job 1, 1 part, "), std::string::npos) << c.name << ": " << run.out;
        for (const std::string& line : c.sentLines)
            EXPECT_EQ(occurrences(run.out, line), 1) << c.name << ": " << run.out;
        // Together with the check of each line this rules out a sent job that the case doesn't
        // list.
        EXPECT_EQ(occurrences(run.out, ": sent to "), int(c.sentLines.size())) << c.name;
        EXPECT_EQ(lpdSequence(engraver.transcript()), c.sequence) << c.name;
        // Also 1 for two beds, so the connection stays open between the jobs.
        EXPECT_EQ(engraver.connections(), 1) << c.name;
        for (const char* picture : {"job-0.png", "job-1.png", "toolpath-0.png", "toolpath-1.png"})
            EXPECT_TRUE(QFile::exists(QDir(workshop.out()).filePath(picture))) << c.name << ": every bed's " << picture;
        EXPECT_FALSE(QFile::exists(QDir(workshop.out()).filePath("job-000.df"))) << c.name << ": no receiver of ours";
    }
}

// The receiver of our own says why it could not keep a job, and the host
// says so as soon as it has: the engraver's dialect sends no answer after
// the data file, so the driver saw every step acknowledged.
TEST(EngraveCommand, AJobTheLocalReceiverCannotKeepIsOneLineWithItsReason)
{
    struct Case {
        const char* name;
        const char* blocked; // made a folder or a FIFO in the output folder
        bool fifo;
        std::string error;
    };
    // The two names fail at different moments. The folder in place of the control file is noticed
    // when the received job is to be kept, so the driver has seen nothing wrong. The FIFO in place
    // of the data file is noticed at the data-file command, which the receiver answers with 0x01,
    // so the driver reports a refusal and the receiver's reason is added to it.
    const Case cases[] = {
        {"a control file name taken by a folder", "job-000.cf", false,
         "job 0: the local receiver kept no job 000: connection 1: job 000 was received but not kept: "},
        {"a data file name taken by a FIFO", "job-000.df", true,
         "job 0: not sent: job not accepted: The engraver refused the job at the data-file command (reply byte "
         "0x01); the receiver of our own: connection 1: refused a data file that cannot be kept: "},
    };
    for (const Case& c : cases) {
        const Workshop workshop(design(rectangle(1, 40, 30)));
        // The output folder is made ahead of the command so that the name can be taken before the
        // receiver wants it.
        ASSERT_TRUE(QDir().mkpath(workshop.out()));
        const QString blocked = QDir(workshop.out()).filePath(c.blocked);
        // Opening a FIFO for writing waits for a reader, and there is none here. A receiver that
        // simply opened the name would hang instead of failing.
        if (c.fifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(blocked).constData(), 0600), 0) << c.name;
        else
            ASSERT_TRUE(QDir().mkpath(blocked)) << c.name;
        // No engraver's address is given, so the job goes to the command's own receiver.
        const CommandRun run = engrave(workshop.arguments());
        EXPECT_EQ(run.exitCode, 1) << c.name << ": " << run.errors;
        EXPECT_EQ(occurrences(run.errors, c.error), 1) << c.name << ": " << run.errors;
        // What stands at the name is neither replaced nor deleted, and the message says so.
        EXPECT_NE(run.errors.find("is not a regular file; it is left as it is"), std::string::npos) << c.name;
        // The reason has to be given on its own, without a message about a wait of 60 s.
        EXPECT_EQ(run.errors.find("within 60 s"), std::string::npos) << c.name;
    }
}

// What each bed holds and what is left out is said per bed; the stages'
// progress and times go to the error stream as lines.
TEST(EngraveCommand, TellsWhatEachBedHoldsAndWhereItsPicturesAre)
{
    // Item 1 is only cut, item 2 has the speed 0, with which it can't be engraved, and item 3
    // carries a picture as well as its outline. All three fit on one bed.
    const Workshop workshop(design(rectangle(1, 40, 30) + ", " + rectangle(2, 20, 20, ", \"settings\": {\"speed\": 0}")
                                   + ", " + rectangle(3, 40, 30, ", \"image\": \"" + photoUri() + "\"")));
    const CommandRun run = engrave(workshop.arguments({"--dpi", "100"}));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // Item 2 counts as a part, since it is packed and takes its place on the bed. It is left out
    // only afterwards, when the job is made, and that line gives its reason.
    EXPECT_NE(run.out.find("bed: job 0, 3 parts, "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("job 0: 2 chunks, "), std::string::npos) << run.out;
    // The design sets only the speed of item 2. The power 10, the frequency 1600 and the extra
    // value 1 are what the other settings hold when they are left out.
    EXPECT_NE(run.out.find("job 0: item 2 left out: settings the engraver cannot use (power 10, speed 0, frequency "
                           "1600, extra value 1)\n"),
              std::string::npos)
        << run.out;
    // The command prints absolute paths, so the expected lines are built from the absolute path
    // too.
    const std::string folder = QDir(workshop.out()).absolutePath().toStdString();
    EXPECT_NE(run.out.find("job 0: the bed in " + folder + "/job-0.png, its tool path in " + folder + "/toolpath-0.png\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("engraver: none given (--ip), so a receiver of our own on 127.0.0.1 port "), std::string::npos);
    // The kept data file is read again after the sending, and these two pictures are made from it
    // and not from the design.
    EXPECT_NE(run.out.find("job 0: read back from " + folder + "/job-000.df: the raster rows in " + folder
                           + "/burned-0.png, the cuts as hp2xx draws them in " + folder + "/vectors-0.png\n"),
              std::string::npos)
        << run.out;
    // Each stage reports its end once. The stages of a job carry its number, the ones before them
    // belong to the whole design.
    for (const char* stage : {"import", "no-fit polygons", "placement", "pictures", "job 0 rasterizing",
                              "job 0 planning", "job 0 sending", "job 0 read-back"})
        EXPECT_EQ(occurrences(run.errors, std::string(stage) + ": done in "), 1) << stage << "\n" << run.errors;
    // Searched in the error output, so the standard output keeps only the results.
    EXPECT_NE(run.errors.find("progress: 100%\n"), std::string::npos) << run.errors;
}
