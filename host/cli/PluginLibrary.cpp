// Loading, version check and guarded export calls of plug-in libraries.
#include "PluginLibrary.h"

#include "PrintableText.h"

#include "platform/PluginExport.h"

namespace host {

using Lumbra::Drivers::DriverInfo;
using Lumbra::Drivers::GetDriverInfoFunction;

// Rethrows the exception being handled to sort it by type, which is why it needs a surrounding
// catch block: with no exception in flight, the bare throw ends the program. The text of what()
// comes back escaped and cut to kMessageCharacters.
std::string currentExceptionText()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return printableExcerpt(error.what(), kMessageCharacters);
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

platform::LibraryHandle openPlugin(const std::string& path, std::ostream& errors)
{
    const std::string shownPath = printableText(path);
    const platform::LibraryHandle library = platform::loadLibrary(path);
    if (library == 0) {
        errors << shownPath << ": cannot be loaded: " << printableText(platform::lastLibraryError()) << '\n';
        return 0;
    }
    const auto version = platform::findFunction<PluginVersionFunction>(library, "version");
    if (version == nullptr) {
        errors << shownPath << ": has no version export\n";
        return 0;
    }
    const std::optional<int> reported = guardedCall<int>(shownPath, "version", version, errors);
    // An empty optional means that the call threw, and guardedCall has already written the line.
    // Version 0 is a valid answer and passes this test.
    if (!reported)
        return 0;
    // A mismatch is only reported, with no return, so the handle is still handed out. The number
    // is printed as unsigned: a reported -1 shows as 4294967295 where int has 32 bits.
    if (*reported != kPluginVersion)
        errors << shownPath << ": Version mismatch, loaded version is: " << static_cast<unsigned>(*reported)
               << " vs. current version: " << kPluginVersion << '\n';
    return library;
}

std::optional<DriverInfo> loadDriverInfo(const std::string& path, std::ostream& errors)
{
    const platform::LibraryHandle library = openPlugin(path, errors);
    // openPlugin has already written the reason, so a second line here would break the rule of one
    // line per failure.
    if (library == 0)
        return std::nullopt;
    const std::string shownPath = printableText(path);
    const auto getInfo = platform::findFunction<GetDriverInfoFunction>(library, "lumbra_get_driver_info");
    if (getInfo == nullptr) {
        errors << shownPath << ": is not a driver (no lumbra_get_driver_info export)\n";
        return std::nullopt;
    }
    std::optional<DriverInfo> info = guardedCall<DriverInfo>(shownPath, "lumbra_get_driver_info", getInfo, errors);
    if (!info)
        return std::nullopt;
    // Tests create first, so a record that lacks both callbacks is reported for create alone.
    const char* missing = info->create == nullptr ? "create" : info->destroy == nullptr ? "destroy" : nullptr;
    if (missing != nullptr) {
        errors << shownPath << ": driver " << printableExcerpt(info->id) << " has no " << missing << " callback\n";
        return std::nullopt;
    }
    return info;
}

} // namespace host
