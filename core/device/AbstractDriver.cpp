// Key function of the driver base class.
#include "device/AbstractDriver.h"

namespace Lumbra::Drivers {

AbstractDriver::AbstractDriver(const DriverSettings& settings)
    : settings(&settings)
{
}

AbstractDriver::~AbstractDriver() = default;

} // namespace Lumbra::Drivers
