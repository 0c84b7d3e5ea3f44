// The job a host hands to a driver. The chunks belong to the host; the driver
// only reads them.
#pragma once

#include "device/Chunk.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lumbra::Drivers {

struct DeviceJob {
    std::string name;
    std::string number;
    std::string user;
    std::int32_t resolution = 0; // dots per inch
    bool headerFlag = false;
    std::vector<Job::Chunk*> chunks; // in output order
};

} // namespace Lumbra::Drivers
