// Writing one output of the host (a report, an image, a file of a job) to a
// path the user gave. Only a regular file, or nothing, at that path is ever
// replaced; what else the path names is written into as it stands or
// refused, so a device, a FIFO or a terminal given as an output stays what
// it is.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <stdexcept>
#include <string>

namespace host {

class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes `bytes` to `path`, symbolic links followed:
// - nothing there, or a regular file: the bytes go to a temporary file in the
//   same folder, which replaces the path only once all of them are written,
//   so a failed write leaves what was there before;
// - a FIFO or a character device (a terminal, a null device): opened as it
//   is, never created, truncated or replaced, and written into; a FIFO that
//   nobody reads is refused at once rather than waited for, and a reader that
//   goes away makes the write fail, not the program;
// - anything else (a directory, a block device, a socket): refused.
// Throws OutputError "cannot write <what> <path>: <reason>" (`what` such as
// "the report") when the bytes could not all be written.
void writeOutputFile(const QString& path, const QByteArray& bytes, const std::string& what);

// `image` encoded as PNG and written by writeOutputFile as "the image".
// Throws OutputError also when the image cannot be encoded (a null image).
void writePngFile(const QString& path, const QImage& image);

} // namespace host
