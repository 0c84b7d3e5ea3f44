// The exports of the engraver driver library: its description record with the
// default settings, and the callbacks that create and destroy drivers.
#include "KorrinVexaDriver.h"

#include "device/DriverInfo.h"
#include "platform/PluginExport.h"

namespace {

using Lumbra::Drivers::AbstractDriver;
using Lumbra::Drivers::DeviceDescription;
using Lumbra::Drivers::DriverInfo;
using Lumbra::Drivers::DriverSettings;

const DriverSettings defaultSettings{{"ip", "127.0.0.1"}, {"port", "9000"}};
const DeviceDescription deviceDescription{"Korrin Vexa", 610, 520, false, false};

AbstractDriver* createDriver(const DriverSettings& settings)
{
    return new Lumbra::Drivers::KorrinVexaDriver(settings);
}

void destroyDriver(AbstractDriver* driver)
{
    delete driver;
}

} // namespace

LAYOUT_PLUGIN_EXPORT int version()
{
    return kPluginVersion;
}

LAYOUT_PLUGIN_EXPORT DriverInfo lumbra_get_driver_info()
{
    DriverInfo info;
    info.hostWordA = 0;
    info.hostWordB = 0;
    info.id = "KorrinVexaDriver";
    info.defaultSettings = defaultSettings;
    info.device = deviceDescription;
    info.create = createDriver;
    info.destroy = destroyDriver;
    return info;
}
