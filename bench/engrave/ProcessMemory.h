// The time and resident memory of a process as the engrave benchmarks
// measure them: seconds on the steady clock and the fields of
// /proc/self/status with the peak set back between stages, and the figures
// a child process of the benchmark prints.
#pragma once

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace enginebench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A field of /proc/self/status in kilobytes ("VmRSS:", "VmHWM:"); -1 when
// there is none.
inline long statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    }
    return -1;
}

// Sets the peak resident size back to the current one (Linux 4.0 and later).
inline void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The figures of a child's output: every line that is exactly a key and a
// number ("nfp_s 1.25"); other lines are passed over.
inline std::map<std::string, double> childFigures(const std::string& output)
{
    std::map<std::string, double> figures;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string key;
        double value = 0.0;
        std::string more;
        if (fields >> key >> value && !(fields >> more))
            figures[key] = value;
    }
    return figures;
}

} // namespace enginebench
