/*
 * Decodes fuzz bytes into a session of block calls on one fresh processor and checks every block's
 * result. checkProcessInput reads a header, then loops over block records. Each record changes the
 * working settings through applySettingChanges and settingValue, fills every channel through
 * readSignal, and runs processBlock. It then checks the allocation count, the output samples
 * against largestOutputMagnitude() and the three level values. Every read goes through one
 * ByteReader, so the order of reads here must match the format in ProcessInputCheck.h.
 */
#include "ProcessInputCheck.h"

#include "ByteReader.h"

#include "processor/PluginProcessor.h"

#include <array>
#include <cmath>
#include <limits>

namespace FuzzInputs
{
namespace
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float largest = std::numeric_limits<float>::max();
    constexpr float smallestNormal = std::numeric_limits<float>::min();
    constexpr float smallestDenormal = std::numeric_limits<float>::denorm_min();

    // One range per setting, in the order ceiling, threshold, downlift, gain; the index is the
    // same one applySettingChanges uses for its settings array.
    struct SettingRange
    {
        float minimum, maximum; // dB
    };

    // What the parameters and the editor's transient writes can put there.
    constexpr std::array<SettingRange, 4> reachable {
        { { -33.0f, 0.0f }, { -36.0f, 0.0f }, { 0.0f, 6.0f }, { -12.0f, 12.0f } }
    };

    // Edge values of the three curve settings: range ends, the transient values, the
    // silencing limit of -100 dB (halved for the downlift) and its neighbours, and
    // values far outside anything a control stores.
    constexpr std::array<float, 16> curveSettingEdges { 0.0f,    -3.0f,   -33.0f,   -36.0f, 6.0f,   -100.0f,
                                                        -99.99f, -200.0f, -199.99f, 100.0f, -1e30f, 1e30f,
                                                        -inf,    inf,     nan,      -0.0f };

    // Edge values of the gain: never above its +12 dB top, which sets the output bound.
    constexpr std::array<float, 12> gainEdges { -12.0f,   12.0f,  0.0f, -0.0f, -100.0f, -99.99f,
                                                -100.01f, -1e30f, -inf, nan,   11.99f,  -11.99f };

    // Samples no audio interface delivers but a broken upstream plug-in may.
    constexpr std::array<float, 14> hostileSamples { nan,
                                                     -nan,
                                                     inf,
                                                     -inf,
                                                     largest,
                                                     -largest,
                                                     smallestDenormal,
                                                     -smallestDenormal,
                                                     smallestNormal * 0.5f,
                                                     -smallestNormal * 0.5f,
                                                     -0.0f,
                                                     1e-30f,
                                                     1e30f,
                                                     -1e30f };

    // Example of kind 0 for the ceiling: steps = lround(33 * 100) + 1 = 3301, so a u16 of 5000
    // gives 5000 % 3301 = 1699, and -33 + 16.99 = -16.01 dB.
    float settingValue (ByteReader& in, int setting)
    {
        const auto range = reachable[(size_t) setting];
        // Index 3 is the gain, which takes its own edge table and the +12 dB cap.
        const bool isGain = setting == 3;
        const auto kind = in.u8() % 4;

        if (kind == 0)
        {
            const int steps = (int) std::lround ((range.maximum - range.minimum) * 100.0f) + 1;
            return range.minimum + (float) (in.u16() % steps) * 0.01f;
        }

        if (kind == 1)
        {
            const auto index = in.u8();
            return isGain ? gainEdges[index % gainEdges.size()]
                          : curveSettingEdges[index % curveSettingEdges.size()];
        }

        if (kind == 2)
        {
            const float value = in.f32();
            // Only values above +12 are capped; NaN fails the comparison and -inf is below it, so
            // both reach the processor unchanged.
            return isGain && value > 12.0f ? 12.0f : value;
        }

        // A NaN or infinite magnitude gives the fraction 0, that is, the range minimum. An f32 of
        // 2.75 has the fraction 0.75, which gives a gain of -12 + 24 * 0.75 = 6 dB.
        const float magnitude = std::abs (in.f32());
        const float fraction = std::isfinite (magnitude) ? magnitude - std::floor (magnitude) : 0.0f;
        return range.minimum + (range.maximum - range.minimum) * fraction;
    }

    void readSignal (ByteReader& in, float* samples, int n)
    {
        const auto kind = in.u8() % 4;

        if (kind == 0)
        {
            for (int i = 0; i < n; ++i)
                samples[i] = in.f32();
        }
        else if (kind == 1)
        {
            // A scale byte of 31 gives 32 / 32 / 32768 = 1 / 32768, so the s16 values fill [-1,
            // 1). A scale byte of 255 gives peaks near 8.
            const float scale = (float) (in.u8() + 1) / 32.0f / 32768.0f;

            for (int i = 0; i < n; ++i)
                samples[i] = (float) (std::int16_t) in.u16() * scale;
        }
        else if (kind == 2)
        {
            // Amplitude goes from 0 to 255 / 32 (about 7.97), and the period from 2 to 257
            // samples, so the waveform repeats within any block.
            const float amplitude = (float) in.u8() / 32.0f;
            const int period = in.u8() + 2;

            for (int i = 0; i < n; ++i)
                samples[i] = amplitude * std::sin (6.2831853f * (float) (i % period) / (float) period);

            const int count = in.u8();

            // Hostile values overwrite waveform samples at positions modulo the block length. A
            // later write to the same position wins.
            for (int k = 0; k < count; ++k)
            {
                const int position = in.u16();
                const float value = hostileSamples[in.u8() % hostileSamples.size()];

                // The guard skips the modulo by zero when the block length is 0, but the bytes are
                // still read.
                if (n > 0)
                    samples[position % n] = value;
            }
        }
        else
        {
            const float value = in.f32();

            for (int i = 0; i < n; ++i)
                samples[i] = value;
        }
    }

    // The steps run in a fixed order. The four dB settings come in bit order, then the curve mode.
    // Bit 5 then overwrites any new dB values with 0, and bit 6 clamps the threshold after that,
    // so setting both bits leaves a threshold of -3 dB. The host call comes last.
    void applySettingChanges (ByteReader& in, CompressorAudioProcessor& processor, std::uint8_t changes)
    {
        std::atomic<float>* settings[] = { &processor.ceilingDb,
                                           &processor.thresholdDb,
                                           &processor.downliftDb,
                                           &processor.gainDb };

        for (int setting = 0; setting < 4; ++setting)
            if ((changes >> setting) & 1)
                settings[setting]->store (settingValue (in, setting));

        if (changes & 0x10)
        {
            const auto choice = in.u8();
            // Choices 0 to 251 give the item numbers 1 to 3. Choices 252 to 255 read an i32 from
            // the input, so any integer at all, negative ones included, can reach the mode.
            processor.curveModeId.store (choice < 252 ? 1 + choice % 3 : in.i32(), std::memory_order_relaxed);
        }

        if (changes & 0x20)
            for (auto* setting : settings)
                setting->store (0.0f);

        if ((changes & 0x40) && processor.thresholdDb.load() > -3.0f)
            processor.thresholdDb.store (-3.0f);

        if (changes & 0x80)
        {
            // prepareToPlay is given maxBlockSize, so every block length the loop can pick fits
            // what it prepared for.
            if (in.u8() % 2 == 0)
                processor.prepareToPlay (48000.0, maxBlockSize);
            else
                processor.releaseResources();
        }
    }

    std::string describe (int block, const char* what, float value)
    {
        return "block " + std::to_string (block) + ": " + what + " " + std::to_string (value);
    }
} // namespace

// The gain factor of +12 dB is 10^0.6 (about 3.98), and 1.5 times that is about 5.97.
float largestOutputMagnitude()
{
    return 1.5f * std::pow (10.0f, 12.0f * 0.05f);
}

std::string
    checkProcessInput (const std::uint8_t* data, std::size_t size, AllocationCount allocationsOnThisThread)
{
    ByteReader in (data, size);
    const float bound = largestOutputMagnitude();

    CompressorAudioProcessor processor;
    processor.stopTimer(); // only this input changes the working settings

    const auto header = in.u8();

    // A refused mono layout is itself reported as a finding.
    if (header & 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());

        if (!processor.setBusesLayout (mono))
            return "the mono layout was refused";
    }

    // Without bit 1, blocks may run without any prepareToPlay, unless a record's host-call bit
    // asks for one.
    if (header & 2)
        processor.prepareToPlay (48000.0, maxBlockSize);

    const int numChannels = processor.getTotalNumOutputChannels();
    juce::AudioBuffer<float> buffer (numChannels, maxBlockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < maxBlocks && !in.isExhausted(); ++block)
    {
        applySettingChanges (in, processor, in.u8());

        // Lengths run from 0 to maxBlockSize, and 0 is a valid, empty block.
        const int n = in.u16() % (maxBlockSize + 1);
        // The buffer was built at maxBlockSize, and the last argument avoids reallocation, so
        // resizing does not allocate.
        buffer.setSize (numChannels, n, false, false, true);

        for (int channel = 0; channel < numChannels; ++channel)
            readSignal (in, buffer.getWritePointer (channel), n);

        // The count brackets only processBlock. Decoding and report building fall outside it.
        const auto allocationsBefore = allocationsOnThisThread();
        processor.processBlock (buffer, midi);
        const auto allocations = allocationsOnThisThread() - allocationsBefore;

        if (allocations != 0)
            return describe (block, "allocations in the block function:", (float) allocations);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const float* samples = buffer.getReadPointer (channel);

            for (int i = 0; i < n; ++i)
            {
                // The negated comparison fails for NaN as well as for magnitudes above the bound,
                // so one test covers both.
                if (!(std::abs (samples[i]) <= bound))
                    return describe (block,
                                     ("channel " + std::to_string (channel) + " sample " + std::to_string (i)
                                      + " out of bounds or not finite:")
                                         .c_str(),
                                     samples[i]);
            }
        }

        // The levels are read after every block, so a non-finite value is reported in the block
        // that produced it.
        const float levels[] = { processor.curveInputLevel.load(),
                                 processor.originalLevel.load(),
                                 processor.compressedLevel.load() };
        const char* levelNames[] = { "detected level", "input meter", "output meter" };

        for (int k = 0; k < 3; ++k)
            if (!std::isfinite (levels[k]))
                return describe (block, levelNames[k], levels[k]);
    }

    // An empty string means every block passed every check.
    return {};
}
} // namespace FuzzInputs
