// Every output the host writes (a layout report, job images, a raster image)
// given a path that holds something other than a regular file: a device, a
// FIFO with or without a reader, a directory. Only a regular file or nothing
// is ever replaced; a device or a read FIFO is written into and stays what it
// is; the rest is refused in one line. The test makes every such thing in a
// temporary folder of its own; the device nodes need root.
#include "OutputFile.h"
#include "PlaceCommand.h"
#include "RasterCommand.h"
#include "RunCommand.h"

#include "HostileFiles.h"
#include "LayoutCommandRun.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace hosttest;

namespace {

// Reads a FIFO on a thread of its own from before the command opens it
// until the command has closed it, within a bound.
class FifoReader {
public:
    explicit FifoReader(const std::string& path)
        : fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        EXPECT_GE(fd, 0) << path;
        thread = std::thread([this] { readUntilClosed(); });
    }
    ~FifoReader() { stop(); }

    // Everything read, once the writer has gone.
    QByteArray received()
    {
        stop();
        return bytes;
    }

    // Stops after `count` bytes, closing its end while a writer may still be
    // writing.
    void stopAfter(qint64 count) { limit = count; }

private:
    void stop()
    {
        writerDone = true;
        if (thread.joinable())
            thread.join();
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    void readUntilClosed()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        char buffer[65536];
        while (std::chrono::steady_clock::now() < deadline && bytes.size() < limit) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count > 0) {
                bytes.append(buffer, int(count));
            } else if (count == 0 && (writerDone || !bytes.isEmpty())) {
                return; // no writer any more
            } else {
                // No writer yet: the FIFO reads as ended until one opens it.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        if (bytes.size() >= limit) {
            ::close(fd);
            fd = -1;
        }
    }

    int fd;
    std::thread thread;
    QByteArray bytes;
    std::atomic<bool> writerDone{false};
    std::atomic<qint64> limit{std::numeric_limits<qint64>::max()};
};

std::string typeOf(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return "nothing";
    if (S_ISREG(status.st_mode))
        return "a regular file";
    if (S_ISDIR(status.st_mode))
        return "a directory";
    if (S_ISFIFO(status.st_mode))
        return "a FIFO";
    if (S_ISCHR(status.st_mode))
        return "a character device";
    return "something else";
}

// What the output path holds before the command runs, and how the command
// must treat it.
struct Target {
    const char* name;
    bool (*make)(const std::string& path); // null: nothing is there
    bool needsRoot;
    bool read;           // a reader waits on the FIFO
    const char* refusal; // the end of the one error line; null when the output is written
    const char* after;   // what the path holds afterwards
};

bool makeRegularFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly) && file.write("old content") == 11;
}

const Target kTargets[] = {
    {"missingFile", nullptr, false, false, nullptr, "a regular file"},
    {"regularFile", makeRegularFile, false, false, nullptr, "a regular file"},
    {"directory", testsupport::makeDirectory, false, false, ": it is a directory", "a directory"},
    {"fifoWithoutReader", testsupport::makeFifo, false, false, ": nobody reads the FIFO", "a FIFO"},
    {"fifoWithReader", testsupport::makeFifo, false, true, nullptr, "a FIFO"},
    {"nullDevice", testsupport::makeNullDevice, true, false, nullptr, "a character device"},
    {"fullDevice", testsupport::makeFullDevice, true, false, ": No space left on device", "a character device"},
};

// One output option of a command: the command line for an output at
// `path` (a folder holding job-0.png for --png DIR) and whether what was
// written is what that output holds.
struct Output {
    const char* name;
    host::HostCommandFunction command;
    QStringList (*arguments)(const QString& folder, const QString& path);
    const char* file; // the output's own name inside the folder
    bool (*valid)(const QByteArray& bytes);
};

bool isReport(const QByteArray& bytes)
{
    return reportItems(bytes).order.size() == 7;
}

bool isImage(const QByteArray& bytes)
{
    return !QImage::fromData(bytes, "PNG").isNull();
}

const Output kOutputs[] = {
    {"placeReport", host::runPlaceCommand,
     [](const QString&, const QString& path) { return QStringList{sampleDesign(), "--report", path}; }, "report.json",
     isReport},
    {"placeImages", host::runPlaceCommand,
     [](const QString& folder, const QString&) { return QStringList{sampleDesign(), "--png", folder}; }, "job-0.png",
     isImage},
    {"runReport", host::runRunCommand,
     [](const QString&, const QString& path) { return QStringList{"PackSheets", sampleDesign(), "--report", path}; },
     "report.json", isReport},
    {"runImages", host::runRunCommand,
     [](const QString& folder, const QString&) { return QStringList{"PackSheets", sampleDesign(), "--png", folder}; },
     "job-0.png", isImage},
    {"rasterImage", host::runRasterCommand,
     [](const QString&, const QString& path) {
         return QStringList{sampleDesign(), "--item", "1", "--dpi", "100", "--png", path};
     },
     "item.png", isImage},
};

void PrintTo(const Output& output, std::ostream* out)
{
    *out << output.name;
}

void PrintTo(const Target& target, std::ostream* out)
{
    *out << target.name;
}

class HostileOutput : public ::testing::TestWithParam<std::tuple<Output, Target>> {};

TEST_P(HostileOutput, OnlyARegularFileOrNothingIsReplaced)
{
    const Output& output = std::get<0>(GetParam());
    const Target& target = std::get<1>(GetParam());
    if (target.needsRoot && !testsupport::runsAsRoot())
        GTEST_SKIP() << "making a device node needs root";
    QTemporaryDir folder;
    const QString path = folder.filePath(output.file);
    const std::string nativePath = path.toStdString();
    if (target.make) {
        ASSERT_TRUE(target.make(nativePath)) << nativePath;
    }
    std::unique_ptr<FifoReader> reader;
    if (target.read)
        reader = std::make_unique<FifoReader>(nativePath);

    const CommandRun run = runCommand(output.command, output.arguments(folder.path(), path));

    EXPECT_EQ(typeOf(nativePath), target.after);
    if (target.refusal) {
        EXPECT_EQ(run.exitCode, 1);
        const std::size_t at = run.errors.find("cannot write ");
        ASSERT_NE(at, std::string::npos) << run.errors;
        const std::string refusal = run.errors.substr(at, run.errors.find('\n', at) - at);
        EXPECT_NE(refusal.find(nativePath + target.refusal), std::string::npos) << refusal;
        EXPECT_EQ(run.errors.find("cannot write ", at + 1), std::string::npos) << "one line: " << run.errors;
        return;
    }
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    if (reader) {
        EXPECT_TRUE(output.valid(reader->received()));
        return;
    }
    if (target.after == std::string("a regular file")) {
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(output.valid(written.readAll()));
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, HostileOutput,
                         ::testing::Combine(::testing::ValuesIn(kOutputs), ::testing::ValuesIn(kTargets)),
                         [](const ::testing::TestParamInfo<std::tuple<Output, Target>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A reader that goes away while the output is still being written ends the
// write with an error, not the program with SIGPIPE.
TEST(OutputFile, AReaderThatGoesAwayFailsTheWrite)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("pipe").toStdString();
    ASSERT_TRUE(testsupport::makeFifo(path));
    FifoReader reader(path);
    reader.stopAfter(1000);
    try {
        host::writeOutputFile(QString::fromStdString(path), QByteArray(8 << 20, 'x'), "the report");
        ADD_FAILURE() << "the write succeeded";
    } catch (const host::OutputError& error) {
        EXPECT_EQ(std::string(error.what()), "cannot write the report " + path + ": Broken pipe");
    }
    EXPECT_EQ(typeOf(path), "a FIFO");
}

} // namespace
