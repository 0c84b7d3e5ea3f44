// The host's "send" command: hands a job to an engraver driver and reports
// whether the engraver accepted it.
//
//   layouthost send [--ip ADDRESS] [--port PORT] [--driver ID] [JOBFILE]
//
// Without JOBFILE the built-in demonstration job is sent. The driver's
// default settings apply where --ip and --port are not given; --driver picks
// the driver by its id (default "KorrinVexaDriver").
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace host {

// Runs the command with its `arguments` (those after "send"), looking for the
// driver among `driverLibraries`. Reports to `out` and `errors`; returns the
// process exit code: 0 when the job was accepted, 1 when it was not or could
// not be sent, 2 for a usage error.
int runSendCommand(const std::vector<std::string>& arguments, const std::vector<std::string>& driverLibraries,
                   std::ostream& out, std::ostream& errors);

} // namespace host
