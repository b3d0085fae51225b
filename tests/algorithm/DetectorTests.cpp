#include "algorithm/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

using ProcessorHarness::Channels;

namespace
{
// A processor at ordinary settings (Quadratic, -6 dB ceiling, -12 dB threshold, 0 dB
// gain), in the layout each test asks for.
class Detector : public ::testing::Test
{
protected:
    void SetUp() override { ProcessorHarness::apply (processor, { -6.0f, -12.0f, 0.0f, 0.0f, 2 }); }

    void useMono() { ASSERT_TRUE (ProcessorHarness::makeMono (processor)); }

    Channels run (const Channels& input) { return ProcessorHarness::process (processor, input); }

    float level() const { return processor.curveInputLevel.load(); }

    CompressorAudioProcessor processor;
};
} // namespace

TEST_F (Detector, PositiveSamplesFromTheInitialStateAreNoCrossing)
{
    useMono();
    run ({ { 0.5f, 0.4f, 0.0f, 0.3f } });

    EXPECT_EQ (processor.cycleLength, 0);
    EXPECT_EQ (processor.cyclePeak, 0.0f);
    EXPECT_EQ (level(), 1e-20f) << "no crossing yet, so the level has nothing to move towards";
    EXPECT_EQ (processor.previousSample, 0.3f);
}

TEST_F (Detector, ZeroAfterANegativeSampleIsACrossing)
{
    useMono();

    for (const float zero : { 0.0f, -0.0f })
    {
        SCOPED_TRACE (std::signbit (zero) ? "-0" : "+0");
        run ({ { -0.5f, zero, 0.0f, 0.0f } });

        EXPECT_EQ (processor.cycleLength, 3) << "the scan runs from the zero to the block's end";
        EXPECT_EQ (processor.cyclePeak, 0.0f);
        EXPECT_LT (level(), 1e-20f) << "a peak of 0 releases the level towards 0";
    }
}

TEST_F (Detector, CrossingAtABlocksLastSampleScansThatSampleAndJumpsToIt)
{
    useMono();
    run ({ { -0.5f, 0.8f } });

    EXPECT_EQ (processor.cycleLength, 1);
    EXPECT_EQ (processor.cyclePeak, 0.8f);
    EXPECT_EQ (level(), 0.8f) << "attack by the whole distance, capped at the peak";
}

TEST_F (Detector, CrossingFollowedAtOnceByANegativeSampleHasLengthTwo)
{
    useMono();
    run ({ { -0.1f, 0.2f, -0.7f } });

    EXPECT_EQ (processor.cycleLength, 2);
    EXPECT_EQ (processor.cyclePeak, 0.7f) << "the negative sample's magnitude belongs to the half-wave";

    // Two attack steps of half the distance each, from the initial 1e-20.
    float expected = 1e-20f;
    expected = expected + (0.7f - expected) / 2.0f;
    expected = expected + (0.7f - expected) / 2.0f;
    EXPECT_EQ (level(), expected);
}

// Left channel: a crossing at its last sample. The right channel's larger samples are
// not part of that scan, and the right channel continues from the left one's state.
TEST_F (Detector, ScanStopsAtTheEndOfTheCurrentChannelsBlock)
{
    run ({ { -0.2f, 0.6f }, { 0.9f, 0.9f } });

    EXPECT_EQ (processor.cycleLength, 1);
    EXPECT_EQ (processor.cyclePeak, 0.6f);
    EXPECT_EQ (level(), 0.6f) << "the right channel starts at the peak: release by 0";

    // The next block's left channel starts after the right channel's last sample (0.9):
    // no crossing, the scan of the previous block stands.
    run ({ { 0.9f, 0.8f }, { 0.7f, 0.6f } });
    EXPECT_EQ (processor.cycleLength, 1);
    EXPECT_EQ (processor.cyclePeak, 0.6f);
}

TEST_F (Detector, SecondChannelStartsFromTheFirstChannelsState)
{
    // The left channel ends negative, so the right channel's first sample is a crossing.
    run ({ { 0.1f, -0.5f }, { 0.3f, 0.2f } });

    EXPECT_EQ (processor.cycleLength, 2);
    EXPECT_EQ (processor.cyclePeak, 0.3f);
    EXPECT_EQ (processor.previousSample, 0.2f);
}

TEST_F (Detector, NextBlockStartsFromThisBlocksLastChannel)
{
    run ({ { 0.1f }, { -0.4f } });
    EXPECT_EQ (processor.cycleLength, 0);

    // The right channel's -0.4 makes the next block's first left sample a crossing, and
    // its scan ends with the left channel's block.
    run ({ { 0.2f }, { 0.5f } });
    EXPECT_EQ (processor.cycleLength, 1);
    EXPECT_EQ (processor.cyclePeak, 0.2f);
}

TEST_F (Detector, SilenceAfterANonNegativeSampleHoldsTheLastPeak)
{
    useMono();
    run ({ { -0.1f, 0.5f } });
    ASSERT_EQ (level(), 0.5f);

    run ({ std::vector<float> (4096, 0.0f) });
    EXPECT_EQ (level(), 0.5f) << "no crossing in silence, and the level already sits at the peak";
    EXPECT_EQ (processor.cycleLength, 1);
}

TEST_F (Detector, SilenceAfterANegativeSampleReleasesTowardsZero)
{
    useMono();
    run ({ { -0.1f, 0.5f, -0.2f } });
    const float before = level();
    ASSERT_GT (before, 0.0f);

    run ({ std::vector<float> (4096, 0.0f) });

    EXPECT_EQ (processor.cycleLength, 4096) << "the first zero is a crossing that scans the whole block";
    EXPECT_EQ (processor.cyclePeak, 0.0f);
    EXPECT_NEAR (level() / before, std::pow (1.0 - 3e-5, 4096.0), 5e-4) << "3e-5 of itself per sample";
}

TEST_F (Detector, InputMeterJumpsUpAndDecaysByAThousandthPerSample)
{
    useMono();
    run ({ { -0.8f, 0.0f, 0.0f } });

    float expected = 0.8f;
    expected = expected - (expected - 0.0f) * 0.001f;
    expected = expected - (expected - 0.0f) * 0.001f;
    EXPECT_EQ (processor.originalLevel.load(), expected);

    run ({ { 0.1f } });
    EXPECT_EQ (processor.originalLevel.load(), expected - (expected - 0.1f) * 0.001f)
        << "a smaller magnitude only slows the decay";
}
