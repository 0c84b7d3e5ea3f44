// The host's "send" command: hands a job to an engraver driver and reports
// what happened to it.
//
//   layouthost send [--ip ADDRESS] [--port PORT] [--driver ID] [JOBFILE]
//
// Without JOBFILE the built-in demonstration job is sent. The driver's
// default settings apply where --ip and --port are not given; --driver picks
// the driver by its id (default "KorrinVexaDriver").
#pragma once

#include "HostPlugins.h"

#include <QStringList>

#include <ostream>

namespace host {

constexpr const char kSendSynopsis[] = "layouthost send [--ip ADDRESS] [--port PORT] [--driver ID] [JOBFILE]";

// Runs the command with its `arguments` (those after "send"), looking for the
// driver in `plugins.driverFolder` (DriverLoader.h). The job file is read and checked before any
// driver is created; the "ip" and "port" settings are checked before the
// driver connects. Reports to `out` and `errors`; returns the process exit
// code: 0 when the engraver acknowledged every step of the job (and for
// --help), 1 when the job could not be read, was refused locally, was
// refused by the engraver or could not be sent, 2 for a usage error.
int runSendCommand(const QStringList& arguments, const HostPlugins& plugins, std::ostream& out, std::ostream& errors);

} // namespace host
