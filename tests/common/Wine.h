#pragma once

// Whether the Windows build of a test runs under Wine rather than on Windows itself. A few
// tests reach past the plug-in into the system (the browser hand-off, an HTTP transfer
// cancelled in the middle), where Wine's stand-ins for Windows' own libraries behave
// differently; those tests say so where they ask.

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace Wine
{
inline bool isRunning()
{
#if defined(_WIN32)
    // Wine's ntdll exports its version; Windows' does not.
    const auto ntdll = GetModuleHandleA ("ntdll.dll");
    return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}
} // namespace Wine
