// An hour of audio at 48 kHz through one processor, offline and as fast as it goes: blocks of
// random length, host automation every few blocks (on the audio thread, as VST3 hosts
// deliver it), now and then the editor's transient writes and a hostile sample. Nothing on
// the audio path may allocate, no output sample may be anything but finite and within the
// clamp times the largest gain factor, and the three level values stay finite throughout.

#include "common/AllocationCounter.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlockSize = 4096;

// Seconds of audio; VELMORA_SOAK_SECONDS shortens the run in slow (sanitizer) builds.
double soakSeconds()
{
    if (const char* text = std::getenv ("VELMORA_SOAK_SECONDS"))
        if (const double seconds = std::atof (text); seconds > 0.0)
            return seconds;

    return 3600.0;
}

struct Range
{
    float minimum, maximum;
};

constexpr std::array<Range, 6> ranges {
    { { -33.0f, 0.0f }, { -36.0f, -3.0f }, { 0.0f, 6.0f }, { -12.0f, 12.0f }, { 0.0f, 2.0f }, { 0.0f, 5.0f } }
};

// About 5.5 s of stereo programme, read round and round from changing offsets: tones
// that sweep in level up to twice full scale, noise, a silence entered after a negative
// sample and one entered after a positive sample, and a tail of denormal-sized values.
std::vector<std::vector<float>> makeProgramme()
{
    constexpr int length = 1 << 18;
    std::vector<std::vector<float>> channels (2, std::vector<float> (length));
    std::minstd_rand random (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (int i = 0; i < length; ++i)
    {
        const double t = (double) i / sampleRate;
        const float envelope = (float) (0.5 + 1.5 * std::abs (std::sin (2.0 * 3.14159265 * 0.3 * t)));
        const int section = (i >> 15) & 7; // eight sections of 32768 samples

        for (size_t channel = 0; channel < 2; ++channel)
        {
            const double frequency = channel == 0 ? 110.0 : 173.0;
            float v = envelope * (float) std::sin (2.0 * 3.14159265 * frequency * t);

            if (section == 2)
                v = 0.3f * noise (random) + 0.5f * v;
            else if (section == 4)
                v = i % 32768 < 16384 ? v : 0.0f;
            else if (section == 6)
                v = v * 1e-39f; // denormal range

            channels[channel][(size_t) i] = v;
        }
    }

    // Silence after a negative sample, in one channel.
    channels[0][5 * 32768 - 1] = -0.5f;
    std::fill (channels[0].begin() + 5 * 32768, channels[0].begin() + 5 * 32768 + 8000, 0.0f);
    return channels;
}

struct SoakResult
{
    long long samplesPerChannel = 0;
    long long blocks = 0;
    long long automationSteps = 0;
    std::uint64_t allocationsInBlocks = 0;
    std::uint64_t allocationsInAutomation = 0;
    std::string failure;
};
} // namespace

TEST (Soak, AnHourOfAudioInRandomBlocksWithRandomAutomation)
{
    const auto programme = makeProgramme();
    const auto programmeLength = (long long) programme[0].size();
    const long long totalSamples = (long long) (soakSeconds() * sampleRate);
    const float bound = 1.5f * std::pow (10.0f, 12.0f * 0.05f);

    CompressorAudioProcessor processor;
    processor.stopTimer(); // only the automation below changes the working settings
    processor.prepareToPlay (sampleRate, maxBlockSize);

    std::array<juce::RangedAudioParameter*, 6> parameters {};

    for (size_t i = 0; i < parameters.size(); ++i)
        parameters[i] = processor.valueTreeState.getParameter (ParameterIDs::inHostOrder[i]);

    juce::AudioBuffer<float> buffer (2, maxBlockSize);
    juce::MidiBuffer midi;
    std::mt19937 random (1234);
    SoakResult result;
    long long blocksUntilAutomation = 1;
    const auto start = std::chrono::steady_clock::now();

    while (result.samplesPerChannel < totalSamples && result.failure.empty())
    {
        // Mostly host-like lengths, sometimes a handful of samples or none.
        const auto choice = random() % 16;
        const int n = (int) std::min<long long> (totalSamples - result.samplesPerChannel,
                                                 choice == 0   ? (long long) (random() % 8)
                                                 : choice == 1 ? maxBlockSize
                                                               : 1 + (long long) (random() % maxBlockSize));
        buffer.setSize (2, n, false, false, true);

        const auto offset = (result.samplesPerChannel * 7 + result.blocks * 131) % programmeLength;

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& source = programme[(size_t) channel];
            float* data = buffer.getWritePointer (channel);

            // In at most two pieces: up to the programme's end, then from its start.
            const int first = (int) std::min<long long> (n, programmeLength - offset);
            std::copy (source.begin() + offset, source.begin() + offset + first, data);
            std::copy (source.begin(), source.begin() + (n - first), data + first);
        }

        if (random() % 997 == 0 && n > 0)
        {
            const float hostile[] = { std::numeric_limits<float>::quiet_NaN(),
                                      std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity(),
                                      std::numeric_limits<float>::max() };
            buffer.setSample ((int) (random() % 2), (int) (random() % (unsigned) n), hostile[random() % 4]);
        }

        if (--blocksUntilAutomation == 0)
        {
            blocksUntilAutomation = 1 + (long long) (random() % 6);
            ++result.automationSteps;

            const AllocationCounter::Scope automation;

            for (int changes = 1 + (int) (random() % 3); changes > 0; --changes)
            {
                const auto index = (size_t) (random() % 6);
                std::uniform_real_distribution<float> value (ranges[index].minimum, ranges[index].maximum);
                parameters[index]->setValueNotifyingHost (parameters[index]->convertTo0to1 (value (random)));
            }

            // Now and then what an editor writes for a moment: 0 dB everywhere while it is
            // built, the threshold clamped to -3 dB while it paints.
            if (random() % 50 == 0)
                for (auto* setting : { &processor.ceilingDb,
                                       &processor.thresholdDb,
                                       &processor.downliftDb,
                                       &processor.gainDb })
                    setting->store (0.0f);
            else if (random() % 50 == 0)
                processor.thresholdDb.store (-3.0f);

            result.allocationsInAutomation += automation.allocations();
        }

        {
            const AllocationCounter::Scope block;
            processor.processBlock (buffer, midi);
            result.allocationsInBlocks += block.allocations();
        }

        for (int channel = 0; channel < 2 && result.failure.empty(); ++channel)
        {
            const float* data = buffer.getReadPointer (channel);

            for (int i = 0; i < n; ++i)
            {
                if (!(std::abs (data[i]) <= bound))
                {
                    result.failure = "block " + std::to_string (result.blocks) + " channel "
                                     + std::to_string (channel) + " sample " + std::to_string (i) + ": "
                                     + std::to_string (data[i]);
                    break;
                }
            }
        }

        const float levels[] = { processor.curveInputLevel.load(),
                                 processor.originalLevel.load(),
                                 processor.compressedLevel.load() };

        for (const float level : levels)
            if (!std::isfinite (level) && result.failure.empty())
                result.failure =
                    "block " + std::to_string (result.blocks) + ": level value " + std::to_string (level);

        result.samplesPerChannel += n;
        ++result.blocks;
    }

    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_TRUE (result.failure.empty()) << result.failure;
    EXPECT_EQ (result.samplesPerChannel, totalSamples);
    EXPECT_EQ (result.allocationsInBlocks, 0u) << "the block function allocated";
    EXPECT_EQ (result.allocationsInAutomation, 0u) << "automation on the audio thread allocated";

    std::cout << "[ figures  ] " << (double) result.samplesPerChannel / sampleRate << " s of stereo audio in "
              << result.blocks << " blocks with " << result.automationSteps << " automation steps, "
              << elapsed.count() << " s wall clock" << std::endl;
}
