#include "algorithm/LiteralCompressor.h"
#include "algorithm/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <thread>
#include <vector>

using ProcessorHarness::bitsOf;

namespace
{
// A small deterministic generator (splitmix64), the same numbers on every platform.
class Random
{
public:
    explicit Random (std::uint64_t seed)
        : state (seed)
    {
    }

    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    double unit() { return static_cast<double> (next() >> 11) * 0x1.0p-53; }

    float uniform (float low, float high) { return static_cast<float> (low + (high - low) * unit()); }

    // Uniform in [low, high].
    int integer (int low, int high)
    {
        return low + static_cast<int> (next() % static_cast<std::uint64_t> (high - low + 1));
    }

    bool chance (double probability) { return unit() < probability; }

    template <typename T, size_t N>
    T pick (const T (&values)[N])
    {
        return values[next() % N];
    }

private:
    std::uint64_t state;
};

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// A long test signal made of segments of every kind that reaches a different path of
// the detector or the curves.
std::vector<float> makeSignal (Random& random, size_t length)
{
    std::vector<float> signal;
    signal.reserve (length);

    const float amplitudes[] = { 0.001f, 0.05f, 0.2f, 0.5f, 0.9f, 1.0f, 1.3f, 2.5f, 10.0f };

    while (signal.size() < length)
    {
        const size_t segment =
            std::min (length - signal.size(), static_cast<size_t> (random.integer (1, 6000)));
        const float a = random.pick (amplitudes);

        switch (random.integer (0, 8))
        {
            case 0: // a tone, 20 Hz to 9 kHz at 48 kHz, possibly above full scale
            {
                const double cycles = random.uniform (20.0f, 9000.0f) / 48000.0;
                const double phase = random.unit();

                for (size_t k = 0; k < segment; ++k)
                    signal.push_back (a
                                      * static_cast<float> (std::sin (
                                          6.283185307179586 * (phase + cycles * static_cast<double> (k)))));
                break;
            }
            case 1: // noise
                for (size_t k = 0; k < segment; ++k)
                    signal.push_back (random.uniform (-a, a));
                break;
            case 2: // DC of either sign
            {
                const float level = random.chance (0.5) ? a : -a;
                signal.insert (signal.end(), segment, level);
                break;
            }
            case 3: // silence
                signal.insert (signal.end(), segment, 0.0f);
                break;
            case 4: // exact zeros (and -0) after negative samples
                for (size_t k = 0; k < segment; ++k)
                {
                    const int kind = random.integer (0, 4);
                    signal.push_back (kind == 0 ? -a : kind == 1 ? a : kind == 2 ? -0.0f : 0.0f);
                }
                break;
            case 5: // rare clicks in silence
                for (size_t k = 0; k < segment; ++k)
                    signal.push_back (random.chance (0.01) ? random.uniform (-50.0f, 50.0f) : 0.0f);
                break;
            case 6: // a square wave through exact zeros: +a, 0, -a, 0
            {
                const int period = random.integer (1, 200);

                for (size_t k = 0; k < segment; ++k)
                {
                    const auto quarter = (k / static_cast<size_t> (period)) % 4;
                    signal.push_back (quarter == 0 ? a : quarter == 2 ? -a : 0.0f);
                }
                break;
            }
            case 7: // tiny values, denormals among them
            {
                const float tiny[] = { 1e-39f, -1e-39f, 1e-44f, -3e-42f, 2e-38f, -2e-38f, 1e-30f, 0.0f };

                for (size_t k = 0; k < segment; ++k)
                    signal.push_back (random.pick (tiny));
                break;
            }
            default: // noise with NaN and infinities in it
            {
                const float broken[] = { nan, inf, -inf };

                for (size_t k = 0; k < segment; ++k)
                    signal.push_back (random.chance (0.02) ? random.pick (broken) : random.uniform (-a, a));
                break;
            }
        }
    }

    return signal;
}

float dbStep (float value)
{
    return std::round (value * 100.0f) / 100.0f; // the parameters move in steps of 0.01 dB
}

// Changes some working settings: mostly within the parameters' ranges, sometimes to
// the corners outside them (0 dB everywhere, -100 dB and below).
void changeSettings (Random& random, ProcessorHarness::Settings& s)
{
    if (random.chance (0.03))
    {
        s.ceilingDb = s.thresholdDb = s.downliftDb = 0.0f; // E = F = G = 1
        return;
    }

    const float ceilings[] = { 0.0f, -100.0f, -100.01f, -150.0f, 3.0f };
    const float thresholds[] = { 0.0f, -100.0f, -99.99f, -120.0f, -1.0f };
    const float downlifts[] = { 0.0f, -200.0f, -199.98f, 12.0f };
    const float gains[] = { -100.0f, -100.5f, -99.99f, 0.0f };
    const int modes[] = { 1, 2, 3, 1, 2, 3, 0, 4 };

    if (random.chance (0.3))
        s.ceilingDb = random.chance (0.9) ? dbStep (random.uniform (-33.0f, 0.0f)) : random.pick (ceilings);
    if (random.chance (0.3))
        s.thresholdDb =
            random.chance (0.9) ? dbStep (random.uniform (-36.0f, -3.0f)) : random.pick (thresholds);
    if (random.chance (0.3))
        s.downliftDb = random.chance (0.9) ? dbStep (random.uniform (0.0f, 6.0f)) : random.pick (downlifts);
    if (random.chance (0.3))
        s.gainDb = random.chance (0.9) ? dbStep (random.uniform (-12.0f, 12.0f)) : random.pick (gains);
    if (random.chance (0.3))
        s.curveModeId = random.pick (modes);
}

int randomBlockSize (Random& random)
{
    const double kind = random.unit();

    if (kind < 0.04)
        return 0;
    if (kind < 0.45)
        return random.integer (1, 64);
    if (kind < 0.9)
        return random.integer (1, 4096);
    return 4096;
}

struct DifferentialCase
{
    int numChannels;
    std::uint64_t seed;
    size_t samplesPerChannel;
};

class Differential : public ::testing::TestWithParam<DifferentialCase>
{
};
} // namespace

// The production block function against the plain transcription: the same long signal in
// random block sizes, with every working setting changed between blocks; every output
// sample, the level values, the detector state and the curve table must keep the same bits.
TEST_P (Differential, ProductionMatchesTheLiteralAlgorithmBitForBit)
{
    const auto param = GetParam();
    Random random (param.seed);

    std::vector<std::vector<float>> signal;
    for (int channel = 0; channel < param.numChannels; ++channel)
        signal.push_back (makeSignal (random, param.samplesPerChannel));

    CompressorAudioProcessor processor;
    if (param.numChannels == 1)
    {
        ASSERT_TRUE (ProcessorHarness::makeMono (processor));
    }
    ASSERT_EQ (processor.getTotalNumInputChannels(), param.numChannels);

    LiteralCompressor literal;

    ProcessorHarness::Settings settings; // the processor's start values
    juce::AudioBuffer<float> buffer (param.numChannels, 4096);
    std::vector<std::vector<float>> expected (static_cast<size_t> (param.numChannels),
                                              std::vector<float> (4096));
    std::vector<float*> expectedPointers;
    for (auto& channel : expected)
        expectedPointers.push_back (channel.data());
    juce::MidiBuffer midi;

    size_t position = 0;
    int blockIndex = 0;

    while (position < param.samplesPerChannel)
    {
        if (blockIndex > 0)
            changeSettings (random, settings);

        ProcessorHarness::apply (processor, settings);
        literal.ceilingDb = settings.ceilingDb;
        literal.thresholdDb = settings.thresholdDb;
        literal.downliftDb = settings.downliftDb;
        literal.gainDb = settings.gainDb;
        literal.curveModeId = settings.curveModeId;

        const int n = static_cast<int> (
            std::min (static_cast<size_t> (randomBlockSize (random)), param.samplesPerChannel - position));
        buffer.setSize (param.numChannels, n, false, false, true);

        for (int channel = 0; channel < param.numChannels; ++channel)
            for (int i = 0; i < n; ++i)
            {
                const float x = signal[static_cast<size_t> (channel)][position + static_cast<size_t> (i)];
                buffer.setSample (channel, i, x);
                expected[static_cast<size_t> (channel)][static_cast<size_t> (i)] = x;
            }

        processor.processBlock (buffer, midi);
        literal.processBlock (expectedPointers.data(), param.numChannels, param.numChannels, n);

        SCOPED_TRACE (testing::Message() << "block " << blockIndex << " at sample " << position << ", " << n
                                         << " samples, mode " << settings.curveModeId << ", settings "
                                         << settings.ceilingDb << "/" << settings.thresholdDb << "/"
                                         << settings.downliftDb << " dB, gain " << settings.gainDb << " dB");

        for (int channel = 0; channel < param.numChannels; ++channel)
            for (int i = 0; i < n; ++i)
            {
                const float got = buffer.getSample (channel, i);
                const float want = expected[static_cast<size_t> (channel)][static_cast<size_t> (i)];
                ASSERT_EQ (bitsOf (got), bitsOf (want))
                    << "channel " << channel << " sample " << i << ": " << got << " instead of " << want;
            }

        ASSERT_EQ (bitsOf (processor.curveInputLevel.load()), bitsOf (literal.curveInputLevel));
        ASSERT_EQ (bitsOf (processor.originalLevel.load()), bitsOf (literal.originalLevel));
        ASSERT_EQ (bitsOf (processor.compressedLevel.load()), bitsOf (literal.compressedLevel));
        ASSERT_EQ (bitsOf (processor.previousSample), bitsOf (literal.previousSample));
        ASSERT_EQ (bitsOf (processor.cyclePeak), bitsOf (literal.cyclePeak));
        ASSERT_EQ (processor.cycleLength, literal.cycleLength);

        ASSERT_EQ (processor.curveTable.size(), literal.curveTable.size());
        for (size_t k = 0; k < literal.curveTable.size(); ++k)
        {
            ASSERT_EQ (bitsOf (processor.curveTable[k].x), bitsOf (literal.curveTable[k].x)) << "entry " << k;
            ASSERT_EQ (bitsOf (processor.curveTable[k].y), bitsOf (literal.curveTable[k].y)) << "entry " << k;
        }

        position += static_cast<size_t> (n);
        ++blockIndex;
    }

    EXPECT_GT (blockIndex, 500);
}

INSTANTIATE_TEST_SUITE_P (Signals,
                          Differential,
                          ::testing::Values (DifferentialCase { 2, 0x5eed0001u, 1200000 },
                                             DifferentialCase { 1, 0x5eed0002u, 900000 }),
                          [] (const auto& testParam)
                          { return testParam.param.numChannels == 1 ? "Mono" : "Stereo"; });

// The curve mode and the gain are read throughout a block (at least every four samples),
// not once per block: while another thread flips one of them during long blocks, every
// output sample is the one that one of the four combinations gives for that sample (the
// detector depends on neither, so the candidates stay in step), and within one block samples
// of both values come out. The writer thread only has to run at some point during one of the
// blocks.
TEST (DifferentialConcurrent, CurveModeAndGainChangedDuringABlockTakeEffectWithinIt)
{
    constexpr int n = 1 << 17;
    Random random (0x5eed0003u);
    const auto signal = makeSignal (random, n);

    const int modes[] = { 1, 3 };
    const float gains[] = { 0.0f, -6.0f };

    // The four candidates, each a literal run with one fixed combination: index mode * 2 + gain.
    std::vector<std::vector<float>> candidates;
    for (const int mode : modes)
        for (const float gain : gains)
        {
            LiteralCompressor literal;
            literal.ceilingDb = -6.0f;
            literal.thresholdDb = -12.0f;
            literal.downliftDb = 3.0f;
            literal.gainDb = gain;
            literal.curveModeId = mode;

            candidates.push_back (signal);
            float* data = candidates.back().data();
            literal.processBlock (&data, 1, 1, n);
        }

    // One block while the writer flips the mode (or the gain); true when both of its values
    // showed in the output.
    const auto blockShowsBothValues = [&] (bool flipMode)
    {
        CompressorAudioProcessor processor;
        EXPECT_TRUE (ProcessorHarness::makeMono (processor));
        ProcessorHarness::apply (processor, { -6.0f, -12.0f, 3.0f, gains[0], modes[0] });

        std::atomic<bool> started { false };
        std::atomic<bool> stop { false };
        std::thread writer (
            [&]
            {
                for (unsigned k = 0; !stop.load(); ++k)
                {
                    if (flipMode)
                        processor.curveModeId.store (modes[k & 1u], std::memory_order_relaxed);
                    else
                        processor.gainDb.store (gains[k & 1u]);

                    started = true;

                    for (int spin = 0; spin < 256; ++spin)
                        std::atomic_signal_fence (std::memory_order_seq_cst);
                }
            });

        while (!started.load())
            std::this_thread::yield();

        const auto out = ProcessorHarness::process (processor, { signal });
        stop = true;
        writer.join();

        // Candidates that differ only in the flipped setting: mode A/B at gain 0, or gain
        // 0/-6 with mode 1.
        const auto& first = candidates[0];
        const auto& second = flipMode ? candidates[2] : candidates[1];
        bool seenFirst = false, seenSecond = false;

        for (size_t i = 0; i < static_cast<size_t> (n); ++i)
        {
            const auto bits = bitsOf (out[0][i]);
            const bool isFirst = bits == bitsOf (first[i]);
            const bool isSecond = bits == bitsOf (second[i]);

            if (!isFirst && !isSecond)
            {
                ADD_FAILURE() << "sample " << i << " is " << out[0][i] << ", neither candidate";
                return false;
            }

            seenFirst |= isFirst && !isSecond;
            seenSecond |= isSecond && !isFirst;
        }

        return seenFirst && seenSecond;
    };

    for (const bool flipMode : { true, false })
    {
        SCOPED_TRACE (flipMode ? "curve mode flipped" : "gain flipped");
        bool switched = false;

        for (int attempt = 0; attempt < 40 && !switched && !HasFailure(); ++attempt)
            switched = blockShowsBothValues (flipMode);

        EXPECT_TRUE (switched) << "no block showed both values";
    }
}
