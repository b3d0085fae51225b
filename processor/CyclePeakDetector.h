#pragma once

// The level detector of the audio path: at every upward zero crossing it measures the
// half-wave that starts there (its largest magnitude and its length in samples) and then
// moves the detected level towards that peak, by 1/length of the distance per sample while
// the peak is above the level (attack) and by 3e-5 of it otherwise (release). Everything
// counts in samples; the sample rate does not enter.
//
// Free of the framework and of atomics, so the block function keeps the state in registers
// for a whole channel and the benchmark can time the detector on its own. The order and
// precision of every operation is part of the plug-in's output.

#include <cmath>

namespace CyclePeakDetector
{
struct State
{
    float previousSample = 0.0f; // the last sample seen, of whichever channel
    float cyclePeak = 0.0f;      // largest magnitude of the last scan
    int cycleLength = 0;         // samples covered by the last scan
    float level = 0.0f;          // the detected level, linear amplitude
};

// Measures the half-wave starting at data[start] (a non-negative sample after a negative
// one): the run of non-negative samples together with the first negative sample after
// it, or the run up to the end of the block. Reads only data[start] to data[n - 1].
// A sample of -0 or a denormal counts as non-negative (with denormals flushed, a
// negative denormal compares equal to 0).
inline void scanCycle (State& state, const float* data, int start, int n) noexcept
{
    float peak = 0.0f;
    int length = 0;

    for (int j = start; j < n; ++j)
    {
        const float v = data[j];
        const float magnitude = std::abs (v);

        if (magnitude > peak)
            peak = magnitude;

        ++length;

        // Every sample before this one in the scan was non-negative, so the half-wave
        // ends at the first negative sample, which belongs to it.
        if (v < 0.0f)
            break;
    }

    state.cyclePeak = peak;
    state.cycleLength = length;
}

// Steps b to d for the sample x = data[i] of a block of n samples: the crossing scan,
// the new previous sample and the attack or release of the level. Input samples must
// be finite.
inline void step (State& state, const float* data, int i, int n, float x) noexcept
{
    if (x >= 0.0f && state.previousSample < 0.0f)
        scanCycle (state, data, i, n);

    state.previousSample = x;

    // Until the first crossing there is no peak to move towards.
    if (state.cycleLength > 0)
    {
        const float peak = state.cyclePeak;
        const float level = state.level;

        if (peak > level)
        {
            const float attacked = level + (peak - level) / static_cast<float> (state.cycleLength);
            state.level = attacked > peak ? peak : attacked;
        }
        else
        {
            state.level = level + (peak - level) * 3e-5f;
        }
    }
}
} // namespace CyclePeakDetector
