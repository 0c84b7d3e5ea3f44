// Opening plug-in libraries for the stand-in host.
#pragma once

#include "platform/DynamicLibrary.h"

#include <ostream>
#include <string>

namespace host {

// Opens the plug-in library at `path` and checks its version export; 0 when
// it cannot be used. Problems are written to `errors`; a version other than
// the host's is reported there, but the library is still used.
platform::LibraryHandle openPlugin(const std::string& path, std::ostream& errors);

} // namespace host
