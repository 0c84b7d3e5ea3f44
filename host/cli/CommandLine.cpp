// Shared argument parsing of the host's commands.
#include "CommandLine.h"

#include "PrintableText.h"

namespace host {

std::optional<int> wholeNumber(const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<int> dpiValue(const QString& text, std::string* problem)
{
    const std::optional<int> dpi = wholeNumber(text, 1, kMaxDpi);
    if (!dpi)
        *problem = "--dpi needs a whole number of dots per inch from 1 to " + std::to_string(kMaxDpi) + ", not \""
            + printableExcerpt(text.toStdString()) + "\"";
    return dpi;
}

CommandLine::CommandLine(std::string usage)
    : usage(std::move(usage))
    , help({QStringLiteral("?"), QStringLiteral("h"), QStringLiteral("help")},
           QStringLiteral("Displays help on commandline options."))
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Qt's own help option would also list --help-all, whose text with Qt's
    // options only Qt's process-ending showHelp can print; the host's help
    // is its own.
    parser.addOption(help);
}

std::optional<int> CommandLine::parse(const QStringList& arguments, int maxPositional, std::ostream& out,
                                      std::ostream& errors)
{
    // The parser takes the first entry for the program's name.
    if (!parser.parse(QStringList{QStringLiteral("layouthost")} + arguments))
        return refuse(printableExcerpt(parser.errorText().toStdString()), errors);
    if (parser.isSet(help)) {
        out << helpText();
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > maxPositional)
        return refuse("unexpected argument " + printableExcerpt(positional.at(maxPositional).toStdString()), errors);
    return std::nullopt;
}

int CommandLine::refuse(const std::string& problem, std::ostream& errors) const
{
    errors << problem << '\n' << "usage: " << usage << '\n';
    return kUsageExitCode;
}

std::string CommandLine::helpText() const
{
    // Qt's text starts with its own usage line, which names the program file
    // rather than the command; only its option list is kept.
    const QString qtText = parser.helpText();
    const int options = qtText.indexOf(QStringLiteral("Options:"));
    return "usage: " + usage + "\n\n" + (options < 0 ? qtText : qtText.mid(options)).toStdString();
}

} // namespace host
