// Paths of the stand-in plug-ins that the host's tests build (one module per
// fault, see plugins/), and a command's captured run.
#pragma once

#include <string>

namespace hosttest {

// The module built from plugins/ under the target `name`, e.g. "NullCreateDriver".
inline std::string testModule(const std::string& name)
{
    return std::string(HOST_TEST_MODULE_DIR) + "/lib" + name + ".so";
}

struct CommandRun {
    int exitCode;
    std::string out;
    std::string errors;
};

} // namespace hosttest
