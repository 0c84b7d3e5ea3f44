// Running hp2xx on the vector sections and turning its picture the bed's way up.
#include "VectorReadback.h"

#include <algorithm>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace host {
namespace {

// hp2xx's true size puts 40 HP-GL units in a millimetre: at 1016 pixels per
// inch one unit, here one dot, is one pixel.
constexpr int kPixelsPerInchForOneUnit = 1016;

// Pairs a null picture with `text`. The text must not be empty, because VectorDrawing::ok() looks
// at the error alone.
VectorDrawing failure(const QString& text)
{
    return VectorDrawing{QImage(), text};
}

// The outer trim comes first so that leading blank lines do not count as the first line. Without a
// line break indexOf gives -1, and left(-1) returns the whole text.
QString firstLine(const QByteArray& text)
{
    const QString all = QString::fromLocal8Bit(text).trimmed();
    return all.left(all.indexOf('\n')).trimmed();
}

// The texts go out back to back with nothing put between them, so hp2xx reads all sections as one
// stream, in the order given.
bool writeText(const QString& path, const std::vector<std::string>& texts)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const std::string& text : texts) {
        if (file.write(text.data(), qint64(text.size())) != qint64(text.size()))
            return false;
    }
    return true;
}

// Runs hp2xx; an empty string when it wrote its picture, else why not.
QString runHp2xx(const QString& program, const QStringList& arguments, const QString& picture, int timeoutMs)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // With the null device as input, a read from standard input meets the end at once instead of
    // waiting until the timeout.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(timeoutMs))
        return QStringLiteral("hp2xx could not be started: %1").arg(process.errorString());
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits for the killed process to end, so that it is gone before `process` is destroyed
        // and the caller's temporary folder is removed.
        process.waitForFinished(timeoutMs);
        return QStringLiteral("hp2xx did not finish within %1 s").arg(timeoutMs / 1000);
    }
    const QString errors = firstLine(process.readAllStandardError());
    // Tested before the exit code, which means something only after a normal exit.
    if (process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("hp2xx crashed: %1").arg(errors);
    if (process.exitCode() != 0)
        return QStringLiteral("hp2xx failed (exit code %1): %2").arg(process.exitCode()).arg(errors);
    // hp2xx exits with 0 even when it could not read its input.
    if (!QFile::exists(picture))
        return QStringLiteral("hp2xx wrote no picture: %1").arg(errors);
    return QString();
}

} // namespace

VectorDrawing drawVectorSections(const std::vector<std::string>& hpglTexts, QSize bedDots, int dotsPerPixel,
                                 int timeoutMs)
{
    // isEmpty() holds when either side is 0 or less. Refusing dotsPerPixel below 1 also keeps the
    // division further down from dividing by zero.
    if (bedDots.isEmpty() || dotsPerPixel < 1)
        return failure(QStringLiteral("no bed to draw the vector sections on"));
    const QString program = QStandardPaths::findExecutable(QStringLiteral("hp2xx"));
    if (program.isEmpty())
        return failure(QStringLiteral("hp2xx is not installed (Debian package hp2xx); the vector sections were not drawn"));
    QTemporaryDir scratch;
    const QString input = scratch.filePath(QStringLiteral("vectors.hpgl"));
    const QString output = scratch.filePath(QStringLiteral("vectors.png"));
    if (!scratch.isValid() || !writeText(input, hpglTexts))
        return failure(QStringLiteral("cannot write the vector sections to a temporary file for hp2xx"));

    // The resolution is a whole number: 1 dot per pixel gives 1016, 2 give 508, 3 give 338
    // (rounded down), and anything above 1016 is held at 1. The bed's dots are passed unconverted
    // as the coordinate range, since one HP-GL unit is one dot.
    const QStringList arguments = {
        QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("png"), QStringLiteral("-t"),
        QStringLiteral("-d"), QString::number(std::max(1, kPixelsPerInchForOneUnit / dotsPerPixel)),
        QStringLiteral("-x"), QStringLiteral("0"), QStringLiteral("-X"), QString::number(bedDots.width()),
        QStringLiteral("-y"), QStringLiteral("0"), QStringLiteral("-Y"), QString::number(bedDots.height()),
        QStringLiteral("-f"), output, input,
    };
    const QString problem = runHp2xx(program, arguments, output, timeoutMs);
    if (!problem.isEmpty())
        return failure(problem);
    // Loaded here in full, while `scratch` still exists; the folder and the file go when the
    // function returns.
    const QImage drawn(output);
    if (drawn.isNull())
        return failure(QStringLiteral("hp2xx wrote a picture that cannot be read"));

    // Flips top to bottom only; x already runs the same way in both systems.
    return VectorDrawing{drawn.mirrored(false, true), QString()};
}

} // namespace host
