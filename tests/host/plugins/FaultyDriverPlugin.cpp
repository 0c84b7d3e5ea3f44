// A stand-in driver plug-in for the host's tests, built once per fault it
// shows (HOST_TEST_DRIVER_FAULT): none, a record without create callback, a
// create that returns null, a record export or version export that throws,
// or a version other than the host's. Where it creates drivers they connect
// to nothing; sendJob answers by the job's name: "local refusal" throws
// std::invalid_argument as a driver does before sending anything, "engraver
// refusal" throws std::runtime_error as for a negative acknowledgement, and
// every other job counts as acknowledged.
#include "device/DriverInfo.h"
#include "platform/PluginExport.h"

#include <stdexcept>

#define FAULT_NONE 0
#define FAULT_NULL_CREATE 1
#define FAULT_CREATE_RETURNS_NULL 2
#define FAULT_INFO_THROWS 3
#define FAULT_VERSION_THROWS 4
#define FAULT_VERSION_MISMATCH 5
#define FAULT_INFO_THROWS_NON_STANDARD 6

namespace {

using Lumbra::Drivers::AbstractDriver;
using Lumbra::Drivers::DeviceJob;
using Lumbra::Drivers::DriverInfo;
using Lumbra::Drivers::DriverSettings;

class StandInDriver : public AbstractDriver {
public:
    using AbstractDriver::AbstractDriver;

    void sendJob(const DeviceJob& job) override
    {
        if (job.name == "local refusal")
            throw std::invalid_argument("StandInDriver: the job is refused before sending");
        if (job.name == "engraver refusal")
            throw std::runtime_error("The engraver refused the job at the control file (reply byte 0x01)");
    }
};

AbstractDriver* createDriver(const DriverSettings& settings)
{
    if (HOST_TEST_DRIVER_FAULT == FAULT_CREATE_RETURNS_NULL)
        return nullptr;
    return new StandInDriver(settings);
}

void destroyDriver(AbstractDriver* driver)
{
    delete driver;
}

} // namespace

LAYOUT_PLUGIN_EXPORT int version()
{
    if (HOST_TEST_DRIVER_FAULT == FAULT_VERSION_THROWS)
        throw std::runtime_error("version is broken");
    return HOST_TEST_DRIVER_FAULT == FAULT_VERSION_MISMATCH ? 3 : kPluginVersion;
}

LAYOUT_PLUGIN_EXPORT DriverInfo lumbra_get_driver_info()
{
    if (HOST_TEST_DRIVER_FAULT == FAULT_INFO_THROWS)
        throw std::runtime_error("no record today");
    if (HOST_TEST_DRIVER_FAULT == FAULT_INFO_THROWS_NON_STANDARD)
        throw 42;
    DriverInfo info;
    info.id = HOST_TEST_DRIVER_ID;
    info.defaultSettings = {{"ip", "127.0.0.1"}, {"port", "9000"}};
    info.device = {"Stand-in", 100, 50, false, false};
    info.create = HOST_TEST_DRIVER_FAULT == FAULT_NULL_CREATE ? nullptr : createDriver;
    info.destroy = destroyDriver;
    return info;
}
