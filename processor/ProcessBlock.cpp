// The block function: the transfer curve applied sample by sample, driven by one cycle-peak
// level detector and one pair of peak meters that all channels share and that carry over
// from block to block.
//
// Every value it produces keeps the bits of the plain formulation (factors and table worked
// out in every block, a power function for the gain at every sample). What does not change
// is simply not worked out again: the factors only when a setting's bits change, the curve
// table and the per-curve constants only when a factor's bits change, the gain factor only
// when the gain setting's bits change.
//
// The detector and the two meters are recurrences: each sample needs the previous sample's
// result, and their chains of dependent operations set the pace. Everything else (the curve,
// the scaling, the clamp and the gain) depends only on the sample and its detected level, so
// on x86 processors samples go in groups of four: the detector runs through the four, the
// curve and the scaling take all four at once in SIMD lanes, then the meters run through
// them. The processor overlaps those independent chains; each sample's result is the same.
// Groups stop where the curve mode or the gain has changed; if one changes again before the
// next group can start, that group, like the samples after the last whole group, takes the
// plain path one sample at a time.

#include "processor/CyclePeakDetector.h"
#include "processor/PeakMeter.h"
#include "processor/PluginProcessor.h"
#include "processor/TransferCurves.h"
#include "processor/TransferCurvesSimd.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(_MSC_VER)
#define VELMORA_NOINLINE __declspec(noinline)
#else
#define VELMORA_NOINLINE __attribute__ ((noinline))
#endif

namespace
{
std::uint32_t bitsOf (float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

bool sameBits (const TransferCurves::Factors& a, const TransferCurves::Factors& b) noexcept
{
    return bitsOf (a.ceiling) == bitsOf (b.ceiling) && bitsOf (a.threshold) == bitsOf (b.threshold)
           && bitsOf (a.downlift) == bitsOf (b.downlift);
}

// A NaN or infinite input sample counts as 0, wherever it is read: by its own sample's
// steps and by a cycle scan that reaches it. One such sample would otherwise turn the
// detected level into NaN or infinity for good.
void replaceNonFiniteWithZero (float* data, int n) noexcept
{
    constexpr float largest = std::numeric_limits<float>::max();

    for (int i = 0; i < n; ++i)
        data[i] = std::abs (data[i]) <= largest ? data[i] : 0.0f;
}

// -1 for a negative sample, else +1 (0 and -0 count as non-negative; with denormals
// flushed, so does a negative denormal), without a branch: in real audio the sign
// changes too often for a branch to be predicted.
inline float signOf (float x) noexcept
{
    const std::uint32_t bits = 0x3f800000u | (x < 0.0f ? 0x80000000u : 0u); // +-1.0f
    float s;
    std::memcpy (&s, &bits, sizeof (s));
    return s;
}

// The scaled sample, clamped: the minimum with 1.5, then the maximum with -1.5. A NaN
// fails both comparisons and comes out as 1.5.
inline float scaledSample (float y, float m, float s, float level) noexcept
{
    float o = ((y * m) * s) / level;
    o = o < 1.5f ? o : 1.5f;
    return o > -1.5f ? o : -1.5f;
}

// Out of line: it runs only when the gain setting changes. -100 dB or lower silences:
// the factor is 0 and no power function runs.
VELMORA_NOINLINE float gainFactorFor (float gainDb) noexcept
{
    return TransferCurves::decibelsToFactor (gainDb);
}

// The output gain factor of the latest gain setting. The setting is read at every sample
// and can change at any of them; the power function runs only when its bits change.
// `bits` and `factor` always belong together (the cache starts at 0 dB and factor 1).
struct OutputGain
{
    std::uint32_t bits;
    float factor;

    float factorFor (float gainDb) noexcept
    {
        const auto newBits = bitsOf (gainDb);

        if (newBits != bits)
        {
            factor = gainFactorFor (gainDb);
            bits = newBits;
        }

        return factor;
    }
};

// The block's curves: the shapes and the table that the settings of this block give.
struct BlockCurves
{
    TransferCurves::LinearShape linear;
    TransferCurves::QuadraticShape quadratic;
    const TransferCurves::CurvePoint* table;
    TransferCurves::BezierTail tail;

    // The output level for a detected level, by the curve mode's item number; a number
    // outside 1 to 3 selects no curve and the level 1.0.
    float valueFor (int curveModeId, float level) const noexcept
    {
        switch (curveModeId)
        {
            case 1:
                return TransferCurves::linear (level, linear);
            case 2:
                return TransferCurves::quadratic (level, quadratic);
            case 3:
                return TransferCurves::bezier (level, table, tail);
            default:
                return 1.0f;
        }
    }
};

// The state all channels share, in locals while a channel runs.
struct ChannelState
{
    CyclePeakDetector::State detector;
    float originalLevel;
    float compressedLevel;
    OutputGain gain;
};

// The processor's fields that are read or published at every sample.
struct SampleFields
{
    const std::atomic<int>& curveModeId;
    const std::atomic<float>& gainDb;
    std::atomic<float>& detectorLevel;
    std::atomic<float>& originalLevel;
    std::atomic<float>& compressedLevel;
};

// Steps b to d and f for sample i: returns the detected level, never 0.
inline float
    detect (ChannelState& state, const SampleFields& fields, const float* data, int i, int n) noexcept
{
    CyclePeakDetector::step (state.detector, data, i, n, data[i]);

    // Nothing is divided by a level of 0.
    if (state.detector.level == 0.0f)
        state.detector.level = 1e-20f;

    fields.detectorLevel.store (state.detector.level, std::memory_order_relaxed);
    return state.detector.level;
}

// Steps e and i: the input meter takes the magnitude m, the output meter the sample o
// (before the gain) times the input's sign s.
inline void meter (ChannelState& state, const SampleFields& fields, float m, float v) noexcept
{
    state.originalLevel = PeakMeter::step (state.originalLevel, m);
    fields.originalLevel.store (state.originalLevel, std::memory_order_relaxed);

    state.compressedLevel = PeakMeter::step (state.compressedLevel, v);
    fields.compressedLevel.store (state.compressedLevel, std::memory_order_relaxed);
}

// Every step of sample i, a to j, in one go.
inline void processSample (ChannelState& state,
                           const SampleFields& fields,
                           const BlockCurves& curves,
                           float* data,
                           int i,
                           int n) noexcept
{
    const float x = data[i];
    const float s = signOf (x);
    const float m = x * s;
    const float level = detect (state, fields, data, i, n);

    const float y = curves.valueFor (fields.curveModeId.load (std::memory_order_relaxed), level);
    const float o = scaledSample (y, m, s, level);
    meter (state, fields, m, o * s);

    data[i] = state.gain.factorFor (fields.gainDb.load()) * o;
}

#if JUCE_USE_SSE_INTRINSICS
template <int index>
float lane (__m128 values) noexcept
{
    return _mm_cvtss_f32 (_mm_shuffle_ps (values, values, _MM_SHUFFLE (index, index, index, index)));
}

// Steps e and i for one sample, both meters at once, unpublished: lane 0 of `values` is the
// input magnitude for the input meter (lane 0 of `meters`), lane 1 the sample before the gain
// times the input's sign for the output meter (lane 1). Lanes 2 and 3 are unused.
inline __m128 meterPair (__m128 meters, __m128 values) noexcept
{
    const __m128 decayed =
        _mm_sub_ps (meters, _mm_mul_ps (_mm_sub_ps (meters, values), _mm_set1_ps (0.001f)));
    return _mm_max_ps (values, decayed); // PeakMeter::step in each lane
}

// Groups of four samples from i on, as long as the curve mode is `mode` and the gain setting
// that of the cached factor. Returns where it stopped. Nothing here calls out, so the whole
// state stays in registers.
//
// Two things happen once per group rather than at each of its samples, both unordered with
// anything else and both costing about a tenth of the block's time when done per sample:
// - the two settings are read: a change made by another thread may arrive up to three
//   samples (under 0.1 ms) later than it could, exactly as if its store had taken that long;
//   for whatever values are seen, every output is the one the sample-by-sample path gives;
// - the two meters are published, with their values after the group's last sample: the
//   editor, reading them some thirty times a second, sees what it would have seen reading a
//   moment later. (The detected level is still published at every sample: publishing it
//   once per group measured no faster.)
template <typename Curve>
int processGroups (ChannelState& sharedState,
                   const SampleFields& fields,
                   const Curve& sharedCurve,
                   float* data,
                   int i,
                   int n,
                   int mode) noexcept
{
    namespace Simd = TransferCurves::Simd;

    auto state = sharedState;
    const Curve curve = sharedCurve;
    const Simd::Levels one = Simd::splat (1.0f);
    const Simd::Levels factor = Simd::splat (state.gain.factor);
    Simd::Levels meters = _mm_setr_ps (state.originalLevel, state.compressedLevel, 0.0f, 0.0f);

    for (; i + 4 <= n; i += 4)
    {
        if (fields.curveModeId.load (std::memory_order_relaxed) != mode
            || bitsOf (fields.gainDb.load (std::memory_order_relaxed)) != state.gain.bits)
            break;

        const float level0 = detect (state, fields, data, i, n);
        const float level1 = detect (state, fields, data, i + 1, n);
        const float level2 = detect (state, fields, data, i + 2, n);
        const float level3 = detect (state, fields, data, i + 3, n);
        // In registers: four narrow stores read back as one wide load would stall.
        const Simd::Levels level = _mm_setr_ps (level0, level1, level2, level3);

        // a, g, h and j for all four at once.
        const Simd::Levels x = _mm_loadu_ps (data + i);
        const Simd::Levels s =
            _mm_or_ps (one, _mm_and_ps (_mm_cmplt_ps (x, _mm_setzero_ps()), Simd::splat (-0.0f)));
        const Simd::Levels m = _mm_mul_ps (x, s);

        Simd::Levels o = _mm_div_ps (_mm_mul_ps (_mm_mul_ps (curve (level), m), s), level);
        o = _mm_min_ps (o, Simd::splat (1.5f));
        o = _mm_max_ps (o, Simd::splat (-1.5f));
        _mm_storeu_ps (data + i, _mm_mul_ps (factor, o));

        // The meters through the four, one after another.
        const Simd::Levels v = _mm_mul_ps (o, s);
        const Simd::Levels pairs01 = _mm_unpacklo_ps (m, v); // m0 v0 m1 v1
        const Simd::Levels pairs23 = _mm_unpackhi_ps (m, v); // m2 v2 m3 v3
        meters = meterPair (meters, pairs01);
        meters = meterPair (meters, _mm_movehl_ps (pairs01, pairs01));
        meters = meterPair (meters, pairs23);
        meters = meterPair (meters, _mm_movehl_ps (pairs23, pairs23));
        fields.originalLevel.store (_mm_cvtss_f32 (meters), std::memory_order_relaxed);
        fields.compressedLevel.store (lane<1> (meters), std::memory_order_relaxed);
    }

    state.originalLevel = _mm_cvtss_f32 (meters);
    state.compressedLevel = lane<1> (meters);
    sharedState = state;
    return i;
}
#endif

void processChannel (ChannelState& sharedState,
                     const SampleFields& fields,
                     const BlockCurves& curves,
                     float* data,
                     int n) noexcept
{
    replaceNonFiniteWithZero (data, n);

    auto state = sharedState;
    int i = 0;

#if JUCE_USE_SSE_INTRINSICS
    const TransferCurves::Simd::Linear linear (curves.linear);
    const TransferCurves::Simd::Quadratic quadratic (curves.quadratic);
    const TransferCurves::Simd::Bezier bezier (curves.table, curves.tail);

    while (i + 4 <= n)
    {
        // Brings the gain factor up to date, then runs groups while nothing changes.
        const int mode = fields.curveModeId.load (std::memory_order_relaxed);
        state.gain.factorFor (fields.gainDb.load());

        const int start = i;

        switch (mode)
        {
            case 1:
                i = processGroups (state, fields, linear, data, i, n, mode);
                break;
            case 2:
                i = processGroups (state, fields, quadratic, data, i, n, mode);
                break;
            case 3:
                i = processGroups (state, fields, bezier, data, i, n, mode);
                break;
            default:
                i = processGroups (state, fields, TransferCurves::Simd::NoCurve {}, data, i, n, mode);
                break;
        }

        // A setting changed as the group was to start: that group sample by sample.
        if (i == start)
            for (const int end = i + 4; i < end; ++i)
                processSample (state, fields, curves, data, i, n);
    }
#endif

    for (; i < n; ++i)
        processSample (state, fields, curves, data, i, n);

    sharedState = state;
}
} // namespace

void CompressorAudioProcessor::BlockCache::refresh (float newCeilingDb,
                                                    float newThresholdDb,
                                                    float newDownliftDb,
                                                    std::vector<TransferCurves::CurvePoint>& table)
{
    const auto ceilingBits = bitsOf (newCeilingDb);
    const auto thresholdBits = bitsOf (newThresholdDb);
    const auto downliftBits = bitsOf (newDownliftDb);

    if (!factorsValid || ceilingBits != ceilingDbBits || thresholdBits != thresholdDbBits
        || downliftBits != downliftDbBits)
    {
        factors = TransferCurves::factorsFor (newCeilingDb, newThresholdDb, newDownliftDb);
        ceilingDbBits = ceilingBits;
        thresholdDbBits = thresholdBits;
        downliftDbBits = downliftBits;
        factorsValid = true;
    }

    // The table's storage is reserved at construction, so sizing it allocates nothing.
    if (table.size() != static_cast<size_t> (TransferCurves::tableSize))
    {
        table.resize (static_cast<size_t> (TransferCurves::tableSize));
        curvesValid = false;
    }

    if (curvesValid && sameBits (factors, curveFactors))
        return;

    const float E = factors.ceiling;
    const float F = factors.threshold;
    const float G = factors.downlift;

    TransferCurves::fillBezierTable (table.data(), E, F, G);
    bezierTail = TransferCurves::bezierTail (table.data());
    linear = TransferCurves::linearShape (E, F, G);
    quadratic = TransferCurves::quadraticShape (E, F, G);
    curveFactors = factors;
    curvesValid = true;
}

void CompressorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    newDataFlag.store (true, std::memory_order_relaxed);
    noScrollFlag.store (false, std::memory_order_relaxed);

    // Flush-to-zero and denormals-are-zero for the whole block; the host's mode comes back
    // on return.
    const juce::ScopedNoDenormals noDenormals;

    const int numInputs = getTotalNumInputChannels();
    const int numOutputs = getTotalNumOutputChannels();
    const int n = buffer.getNumSamples();

    for (int channel = numInputs; channel < numOutputs; ++channel)
        buffer.clear (channel, 0, n);

    // Ceiling, threshold and downlift count per block: each is read once.
    blockCache.refresh (ceilingDb.load(), thresholdDb.load(), downliftDb.load(), curveTable);

    const BlockCurves curves { blockCache.linear,
                               blockCache.quadratic,
                               curveTable.data(),
                               blockCache.bezierTail };
    const SampleFields fields { curveModeId, gainDb, curveInputLevel, originalLevel, compressedLevel };

    ChannelState state { { previousSample, cyclePeak, cycleLength, curveInputLevel.load() },
                         originalLevel.load(),
                         compressedLevel.load(),
                         { blockCache.gainDbBits, blockCache.gainFactor } };

    // Channel after channel through the one detector: the second channel starts from the
    // state the first one's last sample left.
    for (int channel = 0; channel < numInputs; ++channel)
        processChannel (state, fields, curves, buffer.getWritePointer (channel), n);

    previousSample = state.detector.previousSample;
    cyclePeak = state.detector.cyclePeak;
    cycleLength = state.detector.cycleLength;
    blockCache.gainDbBits = state.gain.bits;
    blockCache.gainFactor = state.gain.factor;
}
