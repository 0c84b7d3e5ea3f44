// The failure a driver throws when the engraver answers a step of the job
// submission with a negative acknowledgement.
#pragma once

#include <stdexcept>

namespace Lumbra::Drivers {

// The steps of an LPD submission that wait for the receiver's answer.
enum class LpdStep {
    ReceiveJob,          // the receive-a-printer-job command
    ControlFileCommand,  // the receive-control-file subcommand
    ControlFile,         // the control file itself
    DataFileCommand,     // the receive-data-file subcommand
};

// Text of a step as the error message names it, e.g. "control file".
const char* lpdStepName(LpdStep step);

class JobRefusedError : public std::runtime_error {
public:
    // what(): "The engraver refused the job at the <step> (reply byte 0xNN)".
    JobRefusedError(LpdStep step, unsigned char replyByte);

    LpdStep step() const { return refusedStep; }
    unsigned char replyByte() const { return reply; }

private:
    LpdStep refusedStep;
    unsigned char reply;
};

} // namespace Lumbra::Drivers
