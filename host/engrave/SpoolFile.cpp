// Received files written beside their name and renamed into place when whole.
#include "SpoolFile.h"

#include "FileErrorText.h"

#include <QDir>

#include <sys/stat.h>

#include <cerrno>

namespace host {
namespace {

QString notReplaceable(const QString& path)
{
    return QStringLiteral("%1 exists and is not a regular file; it is left as it is").arg(path);
}

} // namespace

bool isReplaceableTarget(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT;
    return S_ISREG(status.st_mode);
}

SpoolFile::SpoolFile(const QString& folder, const QString& name)
    : finalPath(QDir(folder).filePath(name))
{
    if (!isReplaceableTarget(finalPath)) {
        problem = notReplaceable(finalPath);
        return;
    }
    file = std::make_unique<QSaveFile>(finalPath);
    errno = 0;
    if (!file->open(QIODevice::WriteOnly))
        problem = QStringLiteral("cannot write %1: %2").arg(finalPath, fileErrorText(*file, errno));
}

// QSaveFile removes its temporary file when destroyed without a commit.
SpoolFile::~SpoolFile() = default;

bool SpoolFile::write(const char* data, std::size_t size)
{
    if (!isOpen())
        return false;
    errno = 0;
    if (file->write(data, qint64(size)) == qint64(size))
        return true;
    problem = QStringLiteral("cannot write %1: %2").arg(finalPath, fileErrorText(*file, errno));
    file.reset();
    return false;
}

bool SpoolFile::commit()
{
    if (!isOpen())
        return false;
    // Checked again: the name may have been taken while the bytes came in.
    if (!isReplaceableTarget(finalPath)) {
        problem = notReplaceable(finalPath);
        file.reset();
        return false;
    }
    errno = 0;
    const bool done = file->commit();
    if (!done)
        problem = QStringLiteral("cannot complete %1: %2").arg(finalPath, fileErrorText(*file, errno));
    file.reset();
    return done;
}

} // namespace host
