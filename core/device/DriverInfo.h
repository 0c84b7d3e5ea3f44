// The record a driver plug-in returns from lumbra_get_driver_info, and the
// signatures of the driver plug-in's exports.
#pragma once

#include "device/AbstractDriver.h"
#include "device/DeviceDescription.h"

#include <cstdint>
#include <map>
#include <string>

namespace Lumbra::Drivers {

extern "C" {
using CreateDriverFunction = AbstractDriver* (*)(const DriverSettings& settings);
using DestroyDriverFunction = void (*)(AbstractDriver* driver);
}

struct DriverInfo {
    std::uint32_t hostWordA = 0;
    std::uint32_t hostWordB = 0;
    std::string id;
    DriverSettings defaultSettings;
    DeviceDescription device;
    CreateDriverFunction create = nullptr;
    DestroyDriverFunction destroy = nullptr;
};

extern "C" {
using GetDriverInfoFunction = DriverInfo (*)();
}

} // namespace Lumbra::Drivers
