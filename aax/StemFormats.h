#pragma once

#include "aax/AAXHostInterface.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <optional>

namespace VelmoraAAX
{
// Every stem format a component can be described for, in the order the framework walks
// them: mono and stereo first, then the surround layouts, then first- to third-order
// ambisonics.
inline constexpr std::array<AAX_EStemFormat, 18> stemFormatsInWalkOrder {
    AAX_eStemFormat_Mono,       AAX_eStemFormat_Stereo,     AAX_eStemFormat_LCR,
    AAX_eStemFormat_LCRS,       AAX_eStemFormat_Quad,       AAX_eStemFormat_5_0,
    AAX_eStemFormat_5_1,        AAX_eStemFormat_6_0,        AAX_eStemFormat_6_1,
    AAX_eStemFormat_7_0_SDDS,   AAX_eStemFormat_7_1_SDDS,   AAX_eStemFormat_7_0_DTS,
    AAX_eStemFormat_7_1_DTS,    AAX_eStemFormat_7_0_2,      AAX_eStemFormat_7_1_2,
    AAX_eStemFormat_Ambi_1_ACN, AAX_eStemFormat_Ambi_2_ACN, AAX_eStemFormat_Ambi_3_ACN
};

// The framework's channel set for a stem format; "none" is the disabled set.
juce::AudioChannelSet channelSetForStemFormat (AAX_EStemFormat format);

// The stem format whose channel set is exactly this one; nothing for a set no format describes.
std::optional<AAX_EStemFormat> stemFormatForChannelSet (const juce::AudioChannelSet& set);

// Whether the host can run a plug-in with this stem format. A host that answers per format
// decides; otherwise, or for a format it does not mention, the formats up to 7.1 count as
// supported and the larger ones as not.
bool hostSupportsStemFormat (AAX_EStemFormat format, const AAX_IFeatureInfo* stemFormatInfo);
} // namespace VelmoraAAX
