// dlopen-based implementation of the dynamic-library layer.
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace platform {
namespace {

// Wraps the dl* calls and keeps the failure text per thread, so a caller reads it on the thread
// whose call failed. A successful load empties it; a successful lookup leaves it as it was.
thread_local std::string lastError;

void rememberError()
{
    const char* text = dlerror();
    lastError = text ? text : "";
}

} // namespace

const char* sharedLibrarySuffix()
{
    return ".so";
}

LibraryHandle loadLibrary(const std::string& path)
{
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        rememberError();
        return 0;
    }
    lastError.clear();
    return reinterpret_cast<LibraryHandle>(library);
}

void* findSymbol(LibraryHandle library, const char* name)
{
    if (library == 0)
        return nullptr;
    // Drops any older pending error, so the text remembered below belongs to this lookup.
    dlerror();
    void* symbol = dlsym(reinterpret_cast<void*>(library), name);
    if (symbol == nullptr)
        rememberError();
    return symbol;
}

void unloadLibrary(LibraryHandle library)
{
    if (library != 0)
        dlclose(reinterpret_cast<void*>(library));
}

std::string lastLibraryError()
{
    return lastError;
}

} // namespace platform
