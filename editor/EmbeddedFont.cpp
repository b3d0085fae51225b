/*
 * Builds a fresh typeface on every call from the Sulphur Point Bold font data compiled into the
 * binary.
 */
#include "editor/EmbeddedFont.h"

#include "VelmoraFontData.h"

juce::Typeface::Ptr EmbeddedFont::createTypeface()
{
    return juce::Typeface::createSystemTypefaceFor (
        BinaryData::SulphurPointBold_ttf,
        static_cast<size_t> (BinaryData::SulphurPointBold_ttfSize));
}
