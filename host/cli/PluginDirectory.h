// Finds the loadable libraries of a folder.
#pragma once

#include <string>
#include <vector>

namespace host {

// Paths of the regular files in `folder` whose names end in the platform's
// shared-library suffix, sorted by name; empty when the folder is missing.
std::vector<std::string> libraryFilesIn(const std::string& folder);

} // namespace host
