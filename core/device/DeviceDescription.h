// A device as the layout sees it: its name and the size of its bed.
#pragma once

#include <cstdint>
#include <string>

namespace Lumbra::Drivers {

struct DeviceDescription {
    std::string name;
    std::int32_t bedWidth = 0;  // millimetres
    std::int32_t bedHeight = 0; // millimetres
    bool flagA = false; // carried for the host; nothing here reads it
    bool flagB = false; // carried for the host; nothing here reads it
};

} // namespace Lumbra::Drivers
