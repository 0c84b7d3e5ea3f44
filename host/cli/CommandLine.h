// The part of argument parsing that every host command shares: a
// QCommandLineParser with -h, -? and --help (and no --help-all, which is an
// unknown option like any other), the command's usage line in place of Qt's,
// and the exit codes for help and usage errors. Parsing reads the arguments
// only: no command line connects to anything or loads anything before its
// command runs.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <optional>
#include <ostream>
#include <string>

namespace host {

// Exit code of a command line that the command refuses.
constexpr int kUsageExitCode = 2;

// The largest --dpi: the rasterizer samples at a float, which holds every
// whole number up to 2^24, and a chunk's resolution is a whole number.
constexpr int kMaxDpi = 1 << 24;

// `text` as a whole number from `low` to `high`, or none.
std::optional<int> wholeNumber(const QString& text, int low, int high);

// The --dpi value `text` as a whole number from 1 to kMaxDpi; otherwise none,
// with the problem ("--dpi needs a whole number of dots per inch from 1 to
// 16777216, not \"0\"") in *problem.
std::optional<int> dpiValue(const QString& text, std::string* problem);

class CommandLine {
public:
    // `usage` is the command's synopsis, e.g.
    // "layouthost send [--ip ADDRESS] [--port PORT] [--driver ID] [JOBFILE]".
    explicit CommandLine(std::string usage);

    QCommandLineParser parser;

    // Parses `arguments` (those after the command's name) and checks that at
    // most `maxPositional` positional arguments were given. Returns none when
    // the command should go on; otherwise the exit code, after writing the
    // help text to `out` for --help (0), or the problem and the usage to
    // `errors` for a refused command line (kUsageExitCode).
    std::optional<int> parse(const QStringList& arguments, int maxPositional, std::ostream& out,
                             std::ostream& errors);

    // Writes `problem` (outside text in it already escaped) and the usage to
    // `errors`; returns kUsageExitCode.
    int refuse(const std::string& problem, std::ostream& errors) const;

    // The usage line followed by Qt's description of the options.
    std::string helpText() const;

private:
    std::string usage;
    QCommandLineOption help;
};

} // namespace host
