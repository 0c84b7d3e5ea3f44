// A device the user can choose: its name, the key of its material list, its
// resolution and the description record of the driver that serves it.
#pragma once

#include "device/DriverInfo.h"

#include <QString>

#include <cstdint>

struct DeviceEntry {
    QString name;
    QString materialGroup;        // key of the entry's list in SettingsHub::materials
    std::int32_t resolution = 0;  // dots per inch
    bool flag = false;            // carried for the host
    Lumbra::Drivers::DriverInfo driverInfo;
};
