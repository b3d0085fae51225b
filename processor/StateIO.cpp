#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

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
// sequence that is cut short makes it read past the end of the data, and an overlong or
// otherwise malformed one turns into different text each time the state is saved and
// restored. Strictly valid UTF-8 has no overlong forms, no surrogates and nothing above
// U+10FFFF.
bool isStrictUtf8 (const unsigned char* text, int numBytes)
{
    for (int i = 0; i < numBytes;)
    {
        const unsigned lead = text[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        int extraBytes;
        unsigned value, smallest;

        if (lead >= 0xc2 && lead <= 0xdf)
        {
            extraBytes = 1;
            value = lead & 0x1f;
            smallest = 0x80;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extraBytes = 2;
            value = lead & 0x0f;
            smallest = 0x800;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extraBytes = 3;
            value = lead & 0x07;
            smallest = 0x10000;
        }
        else
        {
            return false;
        }

        if (numBytes - i - 1 < extraBytes)
            return false;

        for (int k = 1; k <= extraBytes; ++k)
        {
            const unsigned next = text[i + k];

            if ((next & 0xc0) != 0x80)
                return false;

            value = (value << 6) | (next & 0x3f);
        }

        if (value < smallest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;

        i += 1 + extraBytes;
    }

    return true;
}

// Hazards of the framework's XML reader, none of which a saved state contains (it has eight
// elements, an XML declaration at its start and nothing else):
// - every element costs the reader, the tree conversion and each later save one level of
//   recursion, so elements nested some thousands deep exhaust a host thread's stack; the
//   nesting can go no deeper than the number of '<' characters;
// - with a document type declaration the reader expands its entities, recursively and
//   without end when one refers to itself;
// - a processing instruction followed by text inside an element sends the reader round the
//   same characters for ever; only the declaration at the very start is let through;
// - a hexadecimal character reference ("&#x" and hex digits) that the text ends in makes
//   the reader step over the text's end.
constexpr int mostMarkupCharacters = 256;

bool hasSafeMarkup (const unsigned char* text, int numBytes)
{
    const auto* end = text + numBytes;
    const char declaration[] = "<!DOCTYPE";
    const char instruction[] = "<?";

    if (std::search (text, end, declaration, declaration + sizeof (declaration) - 1) != end)
        return false;

    if (numBytes > 0 && std::search (text + 1, end, instruction, instruction + 2) != end)
        return false;

    for (const auto* reference = text; (reference = std::find (reference, end, '&')) != end; ++reference)
    {
        if (end - reference >= 3 && reference[1] == '#' && (reference[2] == 'x' || reference[2] == 'X'))
        {
            const auto* digits = reference + 3;

            while (digits != end && std::isxdigit (*digits))
                ++digits;

            if (digits == end)
                return false;
        }
    }

    return std::count (text, end, '<') <= mostMarkupCharacters;
}

// What the framework would parse of a blob: the smaller of the bytes present and the length
// field, up to a zero byte, where its text ends too. Text that fails either test above is
// no state of ours, and the blob is ignored like any other.
bool textIsSafeToParse (const void* data, int sizeInBytes)
{
    // Shorter blobs and length fields below 1 are refused by the framework unread.
    if (sizeInBytes <= 8)
        return true;

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return true;

    const auto* text = static_cast<const unsigned char*> (data) + 8;
    const auto* end = text + juce::jmin (sizeInBytes - 8, length);
    const auto numBytes = (int) (std::find (text, end, 0) - text);

    return isStrictUtf8 (text, numBytes) && hasSafeMarkup (text, numBytes);
}

// The framework reads a number's exponent into a 32-bit integer digit by digit, which
// overflows (undefined behaviour) from ten significant digits on. Every parameter value of
// a restored tree is read as a number, so a value text with such an exponent anywhere in it
// makes the tree no state of ours. A saved state writes exponents of at most three digits.
bool hasOverlongExponent (const juce::ValueTree& root)
{
    static const juce::Identifier valueProperty ("value");

    for (const auto& child : root)
    {
        const auto& value = child.getProperty (valueProperty);

        if (!value.isString())
            continue;

        const auto text = value.toString().toStdString();

        for (auto marker = text.find_first_of ("eE"); marker != std::string::npos;
             marker = text.find_first_of ("eE", marker + 1))
        {
            auto digit = marker + 1;

            if (digit < text.size() && (text[digit] == '+' || text[digit] == '-'))
                ++digit;

            while (digit < text.size() && text[digit] == '0')
                ++digit;

            int significantDigits = 0;

            while (digit < text.size() && std::isdigit ((unsigned char) text[digit]))
            {
                ++significantDigits;
                ++digit;
            }

            if (significantDigits > 9)
                return true;
        }
    }

    return false;
}

// XML allows an attribute only once per element. The framework's reader keeps a repeated
// one twice: the restore would use the first and a save write the last, so the state would
// not survive a save and restore. Such text is not well-formed XML, and the blob is ignored.
// (Identifiers are pooled: equal names share one address.)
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
    if (!textIsSafeToParse (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || !xml->hasTagName (valueTreeState.state.getType()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    if (hasRepeatedProperty (tree) || hasOverlongExponent (tree))
        return;

    replaceNonFiniteValues (tree, valueTreeState);
    valueTreeState.replaceState (tree);
}
