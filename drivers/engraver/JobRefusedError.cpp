// Message of a refused job submission.
#include "JobRefusedError.h"

#include <cstdio>
#include <string>

namespace Lumbra::Drivers {
namespace {

// Runs while the runtime_error base is being built, before refusedStep and reply are set, so it
// works from its arguments alone.
std::string refusalMessage(LpdStep step, unsigned char replyByte)
{
    char hex[8];
    // Two digits hold any byte: 1 gives "0x01", four characters plus the terminator.
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(replyByte));
    return std::string("The engraver refused the job at the ") + lpdStepName(step) + " (reply byte " + hex + ")";
}

} // namespace

const char* lpdStepName(LpdStep step)
{
    switch (step) {
    case LpdStep::ReceiveJob:
        return "receive-job command";
    case LpdStep::ControlFileCommand:
        return "control-file command";
    case LpdStep::ControlFile:
        return "control file";
    case LpdStep::DataFileCommand:
        return "data-file command";
    }
    // Reached only by a value outside the enumerators; callers append the result to a std::string,
    // so it must not be null.
    return "unknown step";
}

JobRefusedError::JobRefusedError(LpdStep step, unsigned char replyByte)
    : std::runtime_error(refusalMessage(step, replyByte))
    , refusedStep(step)
    , reply(replyByte)
{
}

} // namespace Lumbra::Drivers
