// Non-blocking open and type check before reading a file.
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool openRegularFile(const QString& path, QFile& file)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (!regular || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool readRegularFile(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    QFile file;
    if (!openRegularFile(path, file))
        return false;
    bytes = file.readAll();
    if (file.error() == QFileDevice::NoError)
        return true;
    bytes.clear();
    return false;
}

} // namespace platform
