#pragma once

// A built plug-in library opened by path and its exports looked up by name, the way a host
// does it on each platform: LoadLibrary and GetProcAddress on Windows, dlopen and dlsym
// elsewhere. Header-only, so that test programs that link nothing of the project can use it.

#include <string>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace SharedLibrary
{
using Handle = void*;

// The library at path, or nullptr (lastError() tells why). It stays loaded until the
// process ends: the framework inside may own threads that are still winding down.
inline Handle open (const std::string& path)
{
#if defined(_WIN32)
    // The loader wants the Windows separator.
    std::string windowsPath (path);

    for (auto& c : windowsPath)
        if (c == '/')
            c = '\\';

    return reinterpret_cast<Handle> (LoadLibraryA (windowsPath.c_str()));
#else
    return dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
}

// The exported function or object called name, or nullptr.
inline void* find (Handle library, const char* name)
{
#if defined(_WIN32)
    return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (library), name));
#else
    return dlsym (library, name);
#endif
}

// An exported function, as a pointer of the type the caller names.
template <typename Function>
Function findFunction (Handle library, const char* name)
{
    return reinterpret_cast<Function> (find (library, name));
}

// Why the last open failed.
inline std::string lastError()
{
#if defined(_WIN32)
    return "Windows error " + std::to_string (GetLastError());
#else
    const char* message = dlerror();
    return message != nullptr ? message : "";
#endif
}
} // namespace SharedLibrary
