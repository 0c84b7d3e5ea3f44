// The local receiver against the real driver and against hand-driven peers
// on 127.0.0.1: what it acknowledges, which files it keeps, and that a peer
// that breaks off, stalls or sends nonsense leaves no file that looks
// complete.
#include "LocalLpdReceiver.h"

#include "KorrinVexaDriver.h"
#include "LpdFields.h"

#include "RawLpdClient.h"
#include "TestNames.h"

#include "support/TestJobs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <boost/asio/ip/host_name.hpp>

#include <gtest/gtest.h>

#include <memory>

using host::LocalLpdReceiver;
using host::LpdReceiverLimits;
using host::ReceivedJob;
using Lumbra::Drivers::DeviceJob;
using Lumbra::Drivers::KorrinVexaDriver;
using Lumbra::Job::RasterChunk;
using Lumbra::Job::VectorChunk;
using Lumbra::Job::VectorCommand;
using engravetest::RawLpdClient;
using namespace enginetest;

namespace {

// Runs a receiver on a free-standing folder and talks to it in two ways: the real driver sends
// whole sample jobs, and a raw client sends single protocol steps and reads the reply to each. A
// job goes as a start command, a control file announced by length and name, the file with a NUL
// after it, then the data file in the same way but without NUL or final reply. The tests therefore
// wait on the receiver, for a number of jobs or of ended connections, before they look at its
// problem lines and at the folder. This is the longest such a wait may take.
constexpr std::chrono::milliseconds kWait{5000};

// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison.
std::string readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Every entry of the folder, hidden and temporary files included.
QStringList entriesOf(const QString& folder)
{
    // A missing folder gives an empty list too, so an empty result says that no file is there, not
    // that the folder exists.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// A small job of one raster and one vector chunk that owns its chunks.
struct SampleJob {
    // The job is built from the plain pointers of the two chunks, so both must exist before it.
    explicit SampleJob(const std::string& number)
        : raster(rasterChunk(RasterChunk::OneBitPerPixel, 10, 20, {{0xF0, 0x0F}, {0x00, 0xFF}}, 40)),
          vector(vectorChunk({command(VectorCommand::SetPower, 100), command(VectorCommand::MoveTo, 400, 50),
                              command(VectorCommand::LineTo, 500, 50)})),
          job(enginetest::job({raster.get(), vector.get()}))
    {
        job.name = "Sample " + number;
        job.number = number;
        job.user = "tester";
    }

    // The bytes expected in the kept data file, made from the same job that is sent.
    std::string dataFile() const { return dataFileOf(job); }

    // Members are initialised in the order of declaration, not of the initialiser list: the chunks
    // must stay above the job that points to them. In destruction the job goes first for the same
    // reason.
    std::unique_ptr<RasterChunk> raster;
    std::unique_ptr<VectorChunk> vector;
    DeviceJob job;
};

class LocalLpdReceiverTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    // A path below the temporary folder that is not created here; a test that needs something in
    // it beforehand has to make it.
    QString folder() const { return root.filePath("received"); }

    QTemporaryDir root;
};

} // namespace

TEST_F(LocalLpdReceiverTest, KeepsEachJobOfTheDriverAsItWasSent)
{
    // The receiver comes first because the driver needs its port.
    LocalLpdReceiver receiver(folder());
    const SampleJob first("123");
    const SampleJob second("124");
    {
        KorrinVexaDriver driver({{"ip", "127.0.0.1"}, {"port", std::to_string(receiver.port())}});
        ASSERT_TRUE(driver.valid) << driver.errorMessage;
        driver.sendJob(first.job);
        driver.sendJob(second.job);
    }
    const std::vector<ReceivedJob> jobs = receiver.waitForJobs(2, kWait);
    ASSERT_EQ(jobs.size(), 2u) << joined(receiver.problems());
    // The control file carries the host name in the form the driver gives it, so the expected text
    // is built with the same conversion.
    const std::string host = Lumbra::Drivers::spoolHostName(boost::asio::ip::host_name());
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        const SampleJob& sent = k == 0 ? first : second;
        EXPECT_EQ(jobs[k].number, sent.job.number);
        EXPECT_EQ(QFileInfo(jobs[k].controlFilePath).fileName(), QString::fromStdString("job-" + sent.job.number + ".cf"));
        EXPECT_EQ(QFileInfo(jobs[k].dataFilePath).fileName(), QString::fromStdString("job-" + sent.job.number + ".df"));
        EXPECT_EQ(readAll(jobs[k].controlFilePath), KorrinVexaDriver::controlFile(sent.job, host));
        EXPECT_EQ(readAll(jobs[k].dataFilePath), sent.dataFile());
        EXPECT_EQ(jobs[k].dataFileBytes, sent.dataFile().size());
    }
    // A job can be reported while its connection is still open. Once the connection has ended, the
    // problem lines and the folder can be judged for the whole exchange.
    ASSERT_TRUE(receiver.waitForEndedConnections(1, kWait));
    EXPECT_EQ(receiver.problems(), std::vector<std::string>());
    EXPECT_EQ(entriesOf(folder()), QStringList({"job-123.cf", "job-123.df", "job-124.cf", "job-124.df"}));
    // What a progress display reads: the last data file, whole.
    const host::LpdTransfer transfer = receiver.transfer();
    // The count runs over both jobs, while the two byte figures belong to the latest data file
    // alone and are equal once it is complete.
    EXPECT_EQ(transfer.dataFilesStarted, 2u);
    EXPECT_EQ(transfer.announcedBytes, second.dataFile().size());
    EXPECT_EQ(transfer.receivedBytes, second.dataFile().size());
}

TEST_F(LocalLpdReceiverTest, AcknowledgesEachStepWithOneZeroByteAndNothingAfterTheDataFile)
{
    LocalLpdReceiver receiver(folder());
    RawLpdClient client(receiver.port());
    ASSERT_TRUE(client.connected());
    const std::string control = "Hpc\nPu1\nJJ\nldfA007pc\nUdfA007pc\nNJ\n";
    // The length counts the control text without the NUL that follows it: 34 bytes are announced
    // and 35 sent. "\x03" and "5" are separate literals because a hex escape takes in the hex
    // digits after it.
    const std::string steps[] = {
        "\x02\n",
        "\x02" + std::to_string(control.size()) + " cfA007pc\n",
        control + std::string(1, '\0'),
        "\x03" "5 dfA007pc\n",
    };
    for (const std::string& step : steps) {
        ASSERT_TRUE(client.send(step));
        EXPECT_EQ(client.readByte(), 0) << "after " << step.size() << " bytes";
        // -2 means that nothing came within 100 ms. A closed connection would give -1, so this
        // also shows that the receiver is still there.
        EXPECT_EQ(client.readByte(100), -2) << "a second byte after " << step.size() << " bytes";
    }
    // The five announced bytes complete the job; unlike the control file, nothing is sent after
    // them.
    ASSERT_TRUE(client.send("hello"));
    const std::vector<ReceivedJob> jobs = receiver.waitForJobs(1, kWait);
    ASSERT_EQ(jobs.size(), 1u) << joined(receiver.problems());
    EXPECT_EQ(client.readByte(200), -2) << "the data file is not acknowledged";
    EXPECT_EQ(jobs[0].number, "007");
    EXPECT_EQ(readAll(jobs[0].controlFilePath), control);
    EXPECT_EQ(readAll(jobs[0].dataFilePath), "hello");
}

TEST_F(LocalLpdReceiverTest, NamesFilesByTheJobNumberOrItsOwnCount)
{
    struct Case {
        const char* name;
        std::string controlName;
        std::string control;
        std::string expectedNumber;
    };
    // The host in the H line marks where the number ends: "0427host" without "7host" leaves 042,
    // where the leading digits alone would give 0427. If nothing is left before the host, the
    // receiver counts for itself. That count goes on from case to case and leaves out the numbered
    // jobs, so the last two rows depend on their order.
    const Case cases[] = {
        {"number before a host named by the control file", "cfA042pc", "Hpc\n", "042"},
        {"host that starts with digits", "cfA0427host", "H7host\n", "042"},
        {"no host line: the leading digits", "cfA12pc", "Pu\n", "12"},
        {"no number: the receiver's count", "cfAxyz", "Hxyz\n", "seq1"},
        {"a path in the name never becomes one", "cfA../../etc", "H../../etc\n", "seq2"},
    };
    // One receiver serves the whole table, each case on a connection of its own.
    LocalLpdReceiver receiver(folder());
    std::size_t done = 0;
    for (const Case& c : cases) {
        RawLpdClient client(receiver.port());
        ASSERT_TRUE(client.connected()) << c.name;
        // The data file's name is the control file's with its first letter changed: cfA042pc gives
        // dfA042pc.
        const std::string steps[] = {
            "\x02queue\n",
            "\x02" + std::to_string(c.control.size()) + " " + c.controlName + "\n",
            c.control + std::string(1, '\0'),
            "\x03" "1 d" + c.controlName.substr(1) + "\n",
        };
        for (const std::string& step : steps) {
            ASSERT_TRUE(client.send(step)) << c.name;
            ASSERT_EQ(client.readByte(), 0) << c.name;
        }
        ASSERT_TRUE(client.send("x")) << c.name;
        // The jobs of earlier cases stay in the list, so the wait is for one more each time and
        // the newest is at the back.
        const std::vector<ReceivedJob> jobs = receiver.waitForJobs(++done, kWait);
        ASSERT_EQ(jobs.size(), done) << c.name << "\n" << joined(receiver.problems());
        EXPECT_EQ(jobs.back().number, c.expectedNumber) << c.name;
        // The file must lie directly in the output folder, also when the name sent holds "../".
        EXPECT_EQ(QFileInfo(jobs.back().dataFilePath).absolutePath(), QFileInfo(folder()).absoluteFilePath()) << c.name;
    }
}

namespace {

// One exchange of a hostile peer: bytes sent, then the reply awaited (-2:
// none is awaited).
struct Exchange {
    std::string bytes;
    // 0 is the receiver's acknowledgement, 1 its refusal.
    int reply;
};

// One row of the table below: what the peer sends, how it leaves and what the receiver must report
// about it.
struct BrokenPeer {
    const char* name;
    std::vector<Exchange> exchanges;
    bool holdOpen;       // stay connected after the last exchange instead of closing
    const char* problem; // part of the receiver's one problem line
};

// These strings are built from one another and used by the table below; within one source file
// they are initialised from top to bottom, so their order matters.
const std::string kControl = "Hpc\nPu\nJJ\nldfA001pc\nUdfA001pc\nNJ\n";
const std::string kJobStart = "\x02\n";
// Announces the 33 bytes of kControl; kControlFile is one byte longer because of its NUL.
const std::string kControlCommand = "\x02" + std::to_string(kControl.size()) + " cfA001pc\n";
const std::string kControlFile = kControl + std::string(1, '\0');

// Some rows sit right at a limit set in the test: 4097 bytes are one more than accepted and are
// refused on the announcement, before any data is sent. Twenty nines exceed the largest 64-bit
// value, 18446744073709551615, which also has twenty digits. The endless line is 2001 bytes
// without a line feed. The rows with 10 of 100 bytes differ in whether the peer hangs up or stays
// silent, and so in the problem reported.
const BrokenPeer kBrokenPeers[] = {
    {"breaks off inside the data file",
     {{kJobStart, 0}, {kControlCommand, 0}, {kControlFile, 0}, {"\x03" "100 dfA001pc\n", 0}, {std::string(10, 'd'), -2}},
     false, "the peer closed the connection while the data file came in (10 of 100 bytes); the job was dropped"},
    {"breaks off inside the control file",
     {{kJobStart, 0}, {kControlCommand, 0}, {kControl.substr(0, 5), -2}}, false,
     "the peer closed the connection while the control file came in"},
    {"breaks off before the data file",
     {{kJobStart, 0}, {kControlCommand, 0}, {kControlFile, 0}}, false,
     "the peer closed the connection while waiting for the next subcommand; the job was dropped"},
    {"stalls inside the data file",
     {{kJobStart, 0}, {kControlCommand, 0}, {kControlFile, 0}, {"\x03" "100 dfA001pc\n", 0}, {std::string(10, 'd'), -2}},
     true, "no bytes came for 300 ms while the data file came in (10 of 100 bytes)"},
    {"control file without its NUL",
     {{kJobStart, 0}, {kControlCommand, 0}, {kControl + "X", -2}}, false,
     "the control file was not followed by its NUL byte"},
    {"data file larger than accepted",
     {{kJobStart, 0}, {kControlCommand, 0}, {kControlFile, 0}, {"\x03" "4097 dfA001pc\n", 1}}, false,
     "refused a data file of 4097 bytes, more than the 4096 accepted"},
    {"a length beyond 64 bits", {{kJobStart, 0}, {"\x03" "99999999999999999999 dfA001pc\n", 1}}, false,
     "refused a malformed data file subcommand"},
    {"a length that is not a number", {{kJobStart, 0}, {"\x02" "12x cfA001pc\n", 1}}, false,
     "refused a malformed control file subcommand"},
    {"no name", {{kJobStart, 0}, {"\x02" "12 \n", 1}}, false, "refused a malformed control file subcommand"},
    {"an unsupported command", {{"\x04queue\n", 1}}, false, "refused an unsupported command byte 4"},
    {"an unknown subcommand", {{kJobStart, 0}, {"\x07\n", 1}}, false, "refused an unknown subcommand byte 7"},
    {"an endless command line", {{"\x02" + std::string(2000, 'q'), -2}}, true,
     "a command line longer than 1024 bytes"},
};

class BrokenPeers : public ::testing::TestWithParam<BrokenPeer> {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    QTemporaryDir root;
};

} // namespace

TEST_P(BrokenPeers, LeaveOneProblemLineAndNoFile)
{
    const BrokenPeer& peer = GetParam();
    // Both limits appear in the texts of the table ("300 ms", "4096 accepted") and must be changed
    // together with them. The short time-out also keeps the stalling row quick.
    LpdReceiverLimits limits;
    limits.stepTimeout = std::chrono::milliseconds(300);
    limits.maxDataFileBytes = 4096;
    const QString folder = root.filePath("received");
    LocalLpdReceiver receiver(folder, limits);
    {
        RawLpdClient client(receiver.port());
        ASSERT_TRUE(client.connected());
        for (const Exchange& exchange : peer.exchanges) {
            // The result is not checked: the receiver may hang up on a peer that is still sending.
            // The awaited replies and the problem line decide.
            client.send(exchange.bytes);
            if (exchange.reply != -2) {
                ASSERT_EQ(client.readByte(), exchange.reply) << "after " << exchange.bytes.size() << " bytes";
            }
        }
        // A peer that holds on must be cut off by the receiver; the others close when the client
        // goes out of scope at the end of this block.
        if (peer.holdOpen) {
            EXPECT_TRUE(client.waitForClose()) << "the receiver kept waiting";
        }
    }
    // Waiting for jobs would not do here, as none is to come; the end of the connection marks the
    // point where the outcome is settled.
    ASSERT_TRUE(receiver.waitForEndedConnections(1, kWait));
    const std::vector<std::string> problems = receiver.problems();
    ASSERT_EQ(problems.size(), 1u) << joined(problems);
    EXPECT_NE(problems[0].find(peer.problem), std::string::npos) << problems[0];
    // rfind from position 0 finds the text at the very start or not at all. Connections are
    // numbered from 1.
    EXPECT_EQ(problems[0].rfind("connection 1: ", 0), 0u) << problems[0];
    EXPECT_TRUE(receiver.jobs().empty());
    EXPECT_EQ(entriesOf(folder), QStringList());
}

INSTANTIATE_TEST_SUITE_P(LocalLpdReceiver, BrokenPeers, ::testing::ValuesIn(kBrokenPeers),
                         engravetest::CaseName<BrokenPeer>());

TEST_F(LocalLpdReceiverTest, AnAbortedJobLeavesNoFileAndTheNextJobIsKept)
{
    LocalLpdReceiver receiver(folder());
    RawLpdClient client(receiver.port());
    ASSERT_TRUE(client.connected());
    // The list needs one element type, hence std::string round the literals. "\x01\n" aborts the
    // first job after its control file; the second goes over the same connection under the same
    // number, so leftovers of the first would get in its way.
    for (const std::string& step : {kJobStart, kControlCommand, kControlFile, std::string("\x01\n"), kJobStart,
                                    kControlCommand, kControlFile, std::string("\x03" "2 dfA001pc\n")}) {
        ASSERT_TRUE(client.send(step));
        ASSERT_EQ(client.readByte(), 0);
    }
    ASSERT_TRUE(client.send("ok"));
    ASSERT_EQ(receiver.waitForJobs(1, kWait).size(), 1u) << joined(receiver.problems());
    EXPECT_EQ(receiver.problems(), std::vector<std::string>());
    EXPECT_EQ(entriesOf(folder()), QStringList({"job-001.cf", "job-001.df"}));
}

TEST_F(LocalLpdReceiverTest, ReplacesOnlyMissingNamesAndRegularFiles)
{
    struct Case {
        const char* name;
        // Puts something into the output folder before the receiver starts. A plain function
        // pointer is enough because the lambdas capture nothing.
        void (*prepare)(const QString& folder, const QString& outside);
        // A clash on the control file's name does not reach the driver: the data file is not
        // acknowledged at its end, so sendJob returns normally although the job is lost.
        bool refusedByTheEngraver; // the data file is refused: the driver hears it
        bool kept;
    };
    // The names match job number 123, which is sent below. A dangling link has a row of its own
    // because a check that follows links would take its name for free.
    const Case cases[] = {
        {"an older regular file is replaced",
         [](const QString& folder, const QString&) {
             QFile old(folder + "/job-123.df");
             old.open(QIODevice::WriteOnly);
             old.write("old bytes");
         },
         false, true},
        {"a folder under the data file's name stays",
         [](const QString& folder, const QString&) { QDir(folder).mkdir("job-123.df"); }, true, false},
        {"a link under the data file's name stays",
         [](const QString& folder, const QString& outside) { QFile::link(outside, folder + "/job-123.df"); }, true,
         false},
        {"a link under the control file's name stays",
         [](const QString& folder, const QString& outside) { QFile::link(outside, folder + "/job-123.cf"); }, false,
         false},
        {"a dangling link stays",
         [](const QString& folder, const QString& outside) { QFile::link(outside + ".missing", folder + "/job-123.cf"); },
         false, false},
    };
    for (const Case& c : cases) {
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        const QString target = scratch.filePath("received");
        // The target of the links, outside the output folder: its text changes if the receiver
        // writes through a link.
        const QString outside = scratch.filePath("outside.txt");
        {
            QFile file(outside);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("keep me");
        }
        ASSERT_TRUE(QDir().mkpath(target));
        c.prepare(target, outside);
        // Taken after the preparation, so what was put there belongs to the expected state.
        const QStringList before = entriesOf(target);
        LocalLpdReceiver receiver(target);
        const SampleJob sample("123");
        {
            KorrinVexaDriver driver({{"ip", "127.0.0.1"}, {"port", std::to_string(receiver.port())}});
            ASSERT_TRUE(driver.valid) << c.name;
            if (c.refusedByTheEngraver) {
                EXPECT_THROW(driver.sendJob(sample.job), Lumbra::Drivers::JobRefusedError) << c.name;
            } else {
                EXPECT_NO_THROW(driver.sendJob(sample.job)) << c.name;
            }
        }
        // The driver may be done before the receiver has recorded the problem, so the checks wait
        // for the connection to end.
        ASSERT_TRUE(receiver.waitForEndedConnections(1, kWait)) << c.name;
        EXPECT_EQ(readAll(outside), "keep me") << c.name;
        if (c.kept) {
            ASSERT_EQ(receiver.jobs().size(), 1u) << c.name << joined(receiver.problems());
            EXPECT_EQ(readAll(target + "/job-123.df"), sample.dataFile()) << c.name;
            // The remaining checks are for jobs that were not kept.
            continue;
        }
        EXPECT_TRUE(receiver.jobs().empty()) << c.name;
        ASSERT_EQ(receiver.problems().size(), 1u) << c.name << joined(receiver.problems());
        EXPECT_NE(receiver.problems()[0].find("is not a regular file"), std::string::npos) << receiver.problems()[0];
        EXPECT_EQ(entriesOf(target), before) << c.name << ": nothing was added, nothing replaced";
    }
}

TEST_F(LocalLpdReceiverTest, StoppingInTheMiddleOfAJobLeavesNoFile)
{
    // Declared outside the block so that the client outlives the receiver and can see its
    // connection being closed.
    std::unique_ptr<RawLpdClient> client;
    {
        LocalLpdReceiver receiver(folder());
        client = std::make_unique<RawLpdClient>(receiver.port());
        for (const std::string& step : {kJobStart, kControlCommand, kControlFile, std::string("\x03" "100 dfA001pc\n")}) {
            ASSERT_TRUE(client->send(step));
            ASSERT_EQ(client->readByte(), 0);
        }
        // 7 of the 100 announced bytes have been sent when the block ends and the receiver is
        // destroyed in the middle of the data file.
        ASSERT_TRUE(client->send("partial"));
    }
    EXPECT_TRUE(client->waitForClose(1000));
    EXPECT_EQ(entriesOf(folder()), QStringList());
}

TEST_F(LocalLpdReceiverTest, RefusesAFolderItCannotWrite)
{
    // A regular file stands where the folder should be, so the receiver cannot make or use a
    // folder of that name.
    QFile plain(root.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    try {
        // The constructor itself must throw; FAIL is reached only if it does not.
        LocalLpdReceiver receiver(root.filePath("plain"));
        FAIL() << "a regular file was taken as the output folder";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("cannot write to the folder"), std::string::npos) << error.what();
    }
}
