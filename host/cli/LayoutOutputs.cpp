// Writing the layout report and job images a command line asks for.
#include "LayoutOutputs.h"

#include "LayoutReport.h"
#include "PrintableText.h"

namespace host {

// Keeps a reference to `parser`, which must outlive this object. Construct it before the parser
// processes the command line, or --report and --png are unknown to it.
LayoutOutputs::LayoutOutputs(QCommandLineParser& parser)
    : parser(parser)
    , report(QStringLiteral("report"),
             QStringLiteral("Write the layout as JSON to FILE (\"-\" for standard output)."), QStringLiteral("FILE"))
    , png(QStringLiteral("png"), QStringLiteral("Write job-<id>.png of every job's bed into DIR."),
          QStringLiteral("DIR"))
{
    parser.addOption(report);
    parser.addOption(png);
}

bool LayoutOutputs::reportToStandardOutput() const
{
    return parser.isSet(report) && parser.value(report) == QLatin1String("-");
}

bool LayoutOutputs::write(PrintViewScene& scene, std::ostream& out, std::ostream& errors) const
{
    try {
        // The images come first, so when one fails no report is written; images already finished
        // stay in the folder.
        if (parser.isSet(png))
            writeJobImages(scene, parser.value(png));
        if (reportToStandardOutput())
            writeLayoutReport(scene, out);
        else if (parser.isSet(report))
            writeLayoutReport(scene, parser.value(report));
        return true;
    } catch (const OutputError& error) {
        errors << printableExcerpt(error.what(), 200) << '\n';
        return false;
    }
}

} // namespace host
