#include "algorithm/ProcessorHarness.h"
#include "common/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

using ProcessorHarness::bitsOf;

namespace
{
void fillWithTone (juce::AudioBuffer<float>& buffer, int offset)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (
                channel,
                i,
                1.2f * std::sin (0.01f * static_cast<float> (offset + i) + static_cast<float> (channel)));
}
} // namespace

// The counter must see allocations, or the tests below would pass for nothing.
TEST (AllocationCounter, CountsOperatorNewAndMalloc)
{
    AllocationCounter::Scope scope;

    void* volatile viaNew = ::operator new (64);
    ::operator delete (viaNew);
    EXPECT_EQ (scope.allocations(), 1u);

    std::vector<float> vector (1000, 1.0f);
    EXPECT_EQ (scope.allocations(), 2u);

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    juce::MemoryBlock block (256); // the framework takes its memory with malloc
    EXPECT_EQ (scope.allocations(), 3u);
#endif
}

// From the very first block on, whatever the settings do between blocks (table rebuilds,
// new gain factors, every curve mode, block sizes up to 4096), the block function takes no
// memory.
TEST (RealTimeSafety, ProcessBlockAllocatesNothingFromTheFirstBlockOn)
{
    for (const int numChannels : { 1, 2 })
    {
        SCOPED_TRACE (numChannels);

        CompressorAudioProcessor processor;
        if (numChannels == 1)
        {
            ASSERT_TRUE (ProcessorHarness::makeMono (processor));
        }

        juce::AudioBuffer<float> buffer (numChannels, 4096);
        juce::MidiBuffer midi;
        fillWithTone (buffer, 0);

        {
            AllocationCounter::Scope scope;
            processor.processBlock (buffer, midi);
            EXPECT_EQ (scope.allocations(), 0u) << "the first block sizes the curve table";
        }
        ASSERT_EQ (processor.curveTable.size(), 10000u);

        std::uint64_t allocations = 0;

        for (int block = 0; block < 60; ++block)
        {
            ProcessorHarness::apply (processor,
                                     { -0.5f * static_cast<float> (block % 7),
                                       -3.0f - static_cast<float> (block % 5),
                                       0.1f * static_cast<float> (block % 3),
                                       static_cast<float> (block % 4) - 1.5f,
                                       block % 5 });
            buffer.setSize (numChannels, 1 + (block * 977) % 4096, false, false, true);
            fillWithTone (buffer, block * 4096);

            AllocationCounter::Scope scope;
            processor.processBlock (buffer, midi);
            allocations += scope.allocations();
        }

        EXPECT_EQ (allocations, 0u);
    }
}

// A host's parameter change arrives with the processing call, on the audio thread, and goes
// through the parameter, its range and the processor's listener to the working settings:
// whatever the value, NaN and infinities included, none of that takes memory.
TEST (RealTimeSafety, HostParameterChangesAllocateNothing)
{
    CompressorAudioProcessor processor;
    const float values[] { 0.0f,
                           0.37f,
                           1.0f,
                           std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           0.81f };

    for (auto* parameter : processor.getParameters())
    {
        SCOPED_TRACE (parameter->getName (100).toStdString());

        for (const auto value : values)
        {
            AllocationCounter::Scope scope;
            parameter->setValueNotifyingHost (value);
            EXPECT_EQ (scope.allocations(), 0u) << value;
        }
    }
}

// Denormal inputs count as zeros of their sign, results that would be denormal come out as
// zeros, and the host's floating-point mode is back when the block returns.
TEST (RealTimeSafety, DenormalsAreFlushedWithinTheBlock)
{
    const std::vector<float> denormals { 1e-39f,  -1e-39f, 1e-44f, -3e-42f, 0.5f,
                                         -1e-40f, 2e-39f,  -0.25f, 1e-41f };
    std::vector<float> signedZeros;
    for (const float x : denormals)
        signedZeros.push_back (std::fpclassify (x) == FP_SUBNORMAL ? std::copysign (0.0f, x) : x);

    ASSERT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled()) << "the test thread's own mode";

    CompressorAudioProcessor processor, reference;
    for (auto* p : { &processor, &reference })
    {
        ASSERT_TRUE (ProcessorHarness::makeMono (*p));
        ProcessorHarness::apply (*p, { -6.0f, -12.0f, 0.0f, 0.0f, 3 });
    }

    for (int block = 0; block < 3; ++block)
    {
        SCOPED_TRACE (block);
        const auto out = ProcessorHarness::process (processor, { denormals });
        const auto expected = ProcessorHarness::process (reference, { signedZeros });

        EXPECT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled())
            << "the mode is restored on return";

        for (size_t i = 0; i < out[0].size(); ++i)
        {
            EXPECT_NE (std::fpclassify (out[0][i]), FP_SUBNORMAL) << i;
            EXPECT_EQ (bitsOf (out[0][i]), bitsOf (expected[0][i])) << i;
        }

        for (const float level : { processor.curveInputLevel.load(),
                                   processor.originalLevel.load(),
                                   processor.compressedLevel.load() })
            EXPECT_NE (std::fpclassify (level), FP_SUBNORMAL);

        EXPECT_EQ (processor.curveInputLevel.load(), reference.curveInputLevel.load());
        EXPECT_EQ (processor.originalLevel.load(), reference.originalLevel.load());
        EXPECT_EQ (processor.compressedLevel.load(), reference.compressedLevel.load());
    }

    // Normal samples whose results would be denormal: with the level held at 0.5 and no
    // curve, 2e-38 becomes 4e-38, and -12 dB of gain would make that about 1e-38.
    ProcessorHarness::apply (processor, { -6.0f, -12.0f, 0.0f, -12.0f, 0 });
    processor.curveInputLevel = 0.5f;
    processor.previousSample = 0.0f;
    processor.cycleLength = 0;

    const auto out = ProcessorHarness::process (processor, { { 2e-38f, -2e-38f } });
    EXPECT_EQ (out[0][0], 0.0f);
    EXPECT_EQ (out[0][1], 0.0f);
    EXPECT_EQ (std::fpclassify (4e-38f * std::pow (10.0f, -0.6f)), FP_SUBNORMAL)
        << "what it would be unflushed";
}
