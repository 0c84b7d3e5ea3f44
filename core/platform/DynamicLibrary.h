// A small layer over the platform's dynamic loader (dlopen and dlsym), used
// wherever plug-in libraries are opened and their exports looked up.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A loaded library; 0 means none. As wide as a pointer.
using LibraryHandle = std::uintptr_t;

// The file-name ending of loadable libraries on this platform (".so").
const char* sharedLibrarySuffix();

// Opens the library at `path` with its symbols kept local, so two plug-ins may
// use the same internal names. Returns 0 on failure; lastLibraryError() says why.
LibraryHandle loadLibrary(const std::string& path);

// Address of the exported symbol `name`, or null when it is missing.
void* findSymbol(LibraryHandle library, const char* name);

// Releases one reference to a library opened by loadLibrary.
void unloadLibrary(LibraryHandle library);

// The loader's text for the last failure of this thread, or empty.
std::string lastLibraryError();

// Looks up `name` as a function of type Function; null when it is missing.
template <typename Function>
Function findFunction(LibraryHandle library, const char* name)
{
    return reinterpret_cast<Function>(findSymbol(library, name));
}

} // namespace platform
