// The driver of the Korrin Vexa laser engraver.
#pragma once

#include "device/AbstractDriver.h"

namespace Lumbra::Drivers {

class KorrinVexaDriver : public AbstractDriver {
public:
    // Reads "ip" and "port" from `settings`. A missing key is reported through
    // `valid` and `errorMessage`, not thrown.
    explicit KorrinVexaDriver(const DriverSettings& settings);
    ~KorrinVexaDriver() override;

    void sendJob(const DeviceJob& job) override;
};

} // namespace Lumbra::Drivers
