// The fuzz targets' inputs replayed through the very checks the targets apply, in every
// test run: the seed inputs they start from (fuzz/corpus/<target>) and every input that once
// made a target fail (fuzz/regressions/<target>), which stays there as a regression case.

#include "ProcessInputCheck.h"
#include "StateInputCheck.h"
#include "common/AllocationCounter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
    const juce::File fuzzDir (VELMORA_FUZZ_DIR);

    // The target's seed and regression inputs, in name order.
    std::vector<juce::File> inputsOf (const char* target)
    {
        std::vector<juce::File> inputs;

        for (const char* kind : { "corpus", "regressions" })
            for (const auto& entry :
                 juce::RangedDirectoryIterator (fuzzDir.getChildFile (kind).getChildFile (target), false, "*"))
                if (! entry.isDirectory() && ! entry.isHidden())
                    inputs.push_back (entry.getFile());

        std::sort (inputs.begin(), inputs.end());
        return inputs;
    }

    std::vector<std::uint8_t> bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
        return { bytes, bytes + block.getSize() };
    }

    std::uint64_t allocationsOnThisThread()
    {
        return AllocationCounter::allocationsOnThisThread();
    }

    std::string nameOf (const juce::File& file)
    {
        return file.getRelativePathFrom (fuzzDir).toStdString();
    }
} // namespace

TEST (FuzzInputs, EveryStateInputPassesTheStateChecks)
{
    const auto inputs = inputsOf ("state");
    ASSERT_FALSE (inputs.empty()) << "no inputs under " << fuzzDir.getFullPathName();

    for (const auto& file : inputs)
    {
        SCOPED_TRACE (nameOf (file));
        const auto bytes = bytesOf (file);
        EXPECT_EQ (FuzzInputs::checkStateInput (bytes.data(), bytes.size()), "");
    }
}

TEST (FuzzInputs, EveryProcessInputPassesTheProcessChecks)
{
    const auto inputs = inputsOf ("process");
    ASSERT_FALSE (inputs.empty()) << "no inputs under " << fuzzDir.getFullPathName();

    for (const auto& file : inputs)
    {
        SCOPED_TRACE (nameOf (file));
        const auto bytes = bytesOf (file);
        EXPECT_EQ (FuzzInputs::checkProcessInput (bytes.data(), bytes.size(), allocationsOnThisThread), "");
    }
}
