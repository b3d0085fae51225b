// The six parameters as hosts see them, and the three routes by which their values reach
// the working settings: the copy at prepareToPlay, the one-time timer copy, and every host
// change at once through the processor's own listener.

#include "ProcessorTestSupport.h"
#include "algorithm/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

using namespace ProcessorTestSupport;
using ProcessorHarness::bitsOf;

namespace
{
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue; // choices: index range and default index
    std::vector<const char*> choices;     // empty for the float parameters
    const char* defaultText;              // the framework's text of the default value
};

const std::vector<ExpectedParameter>& expectedParameters()
{
    static const std::vector<ExpectedParameter> table {
        { "topValue", "Ceiling", -33.0f, 0.0f, -18.0f, {}, "-18.00" },
        { "midValue", "Threshold", -36.0f, -3.0f, -12.0f, {}, "-12.00" },
        { "lowValue", "Downlift", 0.0f, 6.0f, 0.0f, {}, "0.00" },
        { "gain", "Gain", -12.0f, 12.0f, 0.0f, {}, "0.00" },
        { "curveMode", "CurveMode", 0.0f, 2.0f, 1.0f, { "Linear", "Quadratic", "Bezier" }, "Quadratic" },
        { "backColor",
          "BackColor",
          0.0f,
          5.0f,
          0.0f,
          { "Vibrato", "Crescendo", "Rhapsody", "Staccato", "Tremolo", "Arpeggio" },
          "Vibrato" },
    };
    return table;
}
} // namespace

TEST (Parameters, TableInHostOrder)
{
    CompressorAudioProcessor processor;
    const auto& hostParameters = processor.getParameters();
    const auto& table = expectedParameters();

    // Six, and no bypass of our own: the format layers add theirs.
    ASSERT_EQ (hostParameters.size(), 6);
    ASSERT_EQ (table.size(), ParameterIDs::inHostOrder.size());
    EXPECT_EQ (processor.valueTreeState.state.getType().toString(), juce::String ("PARAMETERS"));

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& e = table[i];
        SCOPED_TRACE (e.id);

        EXPECT_STREQ (ParameterIDs::inHostOrder[i], e.id);

        auto* p = dynamic_cast<juce::RangedAudioParameter*> (hostParameters[(int) i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p, processor.valueTreeState.getParameter (e.id));
        EXPECT_EQ (p->getParameterIndex(), (int) i);
        EXPECT_EQ (p->getParameterID(), juce::String (e.id));
        EXPECT_EQ (p->getName (100), juce::String (e.name));
        EXPECT_EQ (p->getVersionHint(), 0);

        // The framework's default attributes.
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_FALSE (p->isOrientationInverted());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (p->getLabel().isEmpty());
        EXPECT_EQ (p->getText (p->getDefaultValue(), 100), juce::String (e.defaultText));

        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue, 1e-4f);
        EXPECT_NEAR (rawValue (processor, i), e.defaultValue, 1e-4f);

        if (e.choices.empty())
        {
            auto* f = dynamic_cast<juce::AudioParameterFloat*> (p);
            ASSERT_NE (f, nullptr);
            EXPECT_EQ (f->range.start, e.minimum);
            EXPECT_EQ (f->range.end, e.maximum);
            EXPECT_EQ (f->range.interval, 0.01f);
            EXPECT_EQ (f->range.skew, 1.0f);
            EXPECT_FALSE (f->range.symmetricSkew);

            // Whatever normalised value a host sends, the parameter lands on a 0.01 dB step.
            p->setValueNotifyingHost (0.3141593f);
            const float steps = (rawValue (processor, i) - e.minimum) / 0.01f;
            EXPECT_NEAR (steps, std::round (steps), 1e-2f) << rawValue (processor, i);
        }
        else
        {
            auto* c = dynamic_cast<juce::AudioParameterChoice*> (p);
            ASSERT_NE (c, nullptr);
            ASSERT_EQ (c->choices.size(), (int) e.choices.size());

            for (size_t k = 0; k < e.choices.size(); ++k)
                EXPECT_EQ (c->choices[(int) k], juce::String (e.choices[k])) << k;

            EXPECT_EQ (c->getIndex(), (int) e.defaultValue);
        }
    }
}

//==============================================================================
namespace
{
struct ValueSet
{
    const char* description;
    ParameterValues values;
    int curveModeId, backColorId;
};

const std::vector<ValueSet>& valueSets()
{
    static const std::vector<ValueSet> sets {
        { "defaults", { -18.0f, -12.0f, 0.0f, 0.0f, 1.0f, 0.0f }, 2, 1 },
        { "all minimums", { -33.0f, -36.0f, 0.0f, -12.0f, 0.0f, 0.0f }, 1, 1 },
        { "all maximums", { 0.0f, -3.0f, 6.0f, 12.0f, 2.0f, 5.0f }, 3, 6 },
        // No 3 dB coupling in the processor: a ceiling below the threshold is copied as it is.
        { "ceiling far below threshold", { -33.0f, -3.0f, 3.0f, -6.0f, 2.0f, 3.0f }, 3, 4 },
        { "in between", { -17.25f, -20.5f, 1.23f, -7.77f, 0.0f, 4.0f }, 1, 5 },
    };
    return sets;
}

void expectCopied (CompressorAudioProcessor& processor, const ValueSet& set)
{
    const auto raw = rawValues (processor);

    for (size_t i = 0; i < raw.size(); ++i)
        EXPECT_NEAR (raw[i], set.values[i], 1e-4f) << ParameterIDs::inHostOrder[i];

    // dB values bit for bit as the parameters hold them.
    EXPECT_EQ (workingSettings (processor), expectedWorkingSettings (raw));
    EXPECT_EQ (processor.curveModeId.load(), set.curveModeId);
    EXPECT_EQ (processor.backColorId.load(), set.backColorId);
}
} // namespace

TEST (Parameters, PrepareToPlayCopiesEveryParameterEveryTime)
{
    for (const auto& set : valueSets())
    {
        SCOPED_TRACE (set.description);
        CompressorAudioProcessor processor;
        setParameters (processor, set.values);

        writeSentinels (processor);
        processor.prepareToPlay (44100.0, 512);
        expectCopied (processor, set);

        // The rate and block size do not matter, and every call copies again.
        writeSentinels (processor);
        processor.prepareToPlay (0.0, 0);
        expectCopied (processor, set);
    }
}

TEST (Parameters, TimerCopiesOnceAboutOneSecondAfterConstruction)
{
    const auto constructedAt = juce::Time::getMillisecondCounter();
    CompressorAudioProcessor processor;

    // Overwrite the start values (as an editor would), so that the copy shows itself.
    writeSentinels (processor);

    // A processor destroyed before its tick never ticks: its timer goes with it.
    std::make_unique<CompressorAudioProcessor>().reset();

    runMessageLoopFor (200);

    // The tick cannot come before one second has passed.
    if (juce::Time::getMillisecondCounter() - constructedAt < 1000)
    {
        EXPECT_TRUE (processor.isTimerRunning());
        EXPECT_EQ (workingSettings (processor), sentinelSettings);
    }

    ASSERT_TRUE (runMessageLoopUntilTimerStops (processor));
    EXPECT_GE (juce::Time::getMillisecondCounter() - constructedAt, 1000u);

    expectCopied (processor, valueSets().front());

    // The timer stopped after its one tick: nothing copies any more.
    writeSentinels (processor);
    runMessageLoopFor (50);
    EXPECT_FALSE (processor.isTimerRunning());
    EXPECT_EQ (workingSettings (processor), sentinelSettings);
}

//==============================================================================
// Host automation must reach the audio path without an open editor: each host change
// goes at once into the one matching working setting, exactly as the copy does.
TEST (Parameters, EveryHostChangeReachesItsWorkingSettingAtOnce)
{
    struct Change
    {
        size_t index;
        float value;
    };

    const std::vector<Change> changes {
        { 0, -33.0f }, { 0, 0.0f }, { 0, -21.37f }, { 1, -36.0f }, { 1, -3.0f },  { 1, -4.56f }, { 2, 0.0f },
        { 2, 6.0f },   { 2, 2.5f }, { 3, -12.0f },  { 3, 12.0f },  { 3, -0.01f }, { 4, 0.0f },   { 4, 1.0f },
        { 4, 2.0f },   { 5, 0.0f }, { 5, 1.0f },    { 5, 2.0f },   { 5, 3.0f },   { 5, 4.0f },   { 5, 5.0f },
    };

    CompressorAudioProcessor processor;

    for (const auto& change : changes)
    {
        SCOPED_TRACE (std::string (ParameterIDs::inHostOrder[change.index]) + " = "
                      + std::to_string (change.value));

        // Start every change from a value that differs, so that it is a real change.
        setParameter (processor,
                      change.index,
                      change.value == ranges[change.index].minimum ? ranges[change.index].maximum
                                                                   : ranges[change.index].minimum);
        writeSentinels (processor);

        setParameter (processor, change.index, change.value);

        const auto raw = rawValue (processor, change.index);
        EXPECT_NEAR (raw, change.value, 1e-4f);

        auto expected = sentinelSettings;
        const auto copied = expectedWorkingSettings (rawValues (processor));

        switch (change.index)
        {
            case 0:
                expected.ceilingDb = copied.ceilingDb;
                break;
            case 1:
                expected.thresholdDb = copied.thresholdDb;
                break;
            case 2:
                expected.downliftDb = copied.downliftDb;
                break;
            case 3:
                expected.gainDb = copied.gainDb;
                break;
            case 4:
                expected.curveModeId = (int) change.value + 1;
                break;
            case 5:
                expected.backColorId = (int) change.value + 1;
                break;
            default:
                break;
        }

        // Only the matching field moved, and to exactly the value the copy would store.
        EXPECT_EQ (workingSettings (processor), expected);
    }
}

TEST (Parameters, HostChangesAfterTheTimerTickStillReachTheWorkingSettings)
{
    CompressorAudioProcessor processor;

    // The one tick, delivered now instead of after a second, then a prepare.
    processor.timerCallback();
    ASSERT_FALSE (processor.isTimerRunning());
    processor.prepareToPlay (48000.0, 256);

    const ParameterValues values { -30.0f, -4.0f, 5.5f, 11.0f, 0.0f, 5.0f };
    setParameters (processor, values);

    EXPECT_EQ (workingSettings (processor), expectedWorkingSettings (rawValues (processor)));
    EXPECT_EQ (processor.curveModeId.load(), 1);
    EXPECT_EQ (processor.backColorId.load(), 6);
}

//==============================================================================
// A value that is not a number, from any path, leaves the parameter, and with it the working
// settings, as it was; an infinity still lands on the range's end it points to.
TEST (Parameters, NotANumberIsIgnoredAndInfinitiesLandOnTheEnds)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    // Values that are not the defaults.
    const ParameterValues values { -24.5f, -7.25f, 3.5f, -6.0f, 2.0f, 4.0f };

    for (size_t index = 0; index < 6; ++index)
    {
        SCOPED_TRACE (ParameterIDs::inHostOrder[index]);
        CompressorAudioProcessor processor;
        setParameters (processor, values);
        const auto earlier = rawValues (processor);
        auto& p = parameter (processor, index);
        const auto earlierProportion = p.getValue();
        const auto settings = workingSettings (processor);

        for (const auto value : { nan, -nan })
        {
            p.setValueNotifyingHost (value);
            EXPECT_EQ (rawValues (processor), earlier);
            EXPECT_EQ (workingSettings (processor), settings);

            // Both conversions give the current value, as what a host or an attachment reads.
            EXPECT_EQ (p.convertFrom0to1 (value), earlier[index]);
            EXPECT_EQ (p.convertTo0to1 (value), earlierProportion);
        }

        // "nan" typed as a float's value; a choice reads its text as a choice's name.
        if (index < 4)
        {
            for (const char* text : { "nan", "NaN", "-nan" })
                EXPECT_EQ (p.getValueForText (text), earlierProportion) << text;

            EXPECT_EQ (p.getValueForText ("inf"), 1.0f);
            EXPECT_EQ (p.getValueForText ("-inf"), 0.0f);
        }

        p.setValueNotifyingHost (infinity);
        EXPECT_EQ (rawValue (processor, index), ranges[index].maximum);
        p.setValueNotifyingHost (-infinity);
        EXPECT_EQ (rawValue (processor, index), ranges[index].minimum);
        expectAllFiniteAndInRange (processor);
    }
}

namespace
{
// The parameter of this index as the framework makes it, with no guard of ours.
std::unique_ptr<juce::RangedAudioParameter> frameworkParameter (size_t index)
{
    const auto& e = expectedParameters()[index];
    const juce::ParameterID id { e.id, 0 };

    if (e.choices.empty())
        return std::make_unique<juce::AudioParameterFloat> (id, e.name, e.minimum, e.maximum, e.defaultValue);

    juce::StringArray choices;

    for (const auto* choice : e.choices)
        choices.add (choice);

    return std::make_unique<juce::AudioParameterChoice> (id, e.name, choices, (int) e.defaultValue);
}

} // namespace

// Every number, in range or not, converts exactly as the framework's own parameter converts it:
// what hosts and projects see of a value is unchanged by the guard.
TEST (Parameters, NumbersConvertBitForBitAsTheFrameworksOwnParameters)
{
    CompressorAudioProcessor processor;

    for (size_t index = 0; index < 6; ++index)
    {
        SCOPED_TRACE (ParameterIDs::inHostOrder[index]);
        auto& ours = parameter (processor, index);
        const auto theirs = frameworkParameter (index);

        EXPECT_EQ (bitsOf (ours.getDefaultValue()), bitsOf (theirs->getDefaultValue()));
        EXPECT_EQ (ours.getNumSteps(), theirs->getNumSteps());

        // Normalised values: a fine grid across the range, its edges and beyond them.
        std::vector<float> proportions { -1.0f,
                                         -0.0f,
                                         1e-7f,
                                         0.99999994f,
                                         1.0000001f,
                                         2.0f,
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity() };

        for (int k = 0; k <= 4000; ++k)
            proportions.push_back ((float) k / 4000.0f);

        for (const auto proportion : proportions)
        {
            SCOPED_TRACE (proportion);
            ours.setValueNotifyingHost (proportion);
            static_cast<juce::AudioProcessorParameter&> (*theirs).setValueNotifyingHost (proportion);

            ASSERT_EQ (bitsOf (ours.getValue()), bitsOf (theirs->getValue()));
            ASSERT_EQ (bitsOf (ours.convertFrom0to1 (proportion)),
                       bitsOf (theirs->convertFrom0to1 (proportion)));
            ASSERT_EQ (ours.getText (proportion, 100), theirs->getText (proportion, 100));

            const auto text = theirs->getText (proportion, 100);
            ASSERT_EQ (bitsOf (ours.getValueForText (text)), bitsOf (theirs->getValueForText (text))) << text;
        }

        // Values in the parameter's own unit, on and between its steps and outside its range.
        const auto& r = ranges[index];

        for (float value = r.minimum - 1.0f; value <= r.maximum + 1.0f; value += 0.0037f)
        {
            SCOPED_TRACE (value);
            ASSERT_EQ (bitsOf (ours.convertTo0to1 (value)), bitsOf (theirs->convertTo0to1 (value)));
        }
    }
}
