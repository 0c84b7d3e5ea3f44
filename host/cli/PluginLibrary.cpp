// Loading and version check of plug-in libraries.
#include "PluginLibrary.h"

#include "platform/PluginExport.h"

namespace host {

platform::LibraryHandle openPlugin(const std::string& path, std::ostream& errors)
{
    const platform::LibraryHandle library = platform::loadLibrary(path);
    if (library == 0) {
        errors << "cannot load " << path << ": " << platform::lastLibraryError() << '\n';
        return 0;
    }
    const auto version = platform::findFunction<PluginVersionFunction>(library, "version");
    if (version == nullptr) {
        errors << path << " has no version export\n";
        return 0;
    }
    if (version() != kPluginVersion)
        errors << path << " reports plug-in version " << version() << ", expected " << kPluginVersion << '\n';
    return library;
}

} // namespace host
