// A driver of the drivers folder, created from its settings and ready to
// send device jobs, with every way of failing told in one line: the part of
// the host that "send" and "engrave" share. Local failures (a driver that
// cannot be used, settings the driver would refuse or misread, a job it
// cannot encode) are told apart from the engraver's answers.
#pragma once

#include "device/AbstractDriver.h"
#include "device/DriverInfo.h"
#include "device/DeviceJob.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace host {

// The driver the host uses unless told otherwise.
constexpr const char kDefaultDriverId[] = "KorrinVexaDriver";

struct DriverRequest {
    std::string folder;              // the drivers folder (DriverLoader.h)
    std::string driverId = kDefaultDriverId;
    std::optional<std::string> ip;   // in place of the driver's default "ip"
    std::optional<std::string> port; // in place of the driver's default "port"
};

// The problem with the "ip" or "port" setting, naming the setting, its value
// and what is allowed ("port" a whole number from 1 to 65535, "ip" a literal
// IPv4 or IPv6 address); empty when both are fine or absent (a missing
// setting is the driver's to report).
std::string driverSettingsProblem(const Lumbra::Drivers::DriverSettings& settings);

class DriverConnection {
public:
    // Loads the drivers of the request's folder (a library that cannot be
    // used is one line on `errors`), takes the driver with the request's id,
    // its default settings with "ip" and "port" replaced as requested,
    // checks them ("port" a whole number from 1 to 65535, "ip" a literal
    // IPv4 or IPv6 address) and creates the driver, which connects. Returns
    // null after one line on `errors` when there is no such driver, a
    // setting is refused, creating throws or makes no object, or the driver
    // is not valid ("driver is not valid: Could not connect to printer:
    // ...").
    static std::unique_ptr<DriverConnection> open(const DriverRequest& request, std::ostream& errors);

    ~DriverConnection();
    DriverConnection(const DriverConnection&) = delete;
    DriverConnection& operator=(const DriverConnection&) = delete;

    // Sends `job`. Returns an empty string when the engraver acknowledged
    // every step, else one line (without its line feed) saying why not: a
    // refusal of the driver before anything is sent ("... (local error):
    // ..."), a driver left not valid by an earlier failure, a connection that
    // failed, or the engraver's refusal in the driver's own words ("job not
    // accepted: ..."). One call at a time, from any one thread.
    std::string send(const Lumbra::Drivers::DeviceJob& job);

    // "<ip> port <port>" of the settings the driver was created with.
    const std::string& address() const { return settingsAddress; }

private:
    DriverConnection() = default;

    Lumbra::Drivers::DriverInfo info;
    std::unique_ptr<Lumbra::Drivers::AbstractDriver, Lumbra::Drivers::DestroyDriverFunction> driver{nullptr, nullptr};
    std::string settingsAddress;
};

} // namespace host
