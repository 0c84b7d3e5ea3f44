// A received file that appears under its name only once it is complete, so
// a peer that breaks off never leaves a file that looks whole.
#pragma once

#include <QSaveFile>
#include <QString>

#include <cstddef>
#include <memory>

namespace host {

// Whether `path` may be replaced by a received file: it does not exist, or
// it is a regular file. Links (dangling ones too), folders, devices and
// pipes are never replaced, so a name prepared by someone else cannot
// redirect the write.
bool isReplaceableTarget(const QString& path);

class SpoolFile {
public:
    // Opens a temporary file beside `folder`/`name` (`name` is a plain file
    // name, never a path). On failure isOpen() is false and errorText() says
    // why; writes and commit then fail.
    SpoolFile(const QString& folder, const QString& name);
    // Removes the temporary file unless it was committed.
    ~SpoolFile();
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;

    bool isOpen() const { return file && file->isOpen(); }

    // Appends `size` bytes; false (with errorText) when they cannot all be
    // written.
    bool write(const char* data, std::size_t size);

    // Renames the temporary file to the final name when that name may be
    // replaced (isReplaceableTarget); false with errorText otherwise, and
    // the temporary file is removed. Once only.
    bool commit();

    QString path() const { return finalPath; }
    QString errorText() const { return problem; }

private:
    QString finalPath;
    std::unique_ptr<QSaveFile> file;
    QString problem;
};

} // namespace host
