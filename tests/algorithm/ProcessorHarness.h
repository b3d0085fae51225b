#pragma once

#include "processor/PluginProcessor.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Helpers for driving the processor's block function directly: working settings written
// into its fields, blocks given as plain vectors of channels.
namespace ProcessorHarness
{
using Channels = std::vector<std::vector<float>>;

struct Settings
{
    float ceilingDb = 0.0f;
    float thresholdDb = -3.0f;
    float downliftDb = 0.0f;
    float gainDb = 0.0f;
    int curveModeId = 1;
};

inline void apply (CompressorAudioProcessor& processor, const Settings& settings)
{
    processor.ceilingDb = settings.ceilingDb;
    processor.thresholdDb = settings.thresholdDb;
    processor.downliftDb = settings.downliftDb;
    processor.gainDb = settings.gainDb;
    processor.curveModeId = settings.curveModeId;
}

// Mono in and mono out instead of the default stereo pair.
inline bool makeMono (CompressorAudioProcessor& processor)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    return processor.setBusesLayout (layout);
}

// One block through the processor; returns the processed channels.
inline Channels process (CompressorAudioProcessor& processor, const Channels& input)
{
    const int numChannels = static_cast<int> (input.size());
    const int numSamples = input.empty() ? 0 : static_cast<int> (input.front().size());

    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, input[static_cast<size_t> (channel)][static_cast<size_t> (i)]);

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    Channels output (input.size(), std::vector<float> (static_cast<size_t> (numSamples)));

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            output[static_cast<size_t> (channel)][static_cast<size_t> (i)] = buffer.getSample (channel, i);

    return output;
}

inline std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}
} // namespace ProcessorHarness
