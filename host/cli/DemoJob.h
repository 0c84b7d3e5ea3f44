// The job the host sends when it is given no job file, built the way every
// job of a layout is built: a small design placed in the host's scene and
// its bed assembled into a device job.
#pragma once

#include "HostJob.h"

namespace host {

// A 5 mm square of grey levels rising from left to right with a 10 mm cut
// square around it, at the engraver's 600 dots per inch: job
// "layouthost demo", number 001, user "layouthost". Needs a Qt application
// (the scene's widgets); runs on the GUI thread.
HostJob demoJob();

} // namespace host
