#pragma once

#include <juce_core/juce_core.h>

// The editor's version check against the maker's server (not built yet).
class UpdateCheck
{
public:
    UpdateCheck() = default;
};
