// Non-blocking open and type check before reading a file.
#include "platform/RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool readRegularFile(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the type
    // is checked on the descriptor itself, so the file cannot be swapped for
    // something else between the check and the read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    bytes = file.readAll();
    if (file.error() == QFileDevice::NoError)
        return true;
    bytes.clear();
    return false;
}

} // namespace platform
