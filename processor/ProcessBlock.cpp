#include "processor/PluginProcessor.h"

void CompressorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Placeholder until the compression algorithm lands: audio passes through unchanged.
    juce::ignoreUnused (buffer);
}
