/*
 * Runs one block of the compressor as a plain step-by-step sequence, in place on the channel
 * arrays. It first turns the dB settings into the amplitude factors E, F and G and rebuilds a
 * 10000-entry Bezier table. It then walks every input channel in turn with a single shared
 * detector, so each channel starts from the state the previous one left. For each sample it
 * detects negative-to-non-negative crossings and measures the following half-wave, then smooths
 * the curve input level. It maps that level through the selected curve, rescales the sample,
 * clamps it and applies the gain, while updating the two meters.
 */
#include "algorithm/LiteralCompressor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace
{
// Non-finite input is read as 0, both for the current sample and inside the forward scan.
float readInput (const float* data, int index)
{
    const float value = data[index];
    return std::isfinite (value) ? value : 0.0f;
}
} // namespace

void LiteralCompressor::processBlock (float* const* channels, int numInputs, int numOutputs, int numSamples)
{
    // 1. Flags.
    newDataFlag = true;
    noScrollFlag = false;

    // 2. Denormals flushed for the rest of the block.
    const juce::ScopedNoDenormals noDenormals;

    // 3. Outputs without an input.
    for (int channel = numInputs; channel < numOutputs; ++channel)
        for (int i = 0; i < numSamples; ++i)
            channels[channel][i] = 0.0f;

    // 4. Factors.
    const float ceiling = ceilingDb;
    // Converts dB to amplitude, with 0 at or below -100 dB; -6 dB gives 0.501187.
    const float E = ceiling > -100.0f ? powf (10.0f, ceiling * 0.05f) : 0.0f;
    const float threshold = thresholdDb;
    const float F = threshold > -100.0f ? powf (10.0f, threshold * 0.05f) : 0.0f;
    // The downlift is halved before conversion, so 6 dB gives G = 10^0.15, about 1.4125.
    const float h = downliftDb * 0.5f;
    const float G = h > -100.0f ? powf (10.0f, h * 0.05f) : 0.0f;

    // 5. Curve table.
    curveTable.resize (10000);
    // Control point of a quadratic Bezier from (0,0) to (1,E); entries are spaced evenly in the
    // parameter u, not in x.
    const float Q = (1.0f - G) * F;
    const float Cx = Q + F;
    const float Cy = F - Q;

    for (int k = 0; k < 10000; ++k)
    {
        const float u = (float) k / 10000.0f;
        curveTable[(size_t) k].x = ((u * 2.0f) * Cx) * (1.0f - u) + u * u;
        curveTable[(size_t) k].y = ((u * 2.0f) * Cy) * (1.0f - u) + (u * E) * u;
    }

    // 6. Channels, one detector for all.
    for (int channel = 0; channel < numInputs; ++channel)
    {
        float* data = channels[channel];
        const int n = numSamples;

        for (int i = 0; i < n; ++i)
        {
            // a.
            const float x = readInput (data, i);
            const float s = x < 0.0f ? -1.0f : 1.0f;
            const float m = x * s;

            // b.
            if (x >= 0.0f && previousSample < 0.0f)
            {
                cyclePeak = 0.0f;
                cycleLength = 0;
                float p = 0.0f;

                // The scan never looks past this channel's block, so a half-wave running into the
                // next block keeps the partial peak and length.
                for (int j = i; j < n; ++j)
                {
                    const float v = readInput (data, j);

                    if (std::fabs (v) > cyclePeak)
                        cyclePeak = std::fabs (v);

                    cycleLength += 1;

                    // p starts at 0, so the crossing sample itself never stops the scan; the
                    // sample of opposite sign is counted before breaking, so -0.1, 0.2, -0.7 gives
                    // length 2 and peak 0.7.
                    if ((v >= 0.0f && p < 0.0f) || (v < 0.0f && p >= 0.0f))
                        break;

                    p = v;
                }
            }

            // c.
            previousSample = x;

            // d.
            if (cycleLength > 0)
            {
                const float L = curveInputLevel;

                if (cyclePeak > L)
                {
                    // Attack covers 1/cycleLength of the distance per sample, capped at the peak;
                    // release moves only 3e-5 of the distance.
                    curveInputLevel = L + (cyclePeak - L) / (float) cycleLength;

                    if (curveInputLevel > cyclePeak)
                        curveInputLevel = cyclePeak;
                }
                else
                {
                    curveInputLevel = L + (cyclePeak - L) * 3e-5f;
                }
            }

            // e.
            if (m > originalLevel)
                originalLevel = m;
            else
                originalLevel = originalLevel - (originalLevel - m) * 0.001f;

            // f.
            if (curveInputLevel == 0.0f)
                curveInputLevel = 1e-20f;

            // L is non-zero here, so the division in step h is defined.
            const float L = curveInputLevel;

            // g.
            float y = 1.0f;
            // Read every sample; an id other than 1, 2 or 3 leaves y at 1.
            const int mode = curveModeId;

            if (mode == 1)
            {
                // Slope G below the knee. The 0/0 case where E equals F and F equals G gives
                // identity. Otherwise the line runs from (F/G, F) to (1, E).
                if (F >= L * G)
                    y = L * G;
                else if (E - F == 0.0f && 1.0f - F / G == 0.0f)
                    y = L;
                else
                    y = (L - F / G) * ((E - F) / (1.0f - F / G)) + F;
            }

            if (mode == 2)
            {
                // J equals E + G·F, so J·L·(1-L) + E·L² gives E at L = 1; above 1 the curve
                // continues linearly from (1, E) using the value at 0.99.
                const float J = (E / F + G) * F;

                if (L > 1.0f)
                {
                    const float q = (J * 0.99f) * 0.01f + (E * 0.99f) * 0.99f;
                    y = ((q - E) / 0.01f) * (L - 1.0f) + E;
                }
                else
                {
                    const float jl = J * L;
                    const float lel = (L * E) * L;
                    y = (float) ((double) jl * (1.0 - (double) L) + (double) lel);
                }
            }

            if (mode == 3)
            {
                const auto& table = curveTable;

                if (L > 1.0f)
                {
                    y = ((table[9999].y - table[9998].y) / (table[9999].x - table[9998].x)) * (L - 1.0f)
                        + table[9999].y;
                }
                else
                {
                    // L is used as the table parameter; the clamp keeps k + 1 at most 9999.
                    int k = (int) (L * 10000.0f);

                    if (k > 9998)
                        k = 9998;

                    const auto& a = table[(size_t) k];
                    const auto& b = table[(size_t) k + 1];
                    y = ((L - a.x) / (b.x - a.x)) * (b.y - a.y) + a.y;
                }
            }

            // h. The minimum with 1.5, then the maximum with -1.5; a NaN fails both
            // comparisons and becomes 1.5.
            float o = ((y * m) * s) / L;

            if (!(o < 1.5f))
                o = 1.5f;

            if (!(o > -1.5f))
                o = -1.5f;

            // i.
            const float v = o * s;

            if (v > compressedLevel)
                compressedLevel = v;
            else
                compressedLevel = compressedLevel - (compressedLevel - v) * 0.001f;

            // j.
            data[i] = o;

            // At or below -100 dB the sample is multiplied by zero, keeping its sign on the zero.
            if (gainDb > -100.0f)
                data[i] = powf (10.0f, gainDb * 0.05f) * data[i];
            else
                data[i] = 0.0f * data[i];
        }
    }
}
