#pragma once

// Whether the Windows build of a test runs under Wine rather than on Windows itself. A few
// tests reach past the plug-in into the system (the browser hand-off, an HTTP transfer
// cancelled in the middle), where Wine's stand-ins for Windows' own libraries behave
// differently; those tests say so where they ask.

#include "common/SharedLibrary.h"

namespace Wine
{
inline bool isRunning()
{
#if defined(_WIN32)
    // Wine's ntdll exports its version; Windows' does not.
    return SharedLibrary::find (SharedLibrary::open ("ntdll.dll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}
} // namespace Wine
