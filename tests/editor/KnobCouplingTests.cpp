#include "EditorTestSupport.h"

#include <limits>
#include <thread>

using namespace EditorTestSupport;

namespace
{
namespace ids = ParameterIDs;

// An editor opened on stored values, settled, with its timer stopped and a probe that
// counts its whole-window repaint requests.
class KnobCoupling : public EditorFixture
{
protected:
    CompressorAudioProcessorEditor& open (float ceiling, float threshold)
    {
        setParameter (ids::topValue, ceiling);
        setParameter (ids::midValue, threshold);

        auto& e = openSettledEditor();
        e.setVisible (true);
        probe = new RepaintProbe();
        e.setCachedComponentImage (probe); // owned by the editor
        probe->wholeRepaints = 0;          // installing it repaints once
        return e;
    }

    RepaintProbe* probe = nullptr;
};

struct RuleCase
{
    const char* name;
    float startCeiling, startThreshold;
    bool moveCeiling; // else the threshold knob is moved
    double newValue;
    float endCeiling, endThreshold;
};

const RuleCase ruleCases[] {
    { "ceiling down pushes the threshold down", -6.0f, -10.0f, true, -12.0, -12.0f, -15.0f },
    { "threshold up lifts the ceiling", -9.0f, -20.0f, false, -8.0, -5.0f, -8.0f },
    { "ceiling down to exactly 3 dB above: nothing moves", -12.0f, -18.0f, true, -15.0, -15.0f, -18.0f },
    { "threshold up to exactly 3 dB below: nothing moves", -15.0f, -20.0f, false, -18.0, -15.0f, -18.0f },
    { "ceiling to its minimum takes the threshold to its minimum",
      -20.0f,
      -30.0f,
      true,
      -33.0,
      -33.0f,
      -36.0f },
    { "threshold to its maximum takes the ceiling to its maximum", -10.0f, -20.0f, false, -3.0, 0.0f, -3.0f },
    { "ceiling up leaves the threshold", -9.0f, -12.0f, true, -1.0, -1.0f, -12.0f },
    { "threshold down leaves the ceiling", -9.0f, -12.0f, false, -30.0, -9.0f, -30.0f },
    { "ceiling down by half a dB pushes the threshold along", -9.0f, -12.0f, true, -9.5, -9.5f, -12.5f },
};
} // namespace

// The user moves one knob (a drag notifies synchronously): the other knob and both working
// settings move at once; the other knob's parameter follows with its deferred notification.
TEST_F (KnobCoupling, ThreeDbRuleMovesTheOtherKnob)
{
    for (const auto& c : ruleCases)
    {
        SCOPED_TRACE (c.name);
        auto& e = open (c.startCeiling, c.startThreshold);
        ASSERT_EQ (e.ceilingSlider.getValue(), (double) c.startCeiling);
        ASSERT_EQ (e.thresholdSlider.getValue(), (double) c.startThreshold);

        auto& moved = c.moveCeiling ? e.ceilingSlider : e.thresholdSlider;
        moved.setValue (c.newValue, juce::sendNotificationSync);

        EXPECT_EQ (e.ceilingSlider.getValue(), (double) c.endCeiling);
        EXPECT_EQ (e.thresholdSlider.getValue(), (double) c.endThreshold);
        EXPECT_EQ (processor.ceilingDb.load(), c.endCeiling);
        EXPECT_EQ (processor.thresholdDb.load(), c.endThreshold);

        // The other knob's parameter has not heard of it yet.
        if (c.moveCeiling)
        {
            EXPECT_EQ (parameterValue (ids::midValue), c.startThreshold);
        }
        else
        {
            EXPECT_EQ (parameterValue (ids::topValue), c.startCeiling);
        }

        deliverPendingMessages();

        // ... and then follows, with nothing further moved by the second run of the rule.
        EXPECT_EQ (parameterValue (ids::topValue), c.endCeiling);
        EXPECT_EQ (parameterValue (ids::midValue), c.endThreshold);
        EXPECT_EQ (e.ceilingSlider.getValue(), (double) c.endCeiling);
        EXPECT_EQ (e.thresholdSlider.getValue(), (double) c.endThreshold);
        EXPECT_EQ (processor.ceilingDb.load(), c.endCeiling);
        EXPECT_EQ (processor.thresholdDb.load(), c.endThreshold);

        closeEditor();
    }
}

// Host automation from a host thread: the threshold knob follows the parameter, the rule
// lifts the ceiling knob, and its attachment carries that to topValue.
TEST_F (KnobCoupling, HostAutomationOfTheThresholdLiftsTheCeilingParameter)
{
    auto& e = open (-18.0f, -12.0f); // opens at ceiling -9
    ASSERT_EQ (parameterValue (ids::topValue), -9.0f);

    std::thread host ([this] { setParameter (ids::midValue, -5.0f); });
    host.join();
    deliverPendingMessages();

    EXPECT_EQ (e.thresholdSlider.getValue(), -5.0);
    EXPECT_EQ (e.ceilingSlider.getValue(), -2.0);
    EXPECT_EQ (parameterValue (ids::topValue), -2.0f);
    EXPECT_EQ (processor.ceilingDb.load(), -2.0f);
    EXPECT_EQ (processor.thresholdDb.load(), -5.0f);
}

TEST_F (KnobCoupling, HostAutomationOfTheCeilingMovesTheKnobAndTheSettings)
{
    auto& e = open (-9.0f, -12.0f);

    std::thread host ([this] { setParameter (ids::topValue, -20.0f); });
    host.join();
    deliverPendingMessages();

    EXPECT_EQ (e.ceilingSlider.getValue(), -20.0);
    EXPECT_EQ (e.thresholdSlider.getValue(), -23.0);
    EXPECT_EQ (parameterValue (ids::midValue), -23.0f);
    EXPECT_EQ (processor.ceilingDb.load(), -20.0f);
    EXPECT_EQ (processor.thresholdDb.load(), -23.0f);
}

// The knobs write all four dB settings, the zoom slider the editor's zoom.
TEST_F (KnobCoupling, SliderChangesWriteTheWorkingSettingsAndZoom)
{
    auto& e = open (-9.0f, -12.0f);

    e.downliftSlider.setValue (3.21, juce::sendNotificationSync);
    e.gainSlider.setValue (-7.5, juce::sendNotificationSync);
    e.zoomSlider.setValue (4.5, juce::sendNotificationSync);

    EXPECT_EQ (processor.downliftDb.load(), 3.21f);
    EXPECT_EQ (processor.gainDb.load(), -7.5f);
    EXPECT_EQ (e.zoom.load(), 4.5f);
    EXPECT_EQ (processor.ceilingDb.load(), -9.0f);
    EXPECT_EQ (processor.thresholdDb.load(), -12.0f);
    EXPECT_EQ (parameterValue (ids::lowValue), 3.21f);
    EXPECT_EQ (parameterValue (ids::gain), -7.5f);
}

TEST_F (KnobCoupling, ATickWithNewDataRepaintsWithScrollingAndClearsTheFlag)
{
    auto& e = open (-9.0f, -12.0f);
    e.idleTicks = 5;
    processor.noScrollFlag = true;
    processor.newDataFlag = true;

    e.timerCallback();

    EXPECT_EQ (probe->wholeRepaints, 1);
    EXPECT_FALSE (processor.noScrollFlag.load());
    EXPECT_FALSE (processor.newDataFlag.load());
    EXPECT_EQ (e.idleTicks, 0);
}

TEST_F (KnobCoupling, ATickWithoutDataOnlyCounts)
{
    auto& e = open (-9.0f, -12.0f);
    processor.noScrollFlag = true;

    for (int tick = 1; tick <= 3; ++tick)
    {
        e.timerCallback();
        EXPECT_EQ (e.idleTicks, tick);
    }

    EXPECT_EQ (probe->wholeRepaints, 0);
    EXPECT_TRUE (processor.noScrollFlag.load()) << "left as the last block or knob change set it";
    EXPECT_FALSE (processor.newDataFlag.load());

    // The count stops at its largest value instead of wrapping round.
    e.idleTicks = std::numeric_limits<int>::max();
    e.timerCallback();
    EXPECT_EQ (e.idleTicks, std::numeric_limits<int>::max());
}

// While audio keeps arriving (idleTicks at most 1) slider changes leave painting to the
// next tick; from the second tick without audio on every change of any of the five sliders
// draws at once, without scrolling.
TEST_F (KnobCoupling, SliderChangesRepaintOnlyWhenIdleForMoreThanOneTick)
{
    struct Move
    {
        juce::Slider CompressorAudioProcessorEditor::*slider;
        double value;
    };

    const Move moves[] {
        { &CompressorAudioProcessorEditor::ceilingSlider, -10.0 },
        { &CompressorAudioProcessorEditor::thresholdSlider, -14.0 },
        { &CompressorAudioProcessorEditor::downliftSlider, 1.0 },
        { &CompressorAudioProcessorEditor::gainSlider, 2.0 },
        { &CompressorAudioProcessorEditor::zoomSlider, 3.0 },
    };

    auto& e = open (-9.0f, -12.0f);

    // Audio running: a block arrived before the last tick.
    processor.newDataFlag = true;
    e.timerCallback();
    processor.noScrollFlag = false;
    probe->wholeRepaints = 0;

    for (const auto& m : moves)
        (e.*(m.slider)).setValue (m.value, juce::sendNotificationSync);

    EXPECT_EQ (probe->wholeRepaints, 0);
    EXPECT_FALSE (processor.noScrollFlag.load());
    EXPECT_EQ (e.zoom.load(), 3.0f);

    // One tick without audio: still nothing.
    e.timerCallback();
    e.ceilingSlider.setValue (-8.0, juce::sendNotificationSync);
    EXPECT_EQ (probe->wholeRepaints, 0);
    EXPECT_FALSE (processor.noScrollFlag.load());

    // The second tick without audio: every change repaints once, whichever slider moved.
    e.timerCallback();

    for (const auto& m : moves)
    {
        SCOPED_TRACE (m.value);
        processor.noScrollFlag = false;
        probe->wholeRepaints = 0;

        (e.*(m.slider)).setValue (m.value + 0.5, juce::sendNotificationSync);

        EXPECT_EQ (probe->wholeRepaints, 1);
        EXPECT_TRUE (processor.noScrollFlag.load());
    }
}
