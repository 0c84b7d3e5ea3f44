// Runs the independent programs the driver's output is checked against
// (libtiff's tools, hp2xx, lpd), found on PATH, with bounded waits.
#pragma once

#include <string>
#include <vector>

namespace enginetest {

struct ToolRun {
    bool finished = false; // false when it could not start or ran past its time
    int exitCode = -1;
    std::string output;
    std::string errors;
};

// Full path of `program` on PATH, or empty when it is not installed.
std::string toolPath(const std::string& program);

// Runs `program` with `arguments` and closed standard input; a run that takes
// longer than `timeoutMs` is killed and reported as not finished.
ToolRun runTool(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs = 30000);

// Writes `bytes` to `path`; false on failure.
bool writeFile(const std::string& path, const std::string& bytes);

// The content of `path`, or empty when it cannot be read.
std::string readFile(const std::string& path);

} // namespace enginetest
