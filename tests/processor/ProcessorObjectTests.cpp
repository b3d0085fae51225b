// The processor object: its fields as constructed, its fixed answers to the host, its
// buses and the bus-layout rule, and editor creation.

#include "ProcessorTestSupport.h"

#include "editor/PluginEditor.h"
#include "editor/UpdateCheck.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace ProcessorTestSupport;

TEST (ProcessorObject, StartsWithItsOwnWorkingValuesNotTheParameterDefaults)
{
    CompressorAudioProcessor processor;

    // Ceiling 0 dB, threshold -3 dB and curve 1 (Linear) hold until the first copy,
    // although the parameters say -18, -12 and Quadratic.
    EXPECT_EQ (workingSettings (processor), (WorkingSettings { 0.0f, -3.0f, 0.0f, 0.0f, 1, 1 }));
    EXPECT_NEAR (rawValue (processor, 0), -18.0f, 1e-4f);
    EXPECT_NEAR (rawValue (processor, 1), -12.0f, 1e-4f);
    EXPECT_EQ (rawValue (processor, 4), 1.0f);

    EXPECT_EQ (processor.curveInputLevel.load(), 1e-20f);
    EXPECT_EQ (processor.originalLevel.load(), 1e-20f);
    EXPECT_EQ (processor.compressedLevel.load(), 1e-20f);
    EXPECT_FALSE (processor.newDataFlag.load());
    EXPECT_TRUE (processor.noScrollFlag.load());

    // The table stays empty until the first block, but its storage is already there so
    // that the audio thread never allocates.
    EXPECT_TRUE (processor.curveTable.empty());
    EXPECT_GE (processor.curveTable.capacity(), 10000u);

    EXPECT_EQ (processor.editorWidth, 800);
    EXPECT_EQ (processor.editorHeight, 520);
    EXPECT_EQ (processor.previousSample, 0.0f);
    EXPECT_EQ (processor.cyclePeak, 0.0f);
    EXPECT_EQ (processor.cycleLength, 0);

    EXPECT_TRUE (processor.isTimerRunning());
    EXPECT_EQ (processor.getTimerInterval(), 1000);
}

TEST (ProcessorObject, NameAndTitle)
{
    CompressorAudioProcessor processor;
    EXPECT_EQ (processor.getName(), juce::String ("Velmora Compressor"));
    EXPECT_EQ (processor.titleText, "V e l m o r a   C o m p r e s s o r");

    // The title is the name with one blank between every two adjacent characters.
    const juce::String name (processor.getName());
    std::string spaced;

    for (int i = 0; i < name.length(); ++i)
    {
        if (i > 0)
            spaced += ' ';

        spaced += static_cast<char> (name[i]);
    }

    EXPECT_EQ (processor.titleText, spaced);
}

TEST (ProcessorObject, FixedAnswers)
{
    CompressorAudioProcessor processor;

    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST (ProcessorObject, OneProgramNamedDefaultThatNothingChanges)
{
    CompressorAudioProcessor processor;

    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    processor.changeProgramName (2, "Other");

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // Hosts show the single program, and the VST3 format wants it named.
    EXPECT_EQ (processor.getProgramName (0), juce::String ("Default"));

    for (const int index : { -1, 1, 2, 1000 })
    {
        SCOPED_TRACE (index);
        EXPECT_TRUE (processor.getProgramName (index).isEmpty());
    }

    // None of the program calls touched the parameters.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (rawValue (processor, i),
                   parameter (processor, i).convertFrom0to1 (parameter (processor, i).getDefaultValue()));
}

TEST (ProcessorObject, DeclaresOneStereoInputAndOneStereoOutput)
{
    CompressorAudioProcessor processor;

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);

    struct Expected
    {
        bool isInput;
        const char* name;
    };

    for (const auto& e : { Expected { true, "Input" }, Expected { false, "Output" } })
    {
        SCOPED_TRACE (e.name);
        const auto* bus = processor.getBus (e.isInput, 0);
        ASSERT_NE (bus, nullptr);
        EXPECT_EQ (bus->getName(), juce::String (e.name));
        EXPECT_EQ (bus->getDefaultLayout(), juce::AudioChannelSet::stereo());
        EXPECT_EQ (bus->getCurrentLayout(), juce::AudioChannelSet::stereo());
        EXPECT_TRUE (bus->isEnabled());
        EXPECT_TRUE (bus->isEnabledByDefault());
    }

    // The host can add or remove no buses.
    EXPECT_FALSE (processor.canAddBus (true));
    EXPECT_FALSE (processor.canAddBus (false));
    EXPECT_FALSE (processor.canRemoveBus (true));
    EXPECT_FALSE (processor.canRemoveBus (false));
}

//==============================================================================
// The bus-layout rule: only the main bus of each direction counts; the output must be
// mono or stereo and the input the same set.
namespace
{
const auto none = juce::AudioChannelSet::disabled();
const auto mono = juce::AudioChannelSet::mono();
const auto stereo = juce::AudioChannelSet::stereo();

struct LayoutCase
{
    const char* description;
    juce::Array<juce::AudioChannelSet> inputs;
    juce::Array<juce::AudioChannelSet> outputs;
    bool accepted;
};

std::vector<LayoutCase> layoutCases()
{
    return {
        { "mono to mono", { mono }, { mono }, true },
        { "stereo to stereo", { stereo }, { stereo }, true },
        { "mono to stereo", { mono }, { stereo }, false },
        { "stereo to mono", { stereo }, { mono }, false },
        { "disabled input, mono output", { none }, { mono }, false },
        { "disabled input, stereo output", { none }, { stereo }, false },
        { "mono input, disabled output", { mono }, { none }, false },
        { "stereo input, disabled output", { stereo }, { none }, false },
        { "both disabled", { none }, { none }, false },
        { "5.1 to 5.1",
          { juce::AudioChannelSet::create5point1() },
          { juce::AudioChannelSet::create5point1() },
          false },
        { "LCR to LCR",
          { juce::AudioChannelSet::createLCR() },
          { juce::AudioChannelSet::createLCR() },
          false },
        { "quadraphonic to quadraphonic",
          { juce::AudioChannelSet::quadraphonic() },
          { juce::AudioChannelSet::quadraphonic() },
          false },
        { "two discrete to two discrete",
          { juce::AudioChannelSet::discreteChannels (2) },
          { juce::AudioChannelSet::discreteChannels (2) },
          false },
        { "one discrete to one discrete",
          { juce::AudioChannelSet::discreteChannels (1) },
          { juce::AudioChannelSet::discreteChannels (1) },
          false },
        { "no input bus, stereo output", {}, { stereo }, false },
        { "stereo input, no output bus", { stereo }, {}, false },
        { "no buses at all", {}, {}, false },
        // Buses behind the main ones are not looked at.
        { "stereo to stereo with a mono side input", { stereo, mono }, { stereo }, true },
        { "mono to mono with a second stereo output", { mono }, { mono, stereo }, true },
        { "mono to stereo with a stereo side input", { mono, stereo }, { stereo }, false },
    };
}

juce::AudioProcessor::BusesLayout layoutOf (const juce::Array<juce::AudioChannelSet>& inputs,
                                            const juce::Array<juce::AudioChannelSet>& outputs)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses = inputs;
    layout.outputBuses = outputs;
    return layout;
}
} // namespace

TEST (ProcessorObject, BusLayoutRule)
{
    CompressorAudioProcessor processor;

    for (const auto& c : layoutCases())
    {
        SCOPED_TRACE (c.description);
        EXPECT_EQ (processor.isBusesLayoutSupported (layoutOf (c.inputs, c.outputs)), c.accepted);
    }
}

TEST (ProcessorObject, HostCanSwitchBetweenStereoAndMonoButNothingElse)
{
    CompressorAudioProcessor processor;

    ASSERT_TRUE (processor.setBusesLayout (layoutOf ({ mono }, { mono })));
    EXPECT_EQ (processor.getTotalNumInputChannels(), 1);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);

    EXPECT_FALSE (processor.setBusesLayout (layoutOf ({ mono }, { stereo })));
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1); // refused: the layout stays

    ASSERT_TRUE (processor.setBusesLayout (layoutOf ({ stereo }, { stereo })));
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

//==============================================================================
TEST (ProcessorObject, EveryCreateEditorCallReturnsANewEditorOnThisProcessor)
{
    // The editor asks the maker's server for the latest version as it opens: send that
    // question to a closed local port instead, so it fails at once and stays on this machine.
    UpdateCheck::setServerForTesting ("http://127.0.0.1:9");

    {
        CompressorAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditor());
        std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());

        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);
        EXPECT_NE (first.get(), second.get());
        EXPECT_NE (dynamic_cast<CompressorAudioProcessorEditor*> (first.get()), nullptr);
        EXPECT_EQ (&first->processor, static_cast<juce::AudioProcessor*> (&processor));
        EXPECT_EQ (first->getWidth(), 800);
        EXPECT_EQ (first->getHeight(), 520);
    }

    UpdateCheck::setServerForTesting ({});
}
