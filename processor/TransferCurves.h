#pragma once

// The three transfer curves, as pure functions free of the framework, shared by the audio
// path and the editor's curve display so that both compute the very same values.
//
// Levels are linear amplitudes (1.0 = full scale). E, F and G are the curve factors:
// E the linear ceiling, F the linear threshold, G the linear value of HALF the downlift.
// The order and precision of every operation is part of the result: the audio path must
// reproduce the plug-in's output bit for bit, so nothing here may be "simplified".
//
// Each curve comes in two forms: a "shape" holding the values that depend on the factors
// alone, worked out once by exactly the operations the curve would repeat for every level,
// and the evaluation of one level from that shape. The audio path keeps the shapes from
// block to block; the (level, E, F, G) forms build the shape on the spot and give the same
// bits.

#include <cmath>
#include <vector>

namespace TransferCurves
{
// Number of entries of the sampled Bezier curve.
inline constexpr int tableSize = 10000;

// One entry of the sampled Bezier curve: input level x, output level y.
struct CurvePoint
{
    float x = 0.0f;
    float y = 0.0f;
};

// Curve factors of one block (or one drawing of the curve display).
struct Factors
{
    float ceiling = 0.0f;   // E
    float threshold = 0.0f; // F
    float downlift = 0.0f;  // G
};

// A dB value as a linear factor: 10^(dB / 20) above -100 dB, else exactly 0
// (and then no power function is computed).
inline float decibelsToFactor (float db)
{
    return db > -100.0f ? std::pow (10.0f, db * 0.05f) : 0.0f;
}

// The downlift enters the curves halved: G = 10^(dB / 40).
inline Factors factorsFor (float ceilingDb, float thresholdDb, float downliftDb)
{
    Factors f;
    f.ceiling = decibelsToFactor (ceilingDb);
    f.threshold = decibelsToFactor (thresholdDb);
    f.downlift = decibelsToFactor (downliftDb * 0.5f);
    return f;
}

//==============================================================================
// Linear: slope G from the origin up to the knee (F/G, F), then the straight line to
// (1, E), which goes on unchanged above full scale.
struct LinearShape
{
    float F = 0.0f;
    float G = 0.0f;
    float knee = 0.0f;   // F / G, the knee's input level
    float slope = 0.0f;  // (E - F) / (1 - F / G), the slope above the knee
    float offset = 0.0f; // F, the output level at the knee
};

inline LinearShape linearShape (float E, float F, float G)
{
    LinearShape shape;
    shape.F = F;
    shape.G = G;
    shape.knee = F / G;

    const float numerator = E - F;
    const float denominator = 1.0f - shape.knee;

    if (numerator == 0.0f && denominator == 0.0f)
    {
        // With E = F = G = 1 (all settings at 0 dB, a moment the editor passes through
        // while it is built) the line above the knee is 0/0. The curve is the identity
        // at every other level there, so it is the identity here too, and the output
        // stays finite: (L - 0) * 1 + 0 gives L exactly.
        shape.knee = 0.0f;
        shape.slope = 1.0f;
        shape.offset = 0.0f;
    }
    else
    {
        shape.slope = numerator / denominator;
        shape.offset = F;
    }

    return shape;
}

inline float linear (float level, const LinearShape& shape)
{
    // Both sides are worked out so that the choice compiles to a select, not a branch.
    const float lifted = level * shape.G;
    const float aboveKnee = (level - shape.knee) * shape.slope + shape.offset;
    return shape.F >= lifted ? lifted : aboveKnee;
}

inline float linear (float level, float E, float F, float G)
{
    return linear (level, linearShape (E, F, G));
}

//==============================================================================
// Quadratic: the parabola through (0, 0) with slope J = (E/F + G) * F and through
// (1, E). The two products are single precision; the factor 1 - L, the product with
// it and the sum are double. Above full scale a straight line through (1, E) whose
// slope (q - E) / 0.01 comes from q, the value at 0.99 (with its sign as the plug-in
// has always had it).
struct QuadraticShape
{
    float E = 0.0f;
    float J = 0.0f;                   // slope at the origin
    float slopeAboveFullScale = 0.0f; // (q - E) / 0.01
};

// J = (E/F + G) * F, the Quadratic curve's slope at the origin.
inline float quadraticSlope (float E, float F, float G)
{
    return (E / F + G) * F;
}

inline QuadraticShape quadraticShape (float E, float F, float G)
{
    QuadraticShape shape;
    shape.E = E;
    shape.J = quadraticSlope (E, F, G);

    const float q = (shape.J * 0.99f) * 0.01f + (E * 0.99f) * 0.99f;
    shape.slopeAboveFullScale = (q - E) / 0.01f;
    return shape;
}

inline float quadratic (float level, const QuadraticShape& shape)
{
    if (level > 1.0f)
        return shape.slopeAboveFullScale * (level - 1.0f) + shape.E;

    const float a = shape.J * level;
    const float b = (level * shape.E) * level;
    return static_cast<float> (static_cast<double> (a) * (1.0 - static_cast<double> (level))
                               + static_cast<double> (b));
}

inline float quadratic (float level, float E, float F, float G)
{
    return quadratic (level, quadraticShape (E, F, G));
}

//==============================================================================
// Bezier: the quadratic Bezier from (0, 0) through a control point to (1, E).

// Control point of the quadratic Bezier from (0, 0) to (1, E).
inline CurvePoint bezierControlPoint (float F, float G)
{
    const float Q = (1.0f - G) * F;
    return { Q + F, F - Q };
}

// The point of the Bezier curve at parameter u (0 to 1).
inline CurvePoint bezierPoint (float u, CurvePoint control, float E)
{
    const float twoU = u * 2.0f;
    const float oneMinusU = 1.0f - u;
    return { (twoU * control.x) * oneMinusU + u * u, (twoU * control.y) * oneMinusU + (u * E) * u };
}

// Samples the Bezier curve at u = k / 10000 for k = 0 to tableSize - 1 into table,
// which must hold tableSize entries. The last entry lies just short of (1, E).
inline void fillBezierTable (CurvePoint* table, float E, float F, float G)
{
    const auto control = bezierControlPoint (F, G);

    for (int k = 0; k < tableSize; ++k)
        table[k] = bezierPoint (static_cast<float> (k) / 10000.0f, control, E);
}

// What the Bezier mapping needs above full scale, from the table's last two entries:
// their segment's slope and the last entry's output level.
struct BezierTail
{
    float slope = 0.0f;
    float lastY = 0.0f;
};

inline BezierTail bezierTail (const CurvePoint* table)
{
    const auto& a = table[tableSize - 2];
    const auto& b = table[tableSize - 1];
    return { (b.y - a.y) / (b.x - a.x), b.y };
}

// The plug-in's Bezier mapping: the table is indexed by the level itself as though it
// were the curve parameter (no search), and the level is placed on the straight line
// through entries k and k + 1. Above full scale the last segment goes on.
inline float bezier (float level, const CurvePoint* table, BezierTail tail)
{
    if (level > 1.0f)
        return tail.slope * (level - 1.0f) + tail.lastY;

    int k = static_cast<int> (level * 10000.0f);
    if (k > tableSize - 2)
        k = tableSize - 2;

    const auto& a = table[k];
    const auto& b = table[k + 1];
    return ((level - a.x) / (b.x - a.x)) * (b.y - a.y) + a.y;
}

inline float bezier (float level, const CurvePoint* table)
{
    return bezier (level, table, bezierTail (table));
}
} // namespace TransferCurves
