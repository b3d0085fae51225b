#pragma once

// The version line an editor composes before its update check answers, on the platform
// the tests run on: the version, then the platform word.
#if defined(_WIN32)
inline constexpr const char* composedVersionLine = "Version 2.5.0 Win";
#else
inline constexpr const char* composedVersionLine = "Version 2.5.0 Linux";
#endif
