#include "algorithm/ProcessorHarness.h"
#include "processor/TransferCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace
{
// One curve value: settings in dB, curve mode, detected level and the output level it
// maps to (to the accuracy given).
struct CurveCase
{
    const char* what;
    float ceilingDb;
    float thresholdDb;
    float downliftDb;
    int curveModeId;
    float level;
    float expected;
    float tolerance;
};

std::ostream& operator<< (std::ostream& stream, const CurveCase& c)
{
    return stream << c.what << " (mode " << c.curveModeId << ", level " << c.level << ")";
}

// The plug-in's published figures, and the exact corner cases around them.
const float halfScaleCeiling = 0.501187f; // 10^(-6/20)

const CurveCase curveCases[] = {
    { "Linear below the knee has slope G = 1", -6, -12, 0, 1, 0.1f, 0.1f, 1e-6f },
    { "Linear above the knee", -6, -12, 0, 1, 0.5f, 0.3343f, 5e-5f },
    { "Linear maps full scale to E", -6, -12, 0, 1, 1.0f, halfScaleCeiling, 1e-5f },
    { "Quadratic low level", -6, -12, 0, 2, 0.1f, 0.07273f, 5e-6f },
    { "Quadratic half scale", -6, -12, 0, 2, 0.5f, 0.3134f, 5e-5f },
    { "Quadratic maps full scale to E", -6, -12, 0, 2, 1.0f, halfScaleCeiling, 1e-5f },
    { "Quadratic above full scale", -6, -12, 0, 2, 1.5f, 0.3749f, 5e-5f },
    { "Bezier half scale (table lookup, not the true curve point 0.3098)",
      -6,
      -12,
      0,
      3,
      0.5f,
      0.3132f,
      5e-5f },
    { "Bezier maps full scale to E", -6, -12, 0, 3, 1.0f, halfScaleCeiling, 1e-5f },
    { "Bezier above full scale", -6, -12, 0, 3, 1.5f, 0.6680f, 5e-5f },
    { "Linear with 6 dB downlift lifts quiet levels by G", -6, -12, 6, 1, 0.1f, 0.1413f, 5e-5f },
    { "Linear identity at 0 dB ceiling, -3 dB threshold", 0, -3, 0, 1, 0.05f, 0.05f, 1e-6f },
    { "Linear identity at 0 dB ceiling, -3 dB threshold", 0, -3, 0, 1, 0.85f, 0.85f, 1e-6f },
    { "Bezier identity at 0 dB ceiling, -3 dB threshold", 0, -3, 0, 3, 0.05f, 0.05f, 1e-6f },
    { "Bezier identity at 0 dB ceiling, -3 dB threshold", 0, -3, 0, 3, 0.3f, 0.3f, 1e-6f },
    { "Bezier identity at 0 dB ceiling, -3 dB threshold", 0, -3, 0, 3, 0.85f, 0.85f, 1e-6f },
    { "Quadratic lifts half scale by about 1.354 there", 0, -3, 0, 2, 0.5f, 0.5f * 1.354f, 5e-4f },
    { "Linear with every setting at 0 dB: identity above full scale (0/0 mend)",
      0,
      0,
      0,
      1,
      1.2f,
      1.2f,
      0.0f },
    { "Linear with every setting at 0 dB: identity below full scale", 0, 0, 0, 1, 0.5f, 0.5f, 0.0f },
};

float curveValue (const CurveCase& c)
{
    const auto f = TransferCurves::factorsFor (c.ceilingDb, c.thresholdDb, c.downliftDb);

    switch (c.curveModeId)
    {
        case 1:
            return TransferCurves::linear (c.level, f.ceiling, f.threshold, f.downlift);
        case 2:
            return TransferCurves::quadratic (c.level, f.ceiling, f.threshold, f.downlift);
        default:
        {
            std::vector<TransferCurves::CurvePoint> table (TransferCurves::tableSize);
            TransferCurves::fillBezierTable (table.data(), f.ceiling, f.threshold, f.downlift);
            return TransferCurves::bezier (c.level, table.data());
        }
    }
}

class CurveValues : public ::testing::TestWithParam<CurveCase>
{
};
} // namespace

// The curve functions that the audio path and the editor's display share.
TEST_P (CurveValues, CurveFunctionGivesThePublishedValue)
{
    const auto& c = GetParam();
    EXPECT_NEAR (curveValue (c), c.expected, c.tolerance);
}

// The same value through the block function: with the detected level held at L (no crossing
// yet, so the detector does not move) a sample of magnitude L comes out as (y * L) / L.
TEST_P (CurveValues, BlockFunctionAppliesTheCurveToTheDetectedLevel)
{
    const auto& c = GetParam();

    CompressorAudioProcessor processor;
    ASSERT_TRUE (ProcessorHarness::makeMono (processor));
    ProcessorHarness::apply (processor, { c.ceilingDb, c.thresholdDb, c.downliftDb, 0.0f, c.curveModeId });
    processor.curveInputLevel = c.level;

    const auto out = ProcessorHarness::process (processor, { { c.level, -c.level } });

    EXPECT_EQ (processor.cycleLength, 0);
    EXPECT_NEAR (out[0][0], c.expected, c.tolerance + 2e-7f);
    EXPECT_NEAR (out[0][1], -c.expected, c.tolerance + 2e-7f) << "the sign of the sample is kept";
}

INSTANTIATE_TEST_SUITE_P (Table, CurveValues, ::testing::ValuesIn (curveCases));

// At 0 dB ceiling and -3 dB threshold Linear and Bezier keep every level (up to
// single-precision error) while Quadratic lifts every level between 0 and 1.
TEST (CurveShapes, IdentitySettingsKeepLinearAndBezierAndLiftQuadratic)
{
    const auto f = TransferCurves::factorsFor (0.0f, -3.0f, 0.0f);
    std::vector<TransferCurves::CurvePoint> table (TransferCurves::tableSize);
    TransferCurves::fillBezierTable (table.data(), f.ceiling, f.threshold, f.downlift);

    for (int step = 1; step < 1000; ++step)
    {
        const float level = static_cast<float> (step) / 1000.0f;
        SCOPED_TRACE (level);

        EXPECT_NEAR (TransferCurves::linear (level, f.ceiling, f.threshold, f.downlift), level, 2e-7f);
        EXPECT_NEAR (TransferCurves::bezier (level, table.data()), level, 4e-6f);
        EXPECT_GT (TransferCurves::quadratic (level, f.ceiling, f.threshold, f.downlift), level);
    }
}
