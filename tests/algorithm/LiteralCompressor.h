#pragma once

#include <vector>

// The block algorithm written out plainly, step by step, as the reference that the
// production block function must match bit for bit. It rebuilds the whole curve table and
// computes every factor in every block and the gain's power function at every sample, and
// it shares no code with the production path (not even the curve functions), so that a
// fault in either shows up as a difference.
//
// Two decisions are part of the behaviour and written out here as well: a NaN or infinite
// input sample counts as 0 wherever it is read, and the Linear curve above its knee is the
// identity when its slope would be 0/0 (E = F = G = 1).
class LiteralCompressor
{
public:
    struct Point
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    // Processes one block in place: numInputs channels are processed, channels from
    // numInputs up to numOutputs - 1 are cleared.
    void processBlock (float* const* channels, int numInputs, int numOutputs, int numSamples);

    // Working settings, with the processor's start values.
    float ceilingDb = 0.0f;
    float thresholdDb = -3.0f;
    float downliftDb = 0.0f;
    float gainDb = 0.0f;
    int curveModeId = 1;

    // Published values and flags.
    float curveInputLevel = 1e-20f;
    float originalLevel = 1e-20f;
    float compressedLevel = 1e-20f;
    bool newDataFlag = false;
    bool noScrollFlag = true;

    // Detector state and curve table.
    float previousSample = 0.0f;
    float cyclePeak = 0.0f;
    int cycleLength = 0;
    std::vector<Point> curveTable;
};
