#include "processor/NumberText.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"
#include "processor/StateText.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The two properties of a parameter's child in the state tree, made once, when first used.
const juce::Identifier& idProperty()
{
    static const juce::Identifier id ("id");
    return id;
}

const juce::Identifier& valueProperty()
{
    static const juce::Identifier value ("value");
    return value;
}

// A restored tree may come from anywhere: a hand-edited project, another version, a
// damaged file. Values that are out of range are brought into range by the parameters
// themselves, and a parameter ignores NaN; but the tree keeps the text it was given until
// the parameter changes, so a save could write "nan" or "inf" back. Such a value is
// replaced by the parameter's current value in the tree (that parameter is left as it was).
void replaceNonFiniteValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state)
{
    for (auto child : tree)
    {
        auto* raw = state.getRawParameterValue (child.getProperty (idProperty()).toString());

        if (raw == nullptr || !child.hasProperty (valueProperty()))
            continue;

        if (!std::isfinite (static_cast<float> (child.getProperty (valueProperty()))))
            child.setProperty (valueProperty(), raw->load(), nullptr);
    }
}

// The framework reads a number's exponent into a 32-bit int, which overflows (undefined
// behaviour) past 2147483647. It reads as a number the value of every child of the root
// whose id names a parameter, whatever the child's type: the parameter state connects each
// such child to its parameter and sets the parameter from its value, and
// replaceNonFiniteValues reads it too. A value whose reading overflows makes the tree no
// state of ours; any other value is read as usual, whatever follows the number in its text,
// and no other text is read as a number. A save writes exponents of at most three digits.
bool readsAnOverflowingExponent (const juce::ValueTree& root, juce::AudioProcessorValueTreeState& state)
{
    for (const auto& child : root)
    {
        if (state.getRawParameterValue (child.getProperty (idProperty()).toString()) == nullptr)
            continue;

        const auto& value = child.getProperty (valueProperty());

        if (value.isString() && NumberText::exponentOverflows (value.toString().getCharPointer()))
            return true;
    }

    return false;
}

// The parameter state gives every parameter without a child of its id one of its own, which
// a save then writes. A tree that would thereby start more elements than the text check
// takes could not be restored from its own save: it is refused now instead.
bool savesMoreElementsThanARestoreTakes (const juce::ValueTree& root)
{
    int elements = 0;
    std::vector<juce::ValueTree> pending { root };

    while (!pending.empty())
    {
        const auto tree = pending.back();
        pending.pop_back();
        ++elements;

        for (const auto& child : tree)
            pending.push_back (child);
    }

    for (const char* id : ParameterIDs::inHostOrder)
    {
        const auto hasChild = std::any_of (root.begin(),
                                           root.end(),
                                           [id] (const juce::ValueTree& child)
                                           { return child.getProperty (idProperty()).toString() == id; });

        if (!hasChild)
            ++elements;
    }

    return elements > StateText::mostElements;
}

// A property once per tree. The text check refuses an attribute repeated in an element, but
// the tree conversion also turns "base64:value" into the property "value": the restore
// would use the first and a save write the last, so the state would not survive a save and
// restore. Such a blob is ignored. (Identifiers are pooled: equal names share one address.)
bool hasRepeatedProperty (const juce::ValueTree& root)
{
    std::vector<juce::ValueTree> pending { root };
    std::vector<const void*> names;

    while (!pending.empty())
    {
        const auto tree = pending.back();
        pending.pop_back();

        names.clear();

        for (int i = 0; i < tree.getNumProperties(); ++i)
            names.push_back (tree.getPropertyName (i).getCharPointer().getAddress());

        std::sort (names.begin(), names.end());

        if (std::adjacent_find (names.begin(), names.end()) != names.end())
            return true;

        for (const auto& child : tree)
            pending.push_back (child);
    }

    return false;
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
    if (!StateText::isSafeToParse (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || !xml->hasTagName (valueTreeState.state.getType()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    if (hasRepeatedProperty (tree) || readsAnOverflowingExponent (tree, valueTreeState)
        || savesMoreElementsThanARestoreTakes (tree))
        return;

    replaceNonFiniteValues (tree, valueTreeState);
    valueTreeState.replaceState (tree);
}
