// Reading a whole file that must be a regular file. Paths come from design
// files, so a device, a pipe or a directory is refused without being read:
// opening never waits for a writer and reading never waits for data.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Reads the regular file at `path` (symbolic links followed) into `bytes`.
// Returns false, with `bytes` empty, when the path names nothing, something
// other than a regular file, or a file that cannot be read.
bool readRegularFile(const QString& path, QByteArray& bytes);

} // namespace platform
