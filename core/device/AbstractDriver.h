// Base of every device driver object: its construction outcome and the one
// operation that sends a finished job.
#pragma once

#include "device/DeviceApi.h"
#include "device/DeviceJob.h"

#include <map>
#include <string>

namespace Lumbra::Drivers {

using DriverSettings = std::map<std::string, std::string>;

class LUMBRA_DEVICE_API AbstractDriver {
public:
    // Keeps a pointer to `settings`; the map is read only while the driver is
    // being constructed.
    explicit AbstractDriver(const DriverSettings& settings);
    AbstractDriver(const AbstractDriver&) = delete;
    AbstractDriver& operator=(const AbstractDriver&) = delete;
    virtual ~AbstractDriver();

    virtual void sendJob(const DeviceJob& job) = 0;

    const DriverSettings* settings;
    bool valid = true;         // false after a construction failure that was reported, not thrown
    std::string errorMessage;  // the text of that failure
};

} // namespace Lumbra::Drivers
