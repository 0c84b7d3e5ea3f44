// Loading the driver, creating it from its settings, sending the job and
// reporting each way it can fail.
#include "SendCommand.h"

#include "HostJob.h"
#include "JobFile.h"
#include "PluginLibrary.h"

#include "device/DriverInfo.h"

#include <memory>
#include <optional>

namespace host {
namespace {

using Lumbra::Drivers::AbstractDriver;
using Lumbra::Drivers::DriverInfo;
using Lumbra::Drivers::DriverSettings;
using Lumbra::Drivers::GetDriverInfoFunction;

struct SendOptions {
    std::optional<std::string> ip;
    std::optional<std::string> port;
    std::string driverId = "KorrinVexaDriver";
    std::optional<std::string> jobFile;
};

std::optional<SendOptions> parseOptions(const std::vector<std::string>& arguments, std::ostream& errors)
{
    SendOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if ((argument == "--ip" || argument == "--port" || argument == "--driver") && !hasValue) {
            errors << argument << " needs a value\n";
            return std::nullopt;
        }
        if (argument == "--ip") {
            options.ip = arguments[++i];
        } else if (argument == "--port") {
            options.port = arguments[++i];
        } else if (argument == "--driver") {
            options.driverId = arguments[++i];
        } else if (argument.rfind("--", 0) == 0 || options.jobFile) {
            errors << "unexpected argument " << argument << '\n';
            return std::nullopt;
        } else {
            options.jobFile = argument;
        }
    }
    return options;
}

// The description record of the driver called `id`, or none.
std::optional<DriverInfo> findDriver(const std::vector<std::string>& libraries, const std::string& id,
                                     std::ostream& errors)
{
    for (const std::string& path : libraries) {
        const platform::LibraryHandle library = openPlugin(path, errors);
        if (library == 0)
            continue;
        const auto getInfo = platform::findFunction<GetDriverInfoFunction>(library, "lumbra_get_driver_info");
        if (getInfo == nullptr)
            continue;
        DriverInfo info = getInfo();
        if (info.id == id)
            return info;
    }
    return std::nullopt;
}

std::optional<HostJob> loadJob(const SendOptions& options, std::ostream& errors)
{
    if (!options.jobFile)
        return demoJob();
    try {
        return readJobFile(*options.jobFile);
    } catch (const JobFileError& error) {
        errors << "cannot read job file " << *options.jobFile << ": " << error.what() << '\n';
        return std::nullopt;
    }
}

} // namespace

int runSendCommand(const std::vector<std::string>& arguments, const std::vector<std::string>& driverLibraries,
                   std::ostream& out, std::ostream& errors)
{
    const std::optional<SendOptions> options = parseOptions(arguments, errors);
    if (!options) {
        errors << "usage: layouthost send [--ip ADDRESS] [--port PORT] [--driver ID] [JOBFILE]\n";
        return 2;
    }
    const std::optional<HostJob> job = loadJob(*options, errors);
    if (!job)
        return 1;
    const std::optional<DriverInfo> info = findDriver(driverLibraries, options->driverId, errors);
    if (!info) {
        errors << "no driver " << options->driverId << " found\n";
        return 1;
    }

    DriverSettings settings = info->defaultSettings;
    if (options->ip)
        settings["ip"] = *options->ip;
    if (options->port)
        settings["port"] = *options->port;
    const std::string address = settings["ip"] + " port " + settings["port"];

    std::unique_ptr<AbstractDriver, Lumbra::Drivers::DestroyDriverFunction> driver(nullptr, info->destroy);
    try {
        driver.reset(info->create(settings));
    } catch (const std::exception& error) {
        errors << "driver settings rejected (" << address << "): " << error.what() << '\n';
        return 1;
    }
    if (!driver->valid) {
        errors << "driver is not valid: " << driver->errorMessage << '\n';
        return 1;
    }
    try {
        driver->sendJob(job->job);
    } catch (const std::exception& error) {
        errors << "job not accepted: " << error.what() << '\n';
        return 1;
    }
    out << "job \"" << job->job.name << "\" (number " << job->job.number << ") accepted by the engraver at "
        << address << '\n';
    return 0;
}

} // namespace host
