// The description code of the AAX deliverable, built into this test program and given a
// processor factory that records when the temporary processor is made and deleted. The
// library itself hides its processor, so this is where its lifetime can be seen.

#include "RecordingHost.h"

#include "aax/EffectDescription.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace RecordingHost;

namespace
{
// Where the observed processor writes its events, and the alternate names it answers.
std::vector<std::string>* processorLog = nullptr;
juce::StringArray alternateNames;
int processorsMade = 0;

class ObservedProcessor : public CompressorAudioProcessor
{
public:
    ObservedProcessor()
    {
        ++processorsMade;

        if (processorLog != nullptr)
            processorLog->push_back ("processor made");
    }

    ~ObservedProcessor() override
    {
        if (processorLog != nullptr)
            processorLog->push_back ("processor deleted");
    }

    juce::StringArray getAlternateDisplayNames() const override
    {
        return alternateNames.isEmpty() ? CompressorAudioProcessor::getAlternateDisplayNames()
                                        : alternateNames;
    }
};

std::unique_ptr<juce::AudioProcessor> makeObservedProcessor()
{
    return std::make_unique<ObservedProcessor>();
}

class AAXDescription : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processorLog = &collection.log;
        alternateNames.clear();
        processorsMade = 0;
    }

    void TearDown() override
    {
        processorLog = nullptr;
        alternateNames.clear();
    }

    Collection collection;
};

std::ptrdiff_t positionOf (const std::vector<std::string>& log, const std::string& entry)
{
    return std::find (log.begin(), log.end(), entry) - log.begin();
}
} // namespace

TEST_F (AAXDescription, NeverMakesTheTemporaryProcessorWithoutAnEffectDescriptor)
{
    collection.suppliesEffectDescriptor = false;

    EXPECT_EQ (VelmoraAAX::describePlugIn (collection, makeObservedProcessor), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ (processorsMade, 0);
    EXPECT_EQ (collection.log, (std::vector<std::string> { "DescriptionHost", "NewDescriptor" }));
}

TEST_F (AAXDescription, TheTemporaryProcessorLivesOnlyWhileTheEffectIsFilled)
{
    ASSERT_EQ (VelmoraAAX::describePlugIn (collection, makeObservedProcessor), AAX_SUCCESS);
    EXPECT_EQ (processorsMade, 1);

    const auto& log = collection.log;
    const auto made = positionOf (log, "processor made");
    const auto deleted = positionOf (log, "processor deleted");
    const auto addEffect =
        std::find_if (log.begin(), log.end(), [] (auto& e) { return e.rfind ("AddEffect", 0) == 0; })
        - log.begin();

    // Made after the effect descriptor is handed out, deleted after the last component and
    // before the effect goes to the collection.
    EXPECT_EQ (made, positionOf (log, "NewDescriptor") + 1);
    EXPECT_EQ (std::count (log.begin(), log.end(), "processor deleted"), 1);
    EXPECT_EQ (deleted + 1, addEffect);
    EXPECT_EQ (log[(size_t) deleted - 1], "effect.AddComponent");
}

TEST_F (AAXDescription, TheModulesFactoryMakesTheProcessorAsAnAAXPlugIn)
{
    const auto processor = VelmoraAAX::createTemporaryProcessor();

    ASSERT_NE (dynamic_cast<CompressorAudioProcessor*> (processor.get()), nullptr);
    EXPECT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_AAX);

    // The marking holds for this creation only.
    CompressorAudioProcessor later;
    EXPECT_EQ (later.wrapperType, juce::AudioProcessor::wrapperType_Undefined);
}

TEST_F (AAXDescription, NamesThePlugInFirstAndDropsExactDuplicates)
{
    struct NameCase
    {
        juce::StringArray alternates;
        std::vector<std::string> expected;
    };

    const NameCase cases[] {
        { {}, { "Velmora Compressor" } },
        { { "Velmora", "Velmora Compressor", "VC" }, { "Velmora Compressor", "Velmora", "VC" } },
        { { "VC", "velmora compressor", "VC" }, { "Velmora Compressor", "VC", "velmora compressor" } },
    };

    for (const auto& nameCase : cases)
    {
        SCOPED_TRACE (nameCase.alternates.joinIntoString (", ").toStdString());

        Collection names;
        alternateNames = nameCase.alternates;
        processorLog = &names.log;

        ASSERT_EQ (VelmoraAAX::describePlugIn (names, makeObservedProcessor), AAX_SUCCESS);
        EXPECT_EQ (names.effect->names, nameCase.expected);
    }
}
