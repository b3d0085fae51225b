#pragma once

// Setting an environment variable of the test process on every platform.

#include <cstdlib>
#include <string>

namespace Environment
{
inline void set (const char* name, const std::string& value)
{
#if defined(_WIN32)
    _putenv_s (name, value.c_str());
#else
    setenv (name, value.c_str(), 1);
#endif
}

// Empty when the variable is not set.
inline std::string get (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? value : "";
}

// What separates the folders of PATH.
#if defined(_WIN32)
constexpr char pathSeparator = ';';
#else
constexpr char pathSeparator = ':';
#endif
} // namespace Environment
