// Times the block function, stereo, at 32-, 64-, 512- and 4096-sample blocks and in each
// curve mode, against three references over the same signal in the same blocks:
//   - the detector alone: a loop running only the crossing scan and the attack/release
//     recurrence, the serial part that no implementation can avoid;
//   - the recurrences: the detector together with the two peak meters (fed the input's
//     magnitude instead of the curve's output), the three serial chains the block function
//     has to run at every sample whatever else it does; the lower bound of its cost;
//   - the literal algorithm: the curve table and the three factors rebuilt in every block
//     and the gain's power function computed at every sample.
// Prints nanoseconds per sample per channel for every case and the ratios between them.
// The yardstick is the block function over the recurrences, the least it can cost: each
// table ends with the worst of that ratio over every block size and curve mode. The ratios
// to the detector alone and the literal form's cost over the block function's are there to
// read, not to meet. Every figure is the fastest of several rounds, taken in turns so that
// all cases see the same machine load.
//
//   velmora_block_benchmark [rounds]     (default 300)

#include "algorithm/LiteralCompressor.h"
#include "processor/CyclePeakDetector.h"
#include "processor/PeakMeter.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
constexpr int numChannels = 2;
constexpr int signalLength = 1 << 16; // samples per channel, looped over

// Music-like material: three partials under a slow swell, peaks a bit above full scale
// now and then, with or without a noise floor. The noise adds many short half-waves
// around each zero crossing of the tones, so the detector mostly releases (its fast
// path); the clean tones keep it attacking (its slow path, a division per sample).
std::vector<std::vector<float>> makeSignal (double noiseLevel)
{
    std::vector<std::vector<float>> signal (numChannels, std::vector<float> (signalLength));
    std::uint32_t noise = 12345;

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < signalLength; ++i)
        {
            const double t = static_cast<double> (i) / 48000.0;
            const double swell = 0.55 + 0.5 * std::sin (2.0 * 3.141592653589793 * 0.7 * t + channel);
            noise = noise * 1664525u + 1013904223u;
            const double hiss = (static_cast<double> (noise >> 8) / 16777216.0 - 0.5) * noiseLevel;
            const double partials = 0.6 * std::sin (2.0 * 3.141592653589793 * 110.0 * t)
                                    + 0.3 * std::sin (2.0 * 3.141592653589793 * 444.0 * t + channel)
                                    + 0.1 * std::sin (2.0 * 3.141592653589793 * 1234.0 * t);
            signal[static_cast<size_t> (channel)][static_cast<size_t> (i)] =
                static_cast<float> (swell * partials + hiss);
        }

    return signal;
}

// The detector's serial part over one channel's block, with its state in registers
// as the block function keeps it.
__attribute__ ((noinline)) void runDetector (CyclePeakDetector::State& shared, const float* data, int n)
{
    auto state = shared;

    for (int i = 0; i < n; ++i)
        CyclePeakDetector::step (state, data, i, n, data[i]);

    shared = state;
}

struct Meters
{
    float original = 0.0f;
    float compressed = 0.0f;
};

// The detector and both meters over one channel's block.
__attribute__ ((noinline)) void
    runRecurrences (CyclePeakDetector::State& shared, Meters& sharedMeters, const float* data, int n)
{
    auto state = shared;
    auto meters = sharedMeters;

    for (int i = 0; i < n; ++i)
    {
        CyclePeakDetector::step (state, data, i, n, data[i]);
        const float magnitude = std::abs (data[i]);
        meters.original = PeakMeter::step (meters.original, magnitude);
        meters.compressed = PeakMeter::step (meters.compressed, magnitude);
    }

    shared = state;
    sharedMeters = meters;
}

struct Case
{
    int blockSize;
    int samplesPerChannel; // per round
};

// Runs `processOneBlock` over samplesPerChannel samples in blocks of blockSize, each
// block first loaded with the next slice of the signal; returns ns per sample per channel.
double timeRound (const std::vector<std::vector<float>>& signal,
                  std::vector<std::vector<float>>& work,
                  const Case& c,
                  const std::function<void (int)>& processOneBlock)
{
    const auto start = std::chrono::steady_clock::now();

    for (int done = 0, offset = 0; done < c.samplesPerChannel; done += c.blockSize)
    {
        if (offset + c.blockSize > signalLength)
            offset = 0;

        for (int channel = 0; channel < numChannels; ++channel)
            std::memcpy (work[static_cast<size_t> (channel)].data(),
                         signal[static_cast<size_t> (channel)].data() + offset,
                         sizeof (float) * static_cast<size_t> (c.blockSize));

        processOneBlock (c.blockSize);
        offset += c.blockSize;
    }

    const auto elapsed = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start);
    return elapsed.count() / (static_cast<double> (c.samplesPerChannel) * numChannels);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const int rounds = argc > 1 ? std::max (1, std::atoi (argv[1])) : 300;

    const Case cases[] = { { 32, 1 << 13 }, { 64, 1 << 13 }, { 512, 1 << 13 }, { 4096, 1 << 14 } };
    const int modes[] = { 1, 2, 3 };
    const char* modeNames[] = { "Linear", "Quadratic", "Bezier" };

    // The processor, with the parameters' default settings and its buffer.
    CompressorAudioProcessor processor;
    processor.ceilingDb = -18.0f;
    processor.thresholdDb = -12.0f;
    processor.downliftDb = 0.0f;
    processor.gainDb = 0.0f;
    juce::AudioBuffer<float> buffer; // refers to `work` in each block
    juce::MidiBuffer midi;

    std::vector<std::vector<float>> work (numChannels, std::vector<float> (4096));
    std::vector<float*> workPointers { work[0].data(), work[1].data() };

    LiteralCompressor literal;
    literal.ceilingDb = -18.0f;
    literal.thresholdDb = -12.0f;
    literal.downliftDb = 0.0f;
    literal.gainDb = 0.0f;

    CyclePeakDetector::State detector;
    detector.level = 1e-20f;
    CyclePeakDetector::State recurrenceDetector = detector;
    Meters meters;
    volatile float sink = 0.0f;

    struct Material
    {
        const char* name;
        double noiseLevel;
    };

    for (const auto& material :
         { Material { "tones with a noise floor", 0.02 }, Material { "clean tones", 0.0 } })
    {
        const auto signal = makeSignal (material.noiseLevel);

        std::printf ("Block function, stereo, %s, ns per sample per channel (fastest of %d rounds)\n\n",
                     material.name,
                     rounds);
        std::printf ("%6s  %-9s  %9s  %9s  %11s  %9s  %14s  %11s  %12s  %10s\n",
                     "block",
                     "curve",
                     "block fn",
                     "detector",
                     "recurrences",
                     "literal",
                     "fn/recurrences",
                     "fn/detector",
                     "rec/detector",
                     "literal/fn");

        double worstRecurrencesRatio = 0.0;

        for (const auto& c : cases)
        {
            // Fewer samples for the literal form at small blocks, where it is slow.
            Case literalCase = c;
            literalCase.samplesPerChannel = c.blockSize < 512 ? (1 << 11) : c.samplesPerChannel;

            double detectorNs = 1e30;
            double recurrencesNs = 1e30;
            double functionNs[3] = { 1e30, 1e30, 1e30 };
            double literalNs[3] = { 1e30, 1e30, 1e30 };

            for (int round = 0; round < rounds; ++round)
            {
                recurrencesNs =
                    std::min (recurrencesNs,
                              timeRound (signal,
                                         work,
                                         c,
                                         [&] (int n)
                                         {
                                             for (int channel = 0; channel < numChannels; ++channel)
                                                 runRecurrences (recurrenceDetector,
                                                                 meters,
                                                                 work[static_cast<size_t> (channel)].data(),
                                                                 n);
                                             sink = meters.compressed;
                                         }));

                detectorNs = std::min (
                    detectorNs,
                    timeRound (signal,
                               work,
                               c,
                               [&] (int n)
                               {
                                   for (int channel = 0; channel < numChannels; ++channel)
                                       runDetector (detector, work[static_cast<size_t> (channel)].data(), n);
                                   sink = detector.level;
                               }));

                for (int m = 0; m < 3; ++m)
                {
                    processor.curveModeId = modes[m];

                    functionNs[m] = std::min (
                        functionNs[m],
                        timeRound (signal,
                                   work,
                                   c,
                                   [&] (int n)
                                   {
                                       // In place in `work`, as the detector loop reads it.
                                       buffer.setDataToReferTo (workPointers.data(), numChannels, n);
                                       processor.processBlock (buffer, midi);
                                   }));

                    literal.curveModeId = modes[m];
                    literalNs[m] = std::min (
                        literalNs[m],
                        timeRound (
                            signal,
                            work,
                            literalCase,
                            [&] (int n)
                            { literal.processBlock (workPointers.data(), numChannels, numChannels, n); }));
                }
            }

            for (int m = 0; m < 3; ++m)
            {
                const double recurrencesRatio = functionNs[m] / recurrencesNs;
                std::printf ("%6d  %-9s  %9.3f  %9.3f  %11.3f  %9.3f  %14.3f  %11.3f  %12.3f  %10.1f\n",
                             c.blockSize,
                             modeNames[m],
                             functionNs[m],
                             detectorNs,
                             recurrencesNs,
                             literalNs[m],
                             recurrencesRatio,
                             functionNs[m] / detectorNs,
                             recurrencesNs / detectorNs,
                             literalNs[m] / functionNs[m]);

                worstRecurrencesRatio = std::max (worstRecurrencesRatio, recurrencesRatio);
            }
        }

        std::printf ("\nworst block fn / recurrences, over every block size and curve: %.3f\n\n",
                     worstRecurrencesRatio);
    }

    juce::ignoreUnused (sink);
    return 0;
}
