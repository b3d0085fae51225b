#include "StateInputCheck.h"

#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"
#include "processor/StateText.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace FuzzInputs
{
namespace
{
    using Blob = std::vector<std::uint8_t>;
    using RawValues = std::array<float, 6>; // host order; dB, or the choice index

    struct Range
    {
        float minimum, maximum;
    };

    // The parameters' ranges in host order (choices: index 0 to count - 1).
    constexpr std::array<Range, 6> ranges { { { -33.0f, 0.0f },
                                              { -36.0f, -3.0f },
                                              { 0.0f, 6.0f },
                                              { -12.0f, 12.0f },
                                              { 0.0f, 2.0f },
                                              { 0.0f, 5.0f } } };

    // Not the defaults, so that a restore which touches anything shows.
    constexpr RawValues knownValues { -25.5f, -30.25f, 4.5f, 7.75f, 2.0f, 3.0f };

    RawValues rawValues (CompressorAudioProcessor& processor)
    {
        RawValues values {};

        for (size_t i = 0; i < values.size(); ++i)
            values[i] = processor.valueTreeState.getRawParameterValue (ParameterIDs::inHostOrder[i])->load();

        return values;
    }

    bool sameBits (const RawValues& a, const RawValues& b)
    {
        return std::memcmp (a.data(), b.data(), sizeof (float) * a.size()) == 0;
    }

    std::string describe (const RawValues& values)
    {
        std::string text;

        for (size_t i = 0; i < values.size(); ++i)
            text += std::string (i == 0 ? "" : ", ") + ParameterIDs::inHostOrder[i] + " "
                    + std::to_string (values[i]);

        return text;
    }

    // A saved blob's XML text, for a report.
    std::string textOf (const Blob& blob)
    {
        return blob.size() > 9 ? "\"" + std::string (blob.begin() + 8, blob.end() - 1) + "\"" : "(no text)";
    }

    // The six working settings, bit for bit, as the audio path reads them.
    struct Working
    {
        float db[4];
        int curveModeId, backColorId;

        bool operator== (const Working& other) const
        {
            return std::memcmp (db, other.db, sizeof (db)) == 0 && curveModeId == other.curveModeId
                   && backColorId == other.backColorId;
        }
    };

    Working working (const CompressorAudioProcessor& p)
    {
        return { { p.ceilingDb.load(), p.thresholdDb.load(), p.downliftDb.load(), p.gainDb.load() },
                 p.curveModeId.load (std::memory_order_relaxed),
                 p.backColorId.load (std::memory_order_relaxed) };
    }

    // What the parameter copy makes of raw values: dB unchanged, item numbers index + 1.
    Working workingFor (const RawValues& raw)
    {
        return { { raw[0], raw[1], raw[2], raw[3] }, (int) (raw[4] + 1.0f), (int) (raw[5] + 1.0f) };
    }

    Blob save (CompressorAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
        return { bytes, bytes + block.getSize() };
    }

    void restore (CompressorAudioProcessor& processor, const Blob& blob)
    {
        processor.setStateInformation (blob.data(), (int) blob.size());
    }

    // A processor whose parameters hold the known values and whose working settings hold
    // their copy. Its timer is stopped: only the calls of the check change it.
    std::unique_ptr<CompressorAudioProcessor> processorInKnownState()
    {
        auto processor = std::make_unique<CompressorAudioProcessor>();
        processor->stopTimer();

        for (size_t i = 0; i < knownValues.size(); ++i)
        {
            auto* parameter = processor->valueTreeState.getParameter (ParameterIDs::inHostOrder[i]);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (knownValues[i]));
        }

        processor->prepareToPlay (48000.0, 512);
        return processor;
    }

    // A new instance as a host prepares it: parameters at their defaults and the working
    // settings holding their copy.
    std::unique_ptr<CompressorAudioProcessor> freshProcessor()
    {
        auto processor = std::make_unique<CompressorAudioProcessor>();
        processor->stopTimer();
        processor->prepareToPlay (48000.0, 512);
        return processor;
    }

    // The blob's length field as the framework reads it: 32 bits, little-endian, signed.
    std::int32_t lengthField (const std::uint8_t* data)
    {
        return (std::int32_t) ((std::uint32_t) data[4] | ((std::uint32_t) data[5] << 8)
                               | ((std::uint32_t) data[6] << 16) | ((std::uint32_t) data[7] << 24));
    }

    std::string checkFiniteAndInRange (CompressorAudioProcessor& processor)
    {
        const auto raw = rawValues (processor);

        for (size_t i = 0; i < raw.size(); ++i)
        {
            const bool whole = i < 4 || raw[i] == std::floor (raw[i]);

            if (!std::isfinite (raw[i]) || raw[i] < ranges[i].minimum || raw[i] > ranges[i].maximum || !whole)
                return std::string ("parameter out of range: ") + describe (raw);
        }

        if (!(working (processor) == workingFor (raw)))
            return "the working settings do not hold the parameters' values: " + describe (raw);

        return {};
    }
} // namespace

std::string checkStateInput (const std::uint8_t* data, std::size_t size)
{
    auto processor = processorInKnownState();
    const auto rawBefore = rawValues (*processor);
    const auto workingBefore = working (*processor);
    const auto treeBefore = processor->valueTreeState.copyState();

    processor->setStateInformation (data, (int) size);

    // Refused for certain: text outside the subset the framework's reader is given, or a
    // blob that is not the framework's XML block holding a tree of the state's type (in any
    // letter case). Anything else may still be refused for what its tree holds (a number
    // whose exponent overflows the framework's reading, more elements than a save of it may
    // hold); either way the checks below hold. Text inside the subset is well-formed XML, so
    // the reader must never refuse it.
    const bool isXmlBlock = size > 8 && std::memcmp (data, "VC2!", 4) == 0;
    const bool safe = StateText::isSafeToParse (data, (int) size);
    const auto xml = safe ? juce::AudioProcessor::getXmlFromBinary (data, (int) size) : nullptr;

    if (safe && isXmlBlock && lengthField (data) > 0 && xml == nullptr)
        return "the framework's reader refused text the check let through";

    const bool accepted = xml != nullptr && xml->hasTagName (ParameterIDs::stateType);

    if (!accepted)
    {
        if (!sameBits (rawValues (*processor), rawBefore))
            return "an ignored blob changed the parameters: " + describe (rawValues (*processor));

        if (!(working (*processor) == workingBefore))
            return "an ignored blob changed the working settings";

        if (!processor->valueTreeState.copyState().isEquivalentTo (treeBefore))
            return "an ignored blob changed the state tree";

        return {};
    }

    if (auto failure = checkFiniteAndInRange (*processor); !failure.empty())
        return "after the restore: " + failure;

    const auto restored = rawValues (*processor);
    const auto saved = save (*processor);

    // Into a fresh processor: taken (an ignored blob leaves the processor its own tree), the
    // same parameters, and from then on the same bytes.
    auto second = freshProcessor();
    const auto freshTree = second->valueTreeState.state;
    restore (*second, saved);

    if (second->valueTreeState.state == freshTree)
        return "the saved state " + textOf (saved) + " is ignored when restored";

    if (!sameBits (rawValues (*second), restored))
        return "the saved state " + textOf (saved) + " restored into a fresh processor gives "
               + describe (rawValues (*second)) + " instead of " + describe (restored);

    if (auto failure = checkFiniteAndInRange (*second); !failure.empty())
        return "after restoring the saved state: " + failure;

    const auto savedAgain = save (*second);
    auto third = freshProcessor();
    restore (*third, savedAgain);

    if (!sameBits (rawValues (*third), restored))
        return "a second save and restore gives " + describe (rawValues (*third));

    if (const auto savedThird = save (*third); savedThird != savedAgain)
        return "a second save and restore changes the blob from " + textOf (savedAgain) + " to "
               + textOf (savedThird);

    // Into the processor that saved it: nothing changes, not even the bytes.
    restore (*processor, saved);

    if (!sameBits (rawValues (*processor), restored))
        return "restoring its own saved state changes the parameters to " + describe (rawValues (*processor));

    if (const auto savedOwn = save (*processor); savedOwn != saved)
        return "restoring its own saved state changes the blob from " + textOf (saved) + " to "
               + textOf (savedOwn);

    return {};
}
} // namespace FuzzInputs
