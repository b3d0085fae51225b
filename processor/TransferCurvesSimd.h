#pragma once

// The transfer curves of TransferCurves.h for four levels at once, with SSE2 on x86
// processors. Every lane performs exactly the operations of the scalar function, in the same
// order and precision, so each lane's result has the bits the scalar function gives for that
// level; where the scalar function branches, both sides are computed and a select keeps one
// per lane. Each curve is a function object holding its constants broadcast to all lanes,
// made once per block from the scalar shape.
//
// Only the block function uses these; JUCE_USE_SSE_INTRINSICS (from the framework's audio
// module) tells whether they exist.

#include "processor/TransferCurves.h"

#include <juce_audio_basics/juce_audio_basics.h>

#if JUCE_USE_SSE_INTRINSICS
#include <emmintrin.h>

namespace TransferCurves::Simd
{
using Levels = __m128;

inline Levels splat (float value) noexcept
{
    return _mm_set1_ps (value);
}

// Per lane: `whereTrue` where the mask is all ones, else `whereFalse`.
inline Levels select (Levels mask, Levels whereTrue, Levels whereFalse) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, whereTrue), _mm_andnot_ps (mask, whereFalse));
}

struct Linear
{
    explicit Linear (const LinearShape& shape) noexcept
        : F (splat (shape.F))
        , G (splat (shape.G))
        , knee (splat (shape.knee))
        , slope (splat (shape.slope))
        , offset (splat (shape.offset))
    {
    }

    Levels operator() (Levels level) const noexcept
    {
        const Levels lifted = _mm_mul_ps (level, G);
        const Levels aboveKnee = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (level, knee), slope), offset);
        return select (_mm_cmpge_ps (F, lifted), lifted, aboveKnee);
    }

    Levels F, G, knee, slope, offset;
};

struct Quadratic
{
    explicit Quadratic (const QuadraticShape& shape) noexcept
        : E (splat (shape.E))
        , J (splat (shape.J))
        , slopeAboveFullScale (splat (shape.slopeAboveFullScale))
    {
    }

    Levels operator() (Levels level) const noexcept
    {
        const Levels one = splat (1.0f);
        const Levels aboveFullScale =
            _mm_add_ps (_mm_mul_ps (slopeAboveFullScale, _mm_sub_ps (level, one)), E);

        // The two single-precision products, then 1 - L, the product and the sum in
        // double precision, two lanes at a time.
        const Levels a = _mm_mul_ps (J, level);
        const Levels b = _mm_mul_ps (_mm_mul_ps (level, E), level);
        const Levels low = parabola (level, a, b);
        const Levels high =
            parabola (_mm_movehl_ps (level, level), _mm_movehl_ps (a, a), _mm_movehl_ps (b, b));

        return select (_mm_cmpgt_ps (level, one), aboveFullScale, _mm_movelh_ps (low, high));
    }

    // Lanes 0 and 1: a * (1 - L) + b in double precision, back to single.
    static Levels parabola (Levels level, Levels a, Levels b) noexcept
    {
        const __m128d oneMinusLevel = _mm_sub_pd (_mm_set1_pd (1.0), _mm_cvtps_pd (level));
        return _mm_cvtpd_ps (_mm_add_pd (_mm_mul_pd (_mm_cvtps_pd (a), oneMinusLevel), _mm_cvtps_pd (b)));
    }

    Levels E, J, slopeAboveFullScale;
};

struct Bezier
{
    Bezier (const CurvePoint* curveTable, BezierTail tail) noexcept
        : table (curveTable)
        , tailSlope (splat (tail.slope))
        , lastY (splat (tail.lastY))
    {
    }

    Levels operator() (Levels level) const noexcept
    {
        const Levels one = splat (1.0f);
        const Levels aboveFullScale = _mm_add_ps (_mm_mul_ps (tailSlope, _mm_sub_ps (level, one)), lastY);

        // trunc (L * 10000) limited to 9998: limiting before the truncation gives the
        // same index for the non-negative levels the detector produces, and keeps the
        // lanes above full scale (whose result is not used) inside the table too.
        const __m128i index = _mm_cvttps_epi32 (
            _mm_min_ps (_mm_mul_ps (level, splat (10000.0f)), splat (static_cast<float> (tableSize - 2))));
        const int k0 = _mm_cvtsi128_si32 (index);
        const int k1 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (index, _MM_SHUFFLE (1, 1, 1, 1)));
        const int k2 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (index, _MM_SHUFFLE (2, 2, 2, 2)));
        const int k3 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (index, _MM_SHUFFLE (3, 3, 3, 3)));

        // Entries k and k + 1 lie next to each other: x[k], y[k], x[k + 1], y[k + 1].
        Levels x0 = _mm_loadu_ps (&table[k0].x);
        Levels y0 = _mm_loadu_ps (&table[k1].x);
        Levels x1 = _mm_loadu_ps (&table[k2].x);
        Levels y1 = _mm_loadu_ps (&table[k3].x);
        _MM_TRANSPOSE4_PS (x0, y0, x1, y1);

        const Levels upToFullScale = _mm_add_ps (
            _mm_mul_ps (_mm_div_ps (_mm_sub_ps (level, x0), _mm_sub_ps (x1, x0)), _mm_sub_ps (y1, y0)),
            y0);

        return select (_mm_cmpgt_ps (level, one), aboveFullScale, upToFullScale);
    }

    const CurvePoint* table;
    Levels tailSlope, lastY;
};

// An item number outside 1 to 3 selects no curve: the output level stays 1.0.
struct NoCurve
{
    Levels operator() (Levels) const noexcept { return splat (1.0f); }
};
} // namespace TransferCurves::Simd
#endif
