#include "aax/StemFormats.h"

#include <memory>

namespace VelmoraAAX
{
namespace
{
    struct StemFormatChannels
    {
        AAX_EStemFormat format;
        juce::AudioChannelSet (*channelSet)();
    };

    // The framework's channel set of each stem format. The SDDS layouts carry the two
    // centre-side channels at the front, the DTS layouts the side surrounds.
    const StemFormatChannels stemFormatChannels[] {
        { AAX_eStemFormat_None, [] { return juce::AudioChannelSet::disabled(); } },
        { AAX_eStemFormat_Mono, [] { return juce::AudioChannelSet::mono(); } },
        { AAX_eStemFormat_Stereo, [] { return juce::AudioChannelSet::stereo(); } },
        { AAX_eStemFormat_LCR, [] { return juce::AudioChannelSet::createLCR(); } },
        { AAX_eStemFormat_LCRS, [] { return juce::AudioChannelSet::createLCRS(); } },
        { AAX_eStemFormat_Quad, [] { return juce::AudioChannelSet::quadraphonic(); } },
        { AAX_eStemFormat_5_0, [] { return juce::AudioChannelSet::create5point0(); } },
        { AAX_eStemFormat_5_1, [] { return juce::AudioChannelSet::create5point1(); } },
        { AAX_eStemFormat_6_0, [] { return juce::AudioChannelSet::create6point0(); } },
        { AAX_eStemFormat_6_1, [] { return juce::AudioChannelSet::create6point1(); } },
        { AAX_eStemFormat_7_0_SDDS, [] { return juce::AudioChannelSet::create7point0SDDS(); } },
        { AAX_eStemFormat_7_1_SDDS, [] { return juce::AudioChannelSet::create7point1SDDS(); } },
        { AAX_eStemFormat_7_0_DTS, [] { return juce::AudioChannelSet::create7point0(); } },
        { AAX_eStemFormat_7_1_DTS, [] { return juce::AudioChannelSet::create7point1(); } },
        { AAX_eStemFormat_7_0_2, [] { return juce::AudioChannelSet::create7point0point2(); } },
        { AAX_eStemFormat_7_1_2, [] { return juce::AudioChannelSet::create7point1point2(); } },
        { AAX_eStemFormat_Ambi_1_ACN, [] { return juce::AudioChannelSet::ambisonic (1); } },
        { AAX_eStemFormat_Ambi_2_ACN, [] { return juce::AudioChannelSet::ambisonic (2); } },
        { AAX_eStemFormat_Ambi_3_ACN, [] { return juce::AudioChannelSet::ambisonic (3); } },
    };

    // The last stem format index that counts as supported when the host does not say:
    // 7.1 (DTS), the largest of the classic surround layouts.
    constexpr int16_t lastDefaultSupportedIndex = getAAXStemFormatIndex (AAX_eStemFormat_7_1_DTS);
} // namespace

juce::AudioChannelSet channelSetForStemFormat (AAX_EStemFormat format)
{
    for (const auto& entry : stemFormatChannels)
        if (entry.format == format)
            return entry.channelSet();

    return juce::AudioChannelSet::disabled();
}

std::optional<AAX_EStemFormat> stemFormatForChannelSet (const juce::AudioChannelSet& set)
{
    for (const auto& entry : stemFormatChannels)
        if (entry.channelSet() == set)
            return entry.format;

    return std::nullopt;
}

bool hostSupportsStemFormat (AAX_EStemFormat format, const AAX_IFeatureInfo* stemFormatInfo)
{
    if (stemFormatInfo != nullptr)
    {
        AAX_ESupportLevel level = AAX_eSupportLevel_Uninitialized;

        if (stemFormatInfo->SupportLevel (level) == AAX_SUCCESS && level == AAX_eSupportLevel_ByProperty)
        {
            const std::unique_ptr<const AAX_IPropertyMap> formats (stemFormatInfo->AcquireProperties());

            // Some hosts leave first-order ambisonics out of their answer although they run
            // it; a host that runs second order runs first order as well.
            const auto askedFormat =
                format == AAX_eStemFormat_Ambi_1_ACN ? AAX_eStemFormat_Ambi_2_ACN : format;
            AAX_CPropertyValue formatLevel = AAX_eSupportLevel_Uninitialized;

            if (formats != nullptr && formats->GetProperty ((AAX_EProperty) askedFormat, &formatLevel) != 0)
                return formatLevel == AAX_eSupportLevel_Supported;
        }
    }

    return getAAXStemFormatIndex (format) <= lastDefaultSupportedIndex;
}
} // namespace VelmoraAAX
