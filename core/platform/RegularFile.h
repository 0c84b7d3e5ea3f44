// Opening and reading a file that must be a regular file. Paths come from
// design files, so a device, a pipe or a directory is refused without being
// read: opening never waits for a writer and reading never waits for data.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace platform {

// Opens the regular file at `path` (symbolic links followed) for reading
// into `file`, which must not be open. Returns false, with `file` closed,
// when the path names nothing, something other than a regular file, or a
// file that cannot be opened. The type is checked on the opened file itself,
// so it cannot be swapped for something else between the check and the read.
bool openRegularFile(const QString& path, QFile& file);

// Reads the regular file at `path` (as openRegularFile opens it) into
// `bytes`. Returns false, with `bytes` empty, when it cannot be opened or
// read.
bool readRegularFile(const QString& path, QByteArray& bytes);

} // namespace platform
