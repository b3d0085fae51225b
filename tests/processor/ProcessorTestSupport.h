#pragma once

#include "common/MessageLoop.h"
#include "common/StateBlob.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

// Shared helpers of the processor tests: reading and setting parameters the way a host
// does, and the six working settings as one comparable value.
namespace ProcessorTestSupport
{
using StateBlob::blobAround;

// The values of the six parameters in host order, in their own units
// (dB for the four float parameters, the choice index for the two choices).
using ParameterValues = std::array<float, 6>;

inline juce::RangedAudioParameter& parameter (CompressorAudioProcessor& processor, size_t index)
{
    auto* p = processor.valueTreeState.getParameter (ParameterIDs::inHostOrder[index]);
    jassert (p != nullptr);
    return *p;
}

inline float rawValue (CompressorAudioProcessor& processor, size_t index)
{
    return processor.valueTreeState.getRawParameterValue (ParameterIDs::inHostOrder[index])->load();
}

inline ParameterValues rawValues (CompressorAudioProcessor& processor)
{
    ParameterValues values {};

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = rawValue (processor, i);

    return values;
}

// Sets one parameter as a host's automation does: normalised, notifying the listeners.
inline void setParameter (CompressorAudioProcessor& processor, size_t index, float value)
{
    auto& p = parameter (processor, index);
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

inline void setParameters (CompressorAudioProcessor& processor, const ParameterValues& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        setParameter (processor, i, values[i]);
}

// The working settings that the audio path reads.
struct WorkingSettings
{
    float ceilingDb, thresholdDb, downliftDb, gainDb;
    int curveModeId, backColorId;

    bool operator== (const WorkingSettings& other) const
    {
        // Bit for bit: the copy stores values unchanged.
        return std::memcmp (&ceilingDb, &other.ceilingDb, sizeof (float)) == 0
               && std::memcmp (&thresholdDb, &other.thresholdDb, sizeof (float)) == 0
               && std::memcmp (&downliftDb, &other.downliftDb, sizeof (float)) == 0
               && std::memcmp (&gainDb, &other.gainDb, sizeof (float)) == 0
               && curveModeId == other.curveModeId && backColorId == other.backColorId;
    }

    friend std::ostream& operator<< (std::ostream& os, const WorkingSettings& w)
    {
        return os << "{ceiling " << w.ceilingDb << ", threshold " << w.thresholdDb << ", downlift "
                  << w.downliftDb << ", gain " << w.gainDb << ", curve " << w.curveModeId << ", theme "
                  << w.backColorId << "}";
    }
};

inline WorkingSettings workingSettings (const CompressorAudioProcessor& processor)
{
    return { processor.ceilingDb.load(),
             processor.thresholdDb.load(),
             processor.downliftDb.load(),
             processor.gainDb.load(),
             processor.curveModeId.load (std::memory_order_relaxed),
             processor.backColorId.load (std::memory_order_relaxed) };
}

// What the copy must make of the parameters' raw values: dB unchanged, item numbers
// the choice index plus one.
inline WorkingSettings expectedWorkingSettings (const ParameterValues& raw)
{
    return {
        raw[0], raw[1], raw[2], raw[3], static_cast<int> (raw[4] + 1.0f), static_cast<int> (raw[5] + 1.0f)
    };
}

// Values no copy can produce, written straight into the working fields (as the editor
// writes them) so that a later copy shows itself.
inline void writeSentinels (CompressorAudioProcessor& processor)
{
    processor.ceilingDb.store (123.0f);
    processor.thresholdDb.store (124.0f);
    processor.downliftDb.store (125.0f);
    processor.gainDb.store (126.0f);
    processor.curveModeId.store (77, std::memory_order_relaxed);
    processor.backColorId.store (78, std::memory_order_relaxed);
}

inline const WorkingSettings sentinelSettings { 123.0f, 124.0f, 125.0f, 126.0f, 77, 78 };

// The parameters' ranges in host order: minimum, maximum (choices: 0 to count - 1).
struct Range
{
    float minimum, maximum;
};

inline constexpr std::array<Range, 6> ranges {
    { { -33.0f, 0.0f }, { -36.0f, -3.0f }, { 0.0f, 6.0f }, { -12.0f, 12.0f }, { 0.0f, 2.0f }, { 0.0f, 5.0f } }
};

// Every parameter and every working setting finite and within its range, the choices
// whole numbers.
inline void expectAllFiniteAndInRange (CompressorAudioProcessor& processor)
{
    const auto raw = rawValues (processor);

    for (size_t i = 0; i < raw.size(); ++i)
    {
        SCOPED_TRACE (ParameterIDs::inHostOrder[i]);
        EXPECT_TRUE (std::isfinite (raw[i])) << raw[i];
        EXPECT_GE (raw[i], ranges[i].minimum);
        EXPECT_LE (raw[i], ranges[i].maximum);

        if (i >= 4)
        {
            EXPECT_EQ (raw[i], std::floor (raw[i]));
        }
    }

    const auto w = workingSettings (processor);
    const float dbSettings[] = { w.ceilingDb, w.thresholdDb, w.downliftDb, w.gainDb };

    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (std::string ("working setting of ") + ParameterIDs::inHostOrder[i]);
        EXPECT_TRUE (std::isfinite (dbSettings[i])) << dbSettings[i];
        EXPECT_GE (dbSettings[i], ranges[i].minimum);
        EXPECT_LE (dbSettings[i], ranges[i].maximum);
    }

    EXPECT_GE (w.curveModeId, 1);
    EXPECT_LE (w.curveModeId, 3);
    EXPECT_GE (w.backColorId, 1);
    EXPECT_LE (w.backColorId, 6);
}

// Runs this thread's message loop until condition() holds or durationMs have passed;
// returns whether the condition held.
template <typename Condition>
bool runMessageLoopUntil (Condition condition, int durationMs)
{
    return MessageLoop::runUntil (condition, durationMs);
}

inline void runMessageLoopFor (int durationMs)
{
    MessageLoop::runFor (durationMs);
}

// Runs the message loop until the processor's one-shot timer has stopped. Its tick is
// due one second after construction; the deadline only keeps a broken build from
// hanging the suite.
inline bool runMessageLoopUntilTimerStops (CompressorAudioProcessor& processor)
{
    return runMessageLoopUntil ([&processor] { return !processor.isTimerRunning(); }, 20000);
}

inline std::vector<std::uint8_t> saveState (CompressorAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

inline void restoreState (CompressorAudioProcessor& processor, const std::vector<std::uint8_t>& blob)
{
    processor.setStateInformation (blob.empty() ? nullptr : blob.data(), static_cast<int> (blob.size()));
}

inline void setLengthField (std::vector<std::uint8_t>& blob, std::uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        blob[4 + (size_t) i] = static_cast<std::uint8_t> (length >> (8 * i));
}
} // namespace ProcessorTestSupport
