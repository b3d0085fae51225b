#pragma once

#include <juce_graphics/juce_graphics.h>

namespace EmbeddedFont
{
// A new typeface made from the embedded "Sulphur Point" Bold data. Every holder of the
// font calls this for its own typeface; none is shared between holders.
juce::Typeface::Ptr createTypeface();
} // namespace EmbeddedFont
