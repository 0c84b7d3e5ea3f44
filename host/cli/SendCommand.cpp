// Loading the driver, creating it from its settings, sending the job and
// reporting each way it can fail, with local failures told apart from the
// engraver's answers.
#include "SendCommand.h"

#include "CommandLine.h"
#include "DemoJob.h"
#include "DriverConnection.h"
#include "JobFile.h"
#include "PrintableText.h"

#include <memory>
#include <optional>

namespace host {
namespace {

// Turns the command line into a job and a driver request, then hands the job to the engraver
// through a DriverConnection. Parsing fills one SendOptions; the job comes next, from the file or
// the demo; only then is the connection opened and the job sent. Each step that fails ends the run
// with its exit code, so a later step can count on the results of those before it.
struct SendOptions {
    DriverRequest driver;
    std::optional<std::string> jobFile;
};

// Returns the exit code when the command ends here, and nothing when it is to go on; only then is
// `options` filled.
std::optional<int> parseOptions(const QStringList& arguments, SendOptions& options, std::ostream& out,
                                std::ostream& errors)
{
    CommandLine commandLine(kSendSynopsis);
    QCommandLineParser& parser = commandLine.parser;
    const QCommandLineOption ip(QStringLiteral("ip"), QStringLiteral("Address of the engraver (IPv4 or IPv6)."),
                                QStringLiteral("ADDRESS"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port of the engraver, 1 to 65535."),
                                  QStringLiteral("PORT"));
    const QCommandLineOption driver(QStringLiteral("driver"), QStringLiteral("Id of the driver to use."),
                                    QStringLiteral("ID"), QString::fromLatin1(kDefaultDriverId));
    parser.addOptions({ip, port, driver});
    parser.addPositionalArgument(QStringLiteral("JOBFILE"),
                                 QStringLiteral("Job file to send (format in host/cli/JobFile.h); "
                                                "the built-in demo job without it."),
                                 QStringLiteral("[JOBFILE]"));
    if (const std::optional<int> exitCode = commandLine.parse(arguments, 1, out, errors))
        return exitCode;
    // The address and port are copied only when given, so an absent option leaves the request's
    // field as it was built. The driver id needs no such test, as its option has a default value.
    if (parser.isSet(ip))
        options.driver.ip = parser.value(ip).toStdString();
    if (parser.isSet(port))
        options.driver.port = parser.value(port).toStdString();
    options.driver.driverId = parser.value(driver).toStdString();
    if (!parser.positionalArguments().isEmpty())
        options.jobFile = parser.positionalArguments().front().toStdString();
    return std::nullopt;
}

// Only a JobFileError is turned into a message and an empty result; any other exception passes
// through to the caller.
std::optional<HostJob> loadJob(const SendOptions& options, std::ostream& errors)
{
    if (!options.jobFile)
        return demoJob();
    try {
        return readJobFile(*options.jobFile);
    } catch (const JobFileError& error) {
        errors << "cannot read job file " << printableExcerpt(*options.jobFile) << ": " << error.what() << '\n';
        return std::nullopt;
    }
}

} // namespace

int runSendCommand(const QStringList& arguments, const HostPlugins& plugins, std::ostream& out, std::ostream& errors)
{
    SendOptions options;
    if (const std::optional<int> exitCode = parseOptions(arguments, options, out, errors))
        return *exitCode;
    const std::optional<HostJob> job = loadJob(options, errors);
    if (!job)
        return 1;
    options.driver.folder = plugins.driverFolder;
    const std::unique_ptr<DriverConnection> connection = DriverConnection::open(options.driver, errors);
    if (!connection)
        return 1;
    // The text returned is the outcome: empty means the job went through, anything else is the
    // reason, printed as it stands.
    const std::string failure = connection->send(job->job);
    if (!failure.empty()) {
        errors << failure << '\n';
        return 1;
    }
    out << "sent: the engraver acknowledged every step (job \"" << printableExcerpt(job->job.name) << "\", number "
        << printableExcerpt(job->job.number) << ", " << connection->address() << ")\n";
    return 0;
}

} // namespace host
