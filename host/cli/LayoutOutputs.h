// The options that every layout command of the host shares: --report FILE
// and --png DIR, and writing what they ask for.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <optional>
#include <ostream>

class PrintViewScene;

namespace host {

class LayoutOutputs {
public:
    // Adds --report and --png to `parser`.
    explicit LayoutOutputs(QCommandLineParser& parser);

    // True when the report goes to standard output ("--report -"): the
    // command's other output then goes to the error stream, so that
    // standard output holds the JSON alone.
    bool reportToStandardOutput() const;

    // Writes the report and the job images that the parsed command line asks
    // for; a report for "-" goes to `out`. Returns false after one line on
    // `errors` when one cannot be written.
    bool write(PrintViewScene& scene, std::ostream& out, std::ostream& errors) const;

private:
    QCommandLineParser& parser;
    QCommandLineOption report;
    QCommandLineOption png;
};

} // namespace host
