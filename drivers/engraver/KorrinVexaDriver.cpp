// Construction of the engraver driver from its settings.
#include "KorrinVexaDriver.h"

#include <stdexcept>

namespace Lumbra::Drivers {
namespace {

bool requireSetting(AbstractDriver& driver, const DriverSettings& settings, const char* key)
{
    if (settings.count(key) != 0)
        return true;
    driver.valid = false;
    driver.errorMessage = std::string("Missing setting: ") + key;
    return false;
}

} // namespace

KorrinVexaDriver::KorrinVexaDriver(const DriverSettings& settings)
    : AbstractDriver(settings)
{
    if (!requireSetting(*this, settings, "ip") || !requireSetting(*this, settings, "port"))
        return;
}

KorrinVexaDriver::~KorrinVexaDriver() = default;

void KorrinVexaDriver::sendJob(const DeviceJob&)
{
    throw std::logic_error("KorrinVexaDriver: job submission is not available");
}

} // namespace Lumbra::Drivers
