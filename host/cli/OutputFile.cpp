// Replacing regular files atomically and writing into FIFOs and character
// devices as they stand.
#include "OutputFile.h"

#include "FileErrorText.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

[[noreturn]] void fail(const std::string& what, const QString& path, const std::string& reason)
{
    throw OutputError("cannot write " + what + " " + path.toStdString() + ": " + reason);
}

void replaceAtomically(const QString& path, const QByteArray& bytes, const std::string& what)
{
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(what, path, fileErrorText(file, errno).toStdString());
}

// While it lives, a write to a pipe whose reader has gone fails with EPIPE on
// this thread instead of ending the program with SIGPIPE.
class SigpipeBlock {
public:
    SigpipeBlock()
    {
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &saved);
    }
    ~SigpipeBlock()
    {
        // A SIGPIPE raised meanwhile is taken off this thread before the
        // signal is let through again.
        const timespec noWait{0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &noWait) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    sigset_t pipeSignal;
    sigset_t saved;
};

void writeAll(int fd, const QByteArray& bytes, const std::string& what, const QString& path)
{
    const SigpipeBlock noSigpipe;
    for (qint64 done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            fail(what, path, std::strerror(errno));
        if (written == 0)
            fail(what, path, "it took no more bytes");
        done += written;
    }
}

void writeInto(const QString& path, const QByteArray& bytes, const std::string& what)
{
    // Without O_NONBLOCK the open of a FIFO would wait for a reader for ever;
    // without O_NOCTTY a terminal could become the host's own.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        fail(what, path, errno == ENXIO ? "nobody reads the FIFO" : std::strerror(errno));
    struct stat status {};
    const bool usable = ::fstat(fd, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode))
        && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
    if (!usable) {
        ::close(fd);
        fail(what, path, "it changed into something that is no FIFO or device while it was opened");
    }
    try {
        writeAll(fd, bytes, what, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        fail(what, path, std::strerror(errno));
}

const char* refusedKind(mode_t mode)
{
    if (S_ISDIR(mode))
        return "it is a directory";
    if (S_ISBLK(mode))
        return "it is a block device";
    if (S_ISSOCK(mode))
        return "it is a socket";
    return "it is no file to write into";
}

} // namespace

void writeOutputFile(const QString& path, const QByteArray& bytes, const std::string& what)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        if (errno != ENOENT)
            fail(what, path, std::strerror(errno));
        replaceAtomically(path, bytes, what);
        return;
    }
    if (S_ISREG(status.st_mode)) {
        replaceAtomically(path, bytes, what);
        return;
    }
    if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
        writeInto(path, bytes, what);
        return;
    }
    fail(what, path, refusedKind(status.st_mode));
}

void writePngFile(const QString& path, const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        fail("the image", path, "it cannot be encoded as PNG");
    writeOutputFile(path, bytes, "the image");
}

} // namespace host
