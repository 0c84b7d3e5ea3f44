// Finding a driver, checking and applying its settings, creating it and
// sending jobs through it.
#include "DriverConnection.h"

#include "DriverLoader.h"
#include "PluginLibrary.h"
#include "PrintableText.h"

#include <boost/asio/ip/address.hpp>
#include <boost/system/system_error.hpp>

#include <algorithm>
#include <stdexcept>

namespace host {
namespace {

using Lumbra::Drivers::DriverInfo;
using Lumbra::Drivers::DriverSettings;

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

std::string addressOf(const DriverSettings& settings)
{
    const auto value = [&](const char* key) {
        const auto found = settings.find(key);
        return found == settings.end() ? std::string("(none)") : printableExcerpt(found->second);
    };
    return value("ip") + " port " + value("port");
}

} // namespace

std::string driverSettingsProblem(const DriverSettings& settings)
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

std::unique_ptr<DriverConnection> DriverConnection::open(const DriverRequest& request, std::ostream& errors)
{
    std::optional<DriverInfo> info = findDriver(request.folder, request.driverId, errors);
    if (!info) {
        errors << "no driver " << printableExcerpt(request.driverId) << " found\n";
        return nullptr;
    }
    DriverSettings settings = info->defaultSettings;
    if (request.ip)
        settings["ip"] = *request.ip;
    if (request.port)
        settings["port"] = *request.port;
    const std::string problem = driverSettingsProblem(settings);
    if (!problem.empty()) {
        errors << problem << '\n';
        return nullptr;
    }

    std::unique_ptr<DriverConnection> connection(new DriverConnection());
    connection->info = std::move(*info);
    connection->settingsAddress = addressOf(settings);
    connection->driver = decltype(connection->driver)(nullptr, connection->info.destroy);
    try {
        connection->driver.reset(connection->info.create(settings));
    } catch (...) {
        errors << "driver settings rejected (" << connection->settingsAddress << "): " << currentExceptionText()
               << '\n';
        return nullptr;
    }
    if (!connection->driver) {
        errors << "driver " << printableExcerpt(connection->info.id) << " created no driver object\n";
        return nullptr;
    }
    if (!connection->driver->valid) {
        errors << "driver is not valid: " << printableExcerpt(connection->driver->errorMessage, kMessageCharacters) << '\n';
        return nullptr;
    }
    return connection;
}

DriverConnection::~DriverConnection() = default;

std::string DriverConnection::send(const Lumbra::Drivers::DeviceJob& job)
{
    try {
        driver->sendJob(job);
        return std::string();
    } catch (const std::invalid_argument& error) {
        return "the driver refused the job before sending anything (local error): " + printableExcerpt(error.what(), kMessageCharacters);
    } catch (const std::logic_error& error) {
        return "the driver cannot send (local error): " + printableExcerpt(error.what(), kMessageCharacters);
    } catch (const boost::system::system_error& error) {
        return "the connection to the engraver failed while sending: " + printableExcerpt(error.what(), kMessageCharacters);
    } catch (...) {
        return "job not accepted: " + currentExceptionText();
    }
}

} // namespace host
