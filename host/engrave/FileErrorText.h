// Why a write to a file failed, in words.
#pragma once

#include <QFileDevice>
#include <QString>

#include <cerrno>
#include <cstring>

namespace host {

// `file`'s error text; where Qt gives only "Unknown error" (a buffered write
// that failed as it was flushed, a disk that is full), the system's text of
// `savedErrno`, the errno read right after the call that failed.
inline QString fileErrorText(const QFileDevice& file, int savedErrno)
{
    const QString text = file.errorString();
    if (savedErrno == 0 || text != QLatin1String("Unknown error"))
        return text;
    return QString::fromLocal8Bit(std::strerror(savedErrno));
}

} // namespace host
