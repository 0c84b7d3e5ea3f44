// Opening plug-in libraries for the stand-in host and calling their exports
// so that a faulty library costs one line of report, never the program.
#pragma once

#include "device/DriverInfo.h"
#include "platform/DynamicLibrary.h"

#include <exception>
#include <optional>
#include <ostream>
#include <string>

namespace host {

// The message of the exception being handled: what() of a std::exception,
// else a text saying that it was none. Call only inside a catch block.
std::string currentExceptionText();

// Calls `call` and returns its result. An exception that leaves it is
// reported to `errors` as one line "<path>: <entry> threw: <message>" and
// gives no result.
template <typename Result, typename Call>
std::optional<Result> guardedCall(const std::string& path, const char* entry, Call call, std::ostream& errors);

// Opens the plug-in library at `path` and checks its version export; 0 when
// it cannot be used (it does not load, has no `version`, or `version`
// throws). Problems are written to `errors`, one line each, naming the file;
// a version other than the host's is reported there with the loader's words
// ("Version mismatch, loaded version is: N vs. current version: 0"), but the
// library is still used. Libraries stay loaded.
platform::LibraryHandle openPlugin(const std::string& path, std::ostream& errors);

// The record of the driver library at `path`: opened as above, its
// `lumbra_get_driver_info` called under guard. None, after one line on
// `errors`, when the library cannot be used, exports no driver record, the
// record's call throws or the record lacks its create or destroy callback.
std::optional<Lumbra::Drivers::DriverInfo> loadDriverInfo(const std::string& path, std::ostream& errors);

template <typename Result, typename Call>
std::optional<Result> guardedCall(const std::string& path, const char* entry, Call call, std::ostream& errors)
{
    try {
        return call();
    } catch (...) {
        errors << path << ": " << entry << " threw: " << currentExceptionText() << '\n';
        return std::nullopt;
    }
}

} // namespace host
