#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
// A restored tree may come from anywhere: a hand-edited project, another version, a
// damaged file. Values that are out of range are brought into range by the parameters
// themselves; a value that is not a finite number would pass straight through them,
// so it is replaced by the parameter's current value (that parameter is left as it was).
void replaceNonFiniteValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state)
{
    static const juce::Identifier idProperty ("id");
    static const juce::Identifier valueProperty ("value");

    for (auto child : tree)
    {
        auto* raw = state.getRawParameterValue (child.getProperty (idProperty).toString());

        if (raw == nullptr || !child.hasProperty (valueProperty))
            continue;

        if (!std::isfinite (static_cast<float> (child.getProperty (valueProperty))))
            child.setProperty (valueProperty, raw->load(), nullptr);
    }
}

// The framework's XML reader takes its text to be well-formed UTF-8: a multi-byte
// sequence that is cut short or malformed makes it read past the end of the data. Text
// that is not valid UTF-8 is no state of ours, so such a blob is ignored like any other.
bool textIsValidUtf8 (const void* data, int sizeInBytes)
{
    // Shorter blobs and length fields below 1 are refused by the framework unread.
    if (sizeInBytes <= 8)
        return true;

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    return length <= 0
           || juce::CharPointer_UTF8::isValidString (static_cast<const char*> (data) + 8,
                                                     juce::jmin (sizeInBytes - 8, length));
}
} // namespace

void CompressorAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    newDataFlag.store (false, std::memory_order_relaxed);

    const auto state = valueTreeState.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void CompressorAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A blob that is not ours is ignored without a word: nothing changes.
    if (!textIsValidUtf8 (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || !xml->hasTagName (valueTreeState.state.getType()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    replaceNonFiniteValues (tree, valueTreeState);
    valueTreeState.replaceState (tree);
}
