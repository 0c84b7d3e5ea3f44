// Loading the driver, creating it from its settings, sending the job and
// reporting each way it can fail, with local failures told apart from the
// engraver's answers.
#include "SendCommand.h"

#include "CommandLine.h"
#include "DriverLoader.h"
#include "HostJob.h"
#include "JobFile.h"
#include "PluginLibrary.h"
#include "PrintableText.h"

#include "device/DriverInfo.h"

#include <boost/asio/ip/address.hpp>
#include <boost/system/system_error.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

namespace host {
namespace {

using Lumbra::Drivers::AbstractDriver;
using Lumbra::Drivers::DriverInfo;
using Lumbra::Drivers::DriverSettings;

const char* const kDefaultDriver = "KorrinVexaDriver";

struct SendOptions {
    std::optional<std::string> ip;
    std::optional<std::string> port;
    std::string driverId;
    std::optional<std::string> jobFile;
};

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
                                    QStringLiteral("ID"), QString::fromLatin1(kDefaultDriver));
    parser.addOptions({ip, port, driver});
    parser.addPositionalArgument(QStringLiteral("JOBFILE"),
                                 QStringLiteral("Job file to send (format in host/cli/JobFile.h); "
                                                "the built-in demo job without it."),
                                 QStringLiteral("[JOBFILE]"));
    if (const std::optional<int> exitCode = commandLine.parse(arguments, 1, out, errors))
        return exitCode;
    if (parser.isSet(ip))
        options.ip = parser.value(ip).toStdString();
    if (parser.isSet(port))
        options.port = parser.value(port).toStdString();
    options.driverId = parser.value(driver).toStdString();
    if (!parser.positionalArguments().isEmpty())
        options.jobFile = parser.positionalArguments().front().toStdString();
    return std::nullopt;
}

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

// The record of the driver called `id` in `folder`, or none. Libraries that
// cannot be used are reported one line each.
std::optional<DriverInfo> findDriver(const std::string& folder, const std::string& id, std::ostream& errors)
{
    const LoadedDrivers loaded = loadDrivers(folder, errors);
    const auto found = std::find_if(loaded.drivers.begin(), loaded.drivers.end(),
                                    [&id](const DriverInfo& info) { return info.id == id; });
    if (found == loaded.drivers.end())
        return std::nullopt;
    return *found;
}

bool isPortNumber(const std::string& text)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int port = std::stoi(text);
    return port >= 1 && port <= 65535;
}

bool isAddress(const std::string& text)
{
    boost::system::error_code error;
    boost::asio::ip::make_address(text, error);
    return !error;
}

// The problem with the "ip" or "port" setting, naming the setting, its value
// and what is allowed; empty when both are fine or absent (a missing setting
// is the driver's to report).
std::string settingsProblem(const DriverSettings& settings)
{
    const auto shown = [](const std::string& value) { return "\"" + printableExcerpt(value) + "\""; };
    const auto port = settings.find("port");
    if (port != settings.end() && !isPortNumber(port->second))
        return "setting \"port\" is " + shown(port->second) + ": a port is a whole number from 1 to 65535";
    const auto ip = settings.find("ip");
    if (ip != settings.end() && !isAddress(ip->second))
        return "setting \"ip\" is " + shown(ip->second)
            + ": an address is a literal IPv4 or IPv6 address, such as 192.168.1.20 or fd00::20";
    return std::string();
}

std::string addressOf(const DriverSettings& settings)
{
    const auto value = [&](const char* key) {
        const auto found = settings.find(key);
        return found == settings.end() ? std::string("(none)") : printableExcerpt(found->second);
    };
    return value("ip") + " port " + value("port");
}

// Sends the job; true when every step was acknowledged. Refusals that the
// driver makes before it sends anything are local errors, not answers of the
// engraver.
bool sendJob(AbstractDriver& driver, const HostJob& job, std::ostream& errors)
{
    try {
        driver.sendJob(job.job);
        return true;
    } catch (const std::invalid_argument& error) {
        errors << "the driver refused the job before sending anything (local error): "
               << printableExcerpt(error.what()) << '\n';
    } catch (const std::logic_error& error) {
        errors << "the driver cannot send (local error): " << printableExcerpt(error.what()) << '\n';
    } catch (const boost::system::system_error& error) {
        errors << "the connection to the engraver failed while sending: " << printableExcerpt(error.what()) << '\n';
    } catch (...) {
        errors << "job not accepted: " << currentExceptionText() << '\n';
    }
    return false;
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
    const std::optional<DriverInfo> info = findDriver(plugins.driverFolder, options.driverId, errors);
    if (!info) {
        errors << "no driver " << printableExcerpt(options.driverId) << " found\n";
        return 1;
    }

    DriverSettings settings = info->defaultSettings;
    if (options.ip)
        settings["ip"] = *options.ip;
    if (options.port)
        settings["port"] = *options.port;
    const std::string problem = settingsProblem(settings);
    if (!problem.empty()) {
        errors << problem << '\n';
        return 1;
    }
    const std::string address = addressOf(settings);

    std::unique_ptr<AbstractDriver, Lumbra::Drivers::DestroyDriverFunction> driver(nullptr, info->destroy);
    try {
        driver.reset(info->create(settings));
    } catch (...) {
        errors << "driver settings rejected (" << address << "): " << currentExceptionText() << '\n';
        return 1;
    }
    if (!driver) {
        errors << "driver " << printableExcerpt(info->id) << " created no driver object\n";
        return 1;
    }
    if (!driver->valid) {
        errors << "driver is not valid: " << printableExcerpt(driver->errorMessage) << '\n';
        return 1;
    }
    if (!sendJob(*driver, *job, errors))
        return 1;
    out << "sent: the engraver acknowledged every step (job \"" << printableExcerpt(job->job.name) << "\", number "
        << printableExcerpt(job->job.number) << ", " << address << ")\n";
    return 0;
}

} // namespace host
