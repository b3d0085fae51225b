#include "algorithm/ProcessorHarness.h"
#include "processor/TransferCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using ProcessorHarness::bitsOf;
using ProcessorHarness::Channels;

namespace
{
// A processor whose detected level is held at a chosen value: no crossing has happened,
// so the detector does not move, and every sample is divided by that level.
class Block : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (ProcessorHarness::makeMono (processor));
        ProcessorHarness::apply (processor, { -6.0f, -12.0f, 0.0f, 0.0f, 2 });
    }

    Channels run (const Channels& input) { return ProcessorHarness::process (processor, input); }

    // Back to the state before any crossing, with the detected level at `level`.
    void holdLevel (float level)
    {
        processor.curveInputLevel = level;
        processor.previousSample = 0.0f;
        processor.cyclePeak = 0.0f;
        processor.cycleLength = 0;
    }

    CompressorAudioProcessor processor;
};

// Accepts one input channel with two output channels, which the plug-in itself refuses,
// to reach the block function's clearing of outputs that have no input.
class MonoToStereoProcessor : public CompressorAudioProcessor
{
public:
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainInputChannelSet() == juce::AudioChannelSet::mono()
               && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
    }
};
} // namespace

TEST_F (Block, EmptyBlockSetsTheFlagsSizesTheTableAndChangesNothingElse)
{
    processor.curveInputLevel = 0.25f;
    processor.originalLevel = 0.5f;
    processor.compressedLevel = 0.125f;
    processor.previousSample = -0.5f;
    processor.cyclePeak = 0.75f;
    processor.cycleLength = 7;
    processor.newDataFlag = false;
    processor.noScrollFlag = true;

    run ({ {} });

    EXPECT_TRUE (processor.newDataFlag.load());
    EXPECT_FALSE (processor.noScrollFlag.load());
    EXPECT_EQ (processor.curveInputLevel.load(), 0.25f);
    EXPECT_EQ (processor.originalLevel.load(), 0.5f);
    EXPECT_EQ (processor.compressedLevel.load(), 0.125f);
    EXPECT_EQ (processor.previousSample, -0.5f);
    EXPECT_EQ (processor.cyclePeak, 0.75f);
    EXPECT_EQ (processor.cycleLength, 7);

    // The table of the block's own factors, all 10000 entries.
    const auto f = TransferCurves::factorsFor (-6.0f, -12.0f, 0.0f);
    std::vector<TransferCurves::CurvePoint> expected (TransferCurves::tableSize);
    TransferCurves::fillBezierTable (expected.data(), f.ceiling, f.threshold, f.downlift);

    ASSERT_EQ (processor.curveTable.size(), expected.size());
    EXPECT_EQ (processor.curveTable.front().x, 0.0f);
    EXPECT_EQ (processor.curveTable[5000].x, expected[5000].x);
    EXPECT_EQ (processor.curveTable[5000].y, expected[5000].y);
    EXPECT_EQ (processor.curveTable.back().y, expected.back().y);
    EXPECT_LT (processor.curveTable.back().x, 1.0f) << "u = 0.9999 lies just short of full scale";
}

TEST_F (Block, EveryBlockSetsNewDataAndClearsNoScroll)
{
    for (int i = 0; i < 3; ++i)
    {
        processor.newDataFlag = false;
        processor.noScrollFlag = true;
        run ({ { 0.1f, -0.2f, 0.3f } });
        EXPECT_TRUE (processor.newDataFlag.load());
        EXPECT_FALSE (processor.noScrollFlag.load());
    }
}

TEST (BlockLayout, OutputsWithoutAnInputComeOutAsZeros)
{
    MonoToStereoProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor.setBusesLayout (layout));
    ASSERT_EQ (processor.getTotalNumInputChannels(), 1);
    ASSERT_EQ (processor.getTotalNumOutputChannels(), 2);

    const auto out = ProcessorHarness::process (processor, { { -0.5f, 0.25f, 0.5f }, { 0.9f, -0.9f, 0.9f } });

    EXPECT_EQ (out[1], std::vector<float> (3, 0.0f));
    EXPECT_NE (out[0][2], 0.0f) << "the input channel is processed";
    EXPECT_EQ (processor.previousSample, 0.5f) << "the cleared channel never reaches the detector";
}

// A detected level of exactly 0 becomes 1e-20 before anything is divided by it.
TEST_F (Block, DetectedLevelOfZeroIsFlooredBeforeTheDivision)
{
    processor.curveModeId = 0;
    holdLevel (0.0f);

    const auto out = run ({ { 1e-21f, -1e-21f } });

    EXPECT_EQ (processor.curveInputLevel.load(), 1e-20f);
    EXPECT_FLOAT_EQ (out[0][0], 0.1f) << "1e-21 / 1e-20";
    EXPECT_FLOAT_EQ (out[0][1], -0.1f);
}

// With no curve (an item number outside 1 to 3) the output level is 1: each sample is
// divided by the detected level and then clamped.
TEST_F (Block, CurveModeOutsideOneToThreeDividesByTheLevelAndClamps)
{
    for (const int mode : { 0, 4, -7 })
    {
        SCOPED_TRACE (mode);
        processor.curveModeId = mode;
        holdLevel (0.5f);

        // No negative sample before a non-negative one: no crossing, the level stays.
        const auto out = run ({ { 0.25f, 1.0f, -0.25f, -1.0f } });
        EXPECT_EQ (out[0], (std::vector<float> { 0.5f, 1.5f, -0.5f, -1.5f }));
    }
}

// The sample is clamped to +-1.5 before the output gain, and the output meter sees the
// clamped value; the gain can take the output beyond that.
TEST_F (Block, ClampComesBeforeTheGain)
{
    struct Case
    {
        float gainDb;
        float factor;
    };

    for (const auto& c : { Case { 0.0f, 1.0f },
                           Case { 12.0f, std::pow (10.0f, 0.6f) },
                           Case { -12.0f, std::pow (10.0f, -0.6f) } })
    {
        SCOPED_TRACE (c.gainDb);
        processor.curveModeId = 0;
        processor.gainDb = c.gainDb;
        holdLevel (1e-20f); // every sample is far above 1.5 after the division

        const auto out = run ({ { 0.01f, -0.01f } });

        EXPECT_FLOAT_EQ (out[0][0], 1.5f * c.factor);
        EXPECT_FLOAT_EQ (out[0][1], -1.5f * c.factor);
        EXPECT_LE (processor.compressedLevel.load(), 1.5f);
        EXPECT_GT (processor.compressedLevel.load(), 1.49f);
    }

    EXPECT_NEAR (1.5f * std::pow (10.0f, 0.6f), 5.97f, 0.01f) << "the largest possible output";
}

// Whatever the curve gives, the sample stays within +-1.5: a curve value of NaN (Quadratic
// with the threshold at -100 dB, so F = 0 and J = NaN) comes out as 1.5.
TEST_F (Block, NaNCurveValueIsClampedTo1Point5)
{
    ProcessorHarness::apply (processor, { -6.0f, -100.0f, 0.0f, 0.0f, 2 });
    holdLevel (0.5f);

    const auto out = run ({ { 0.25f, -0.25f } });

    EXPECT_EQ (out[0][0], 1.5f);
    EXPECT_EQ (out[0][1], 1.5f);
    EXPECT_FALSE (std::isnan (processor.compressedLevel.load()));
}

TEST_F (Block, GainOfMinus100DbOrLowerSilences)
{
    for (const float gainDb : { -100.0f, -100.5f, -1000.0f, -std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (gainDb);
        processor.gainDb = gainDb;

        const auto out = run ({ { 0.3f, -0.6f, 0.9f, -0.2f } });

        for (const float sample : out[0])
            EXPECT_EQ (sample, 0.0f);
    }

    processor.gainDb = -99.99f;
    const auto out = run ({ { 0.3f, -0.6f, 0.9f, -0.2f } });
    EXPECT_NE (out[0][2], 0.0f) << "just above -100 dB the output is tiny but not 0";
}

// A NaN or infinite input sample counts as 0: the block comes out exactly as it would with
// a 0 in its place, both at its own position and where a scan reads it ahead of time, and
// the audio after it is not harmed.
TEST_F (Block, NonFiniteInputSamplesCountAsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    const std::vector<float> clean { 0.4f, -0.3f, 0.2f, 0.0f, 0.6f, -0.5f, 0.7f, 0.0f, -0.2f, 0.3f };
    std::vector<float> dirty = clean;
    dirty[3] = nan;  // inside the half-wave scanned from index 2
    dirty[7] = inf;  // inside the half-wave scanned from index 6
    dirty[8] = -inf; // where a negative sample would end that half-wave

    std::vector<float> zeroed = clean;
    zeroed[3] = zeroed[7] = zeroed[8] = 0.0f;

    CompressorAudioProcessor reference;
    ASSERT_TRUE (ProcessorHarness::makeMono (reference));
    ProcessorHarness::apply (reference, { -6.0f, -12.0f, 0.0f, 0.0f, 2 });

    for (int block = 0; block < 3; ++block)
    {
        SCOPED_TRACE (block);
        const auto out = run ({ block == 0 ? dirty : clean });
        const auto expected = ProcessorHarness::process (reference, { block == 0 ? zeroed : clean });

        for (size_t i = 0; i < clean.size(); ++i)
        {
            EXPECT_TRUE (std::isfinite (out[0][i])) << i;
            EXPECT_EQ (bitsOf (out[0][i]), bitsOf (expected[0][i])) << i;
        }

        EXPECT_EQ (processor.curveInputLevel.load(), reference.curveInputLevel.load());
        EXPECT_EQ (processor.originalLevel.load(), reference.originalLevel.load());
        EXPECT_EQ (processor.compressedLevel.load(), reference.compressedLevel.load());
        EXPECT_EQ (processor.cyclePeak, reference.cyclePeak);
    }
}
