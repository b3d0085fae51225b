#include "EditorTestSupport.h"
#include "common/VersionLine.h"
#include "processor/ProcessorTestSupport.h"

#include <array>
#include <limits>
#include <thread>

using namespace EditorTestSupport;
using ProcessorTestSupport::rawValues;
using ProcessorTestSupport::workingSettings;

namespace
{
namespace ids = ParameterIDs;

using EditorConstruction = EditorFixture;

juce::Colour paletteEntry (const CompressorAudioProcessorEditor& editor, int index)
{
    return editor.otherLookAndFeel.themeColours[index];
}
} // namespace

// With the default parameters (ceiling -18, threshold -12) the attachments load the ceiling
// first, which pushes the threshold to -21; loading the threshold then lifts the ceiling to
// -9, and topValue follows only when that knob's deferred notification arrives.
TEST_F (EditorConstruction, DefaultParametersOpenWithTheCeilingLiftedToMinus9)
{
    auto& e = openEditor();

    EXPECT_EQ (e.ceilingSlider.getValue(), -9.0);
    EXPECT_EQ (processor.ceilingDb.load(), -9.0f);
    EXPECT_EQ (e.thresholdSlider.getValue(), -12.0);
    EXPECT_EQ (processor.thresholdDb.load(), -12.0f);
    EXPECT_EQ (processor.downliftDb.load(), 0.0f);
    EXPECT_EQ (processor.gainDb.load(), 0.0f);
    EXPECT_EQ (processor.curveModeId.load(), 2);
    EXPECT_EQ (processor.backColorId.load(), 1);
    EXPECT_EQ (e.otherLookAndFeel.themeColour, paletteEntry (e, 1));

    EXPECT_EQ (parameterValue (ids::topValue), -18.0f) << "changed before the deferred notification";

    deliverPendingMessages();

    EXPECT_EQ (parameterValue (ids::topValue), -9.0f);
    EXPECT_EQ (parameterValue (ids::midValue), -12.0f);
    EXPECT_EQ (processor.ceilingDb.load(), -9.0f);
    EXPECT_EQ (processor.thresholdDb.load(), -12.0f);
}

TEST_F (EditorConstruction, ASecondOpeningChangesNothing)
{
    openSettledEditor();
    closeEditor();
    ASSERT_EQ (parameterValue (ids::topValue), -9.0f);

    ParameterChangeCounter counter (processor);
    auto& e = openEditor();
    deliverPendingMessages();

    EXPECT_EQ (counter.changes, 0);
    EXPECT_EQ (e.ceilingSlider.getValue(), -9.0);
    EXPECT_EQ (e.thresholdSlider.getValue(), -12.0);
    EXPECT_EQ (processor.ceilingDb.load(), -9.0f);
    EXPECT_EQ (processor.thresholdDb.load(), -12.0f);
}

// Stored values that keep the ceiling at least 3 dB above the threshold open unchanged:
// every knob and working setting shows its parameter, and no parameter moves.
TEST_F (EditorConstruction, StoredValuesAtLeast3DbApartOpenUnchanged)
{
    struct Case
    {
        float ceiling, threshold, downlift, gain;
        int curveIndex, themeIndex;
    };

    const Case cases[] {
        { -6.0f, -12.0f, 0.0f, 0.0f, 1, 0 },   { -15.0f, -18.0f, 2.5f, -3.25f, 2, 5 }, // exactly 3 dB
        { -33.0f, -36.0f, 6.0f, 12.0f, 0, 3 },                                         // both minimums
        { 0.0f, -36.0f, 0.01f, -12.0f, 1, 1 }, { -3.5f, -6.5f, 0.0f, 0.0f, 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ceiling) + " / " + juce::String (c.threshold));

        setParameter (ids::topValue, c.ceiling);
        setParameter (ids::midValue, c.threshold);
        setParameter (ids::lowValue, c.downlift);
        setParameter (ids::gain, c.gain);
        setParameter (ids::curveMode, (float) c.curveIndex);
        setParameter (ids::backColor, (float) c.themeIndex);

        ParameterChangeCounter counter (processor);
        auto& e = openEditor();
        deliverPendingMessages();

        EXPECT_EQ (counter.changes, 0);
        EXPECT_EQ (e.ceilingSlider.getValue(), (double) c.ceiling);
        EXPECT_EQ (e.thresholdSlider.getValue(), (double) c.threshold);
        EXPECT_EQ (e.downliftSlider.getValue(), (double) c.downlift);
        EXPECT_EQ (e.gainSlider.getValue(), (double) c.gain);
        EXPECT_EQ (processor.ceilingDb.load(), c.ceiling);
        EXPECT_EQ (processor.thresholdDb.load(), c.threshold);
        EXPECT_EQ (processor.downliftDb.load(), c.downlift);
        EXPECT_EQ (processor.gainDb.load(), c.gain);
        EXPECT_EQ (processor.curveModeId.load(), c.curveIndex + 1);
        EXPECT_EQ (processor.backColorId.load(), c.themeIndex + 1);
        EXPECT_EQ (e.otherLookAndFeel.themeColour, paletteEntry (e, c.themeIndex + 1));

        closeEditor();
    }
}

// Neither knob moves when it is loaded, so no listener call replaces the 0.0 that the
// fresh knobs wrote: the threshold setting stays above the knob until a paint clamps it.
TEST_F (EditorConstruction, CeilingZeroAndThresholdMinus3LeaveTheThresholdSettingAtZero)
{
    setParameter (ids::topValue, 0.0f);
    setParameter (ids::midValue, -3.0f);

    auto& e = openEditor();
    deliverPendingMessages();

    EXPECT_EQ (processor.thresholdDb.load(), 0.0f);
    EXPECT_EQ (processor.ceilingDb.load(), 0.0f);
    EXPECT_EQ (e.thresholdSlider.getValue(), -3.0);
    EXPECT_EQ (parameterValue (ids::midValue), -3.0f);
    EXPECT_EQ (parameterValue (ids::topValue), 0.0f);
}

TEST_F (EditorConstruction, WindowIsFixedAt800By520WithItsChildrenInOrder)
{
    auto& e = openEditor();

    EXPECT_EQ (e.getWidth(), 800);
    EXPECT_EQ (e.getHeight(), 520);
    EXPECT_FALSE (e.isResizable());
    EXPECT_EQ (e.layoutTop, 80);

    // No resize corner among the children; later children lie above earlier ones.
    const juce::Component* expected[] { &e.ceilingSlider, &e.thresholdSlider,    &e.downliftSlider,
                                        &e.gainSlider,    &e.zoomSlider,         &e.backColorBox,
                                        &e.curveModeBox,  &e.showOriginalButton, &e.webLinkButton };
    ASSERT_EQ (e.getNumChildComponents(), 9);

    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ (e.getChildComponent (i), expected[i]) << "child " << i;
        EXPECT_TRUE (expected[i]->isVisible()) << "child " << i;
        EXPECT_EQ (&expected[i]->getLookAndFeel(), &e.otherLookAndFeel) << "child " << i;
    }

    EXPECT_EQ (e.showOriginalButton.getButtonText(), "Show Original");
    EXPECT_EQ (e.webLinkButton.getButtonText(), VELMORA_WEBSITE_DOMAIN);
    EXPECT_EQ (e.versionText, composedVersionLine);
}

TEST_F (EditorConstruction, ControlsAreRangedAndStyled)
{
    struct Case
    {
        juce::Slider CompressorAudioProcessorEditor::*slider;
        juce::Slider::SliderStyle style;
        double minimum, maximum, interval;
        const char* suffix;
    };

    // Once attached every knob has its parameter's 0.01 dB steps, the gain knob included;
    // the zoom slider, bound to nothing, keeps its 0.1 steps from 1 to 12.
    const Case cases[] {
        { &CompressorAudioProcessorEditor::ceilingSlider,
          juce::Slider::RotaryVerticalDrag,
          -33,
          0,
          0.01,
          " dB" },
        { &CompressorAudioProcessorEditor::thresholdSlider,
          juce::Slider::RotaryVerticalDrag,
          -36,
          -3,
          0.01,
          " dB" },
        { &CompressorAudioProcessorEditor::downliftSlider,
          juce::Slider::RotaryVerticalDrag,
          0,
          6,
          0.01,
          " dB" },
        { &CompressorAudioProcessorEditor::gainSlider,
          juce::Slider::RotaryVerticalDrag,
          -12,
          12,
          0.01,
          " dB" },
        { &CompressorAudioProcessorEditor::zoomSlider, juce::Slider::LinearVertical, 1, 12, 0.1, " x" },
    };

    auto& e = openSettledEditor();

    for (const auto& c : cases)
    {
        auto& slider = e.*(c.slider);
        SCOPED_TRACE (c.suffix + juce::String (c.minimum));

        EXPECT_EQ (slider.getSliderStyle(), c.style);
        EXPECT_DOUBLE_EQ (slider.getMinimum(), c.minimum);
        EXPECT_DOUBLE_EQ (slider.getMaximum(), c.maximum);
        EXPECT_NEAR (slider.getInterval(), c.interval, 1e-9);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (slider.getTextValueSuffix(), c.suffix);
    }

    // What the steps mean for values set on the controls.
    e.gainSlider.setValue (1.234, juce::sendNotificationSync);
    EXPECT_NEAR (e.gainSlider.getValue(), 1.23, 1e-6);
    EXPECT_NEAR (processor.gainDb.load(), 1.23f, 1e-6f);

    e.zoomSlider.setValue (2.34, juce::sendNotificationSync);
    EXPECT_NEAR (e.zoomSlider.getValue(), 2.3, 1e-9);
    EXPECT_NEAR (e.zoom.load(), 2.3f, 1e-6f);

    e.zoomSlider.setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (e.zoom.load(), 1.0f);

    // Menu items carry the item numbers.
    EXPECT_EQ (e.backColorBox.getNumItems(), 6);
    EXPECT_EQ (e.backColorBox.getItemText (1), "Crescendo Background");
    EXPECT_EQ (e.backColorBox.getItemId (5), 6);
    EXPECT_EQ (e.backColorBox.getItemText (5), "Arpeggio Background");
    EXPECT_EQ (e.curveModeBox.getNumItems(), 3);
    EXPECT_EQ (e.curveModeBox.getItemText (2), "Bezier");
    EXPECT_EQ (e.curveModeBox.getItemId (2), 3);
    EXPECT_EQ (e.backColorBox.getJustificationType(), juce::Justification (juce::Justification::centred));
}

TEST_F (EditorConstruction, TwoClicksOnShowOriginalLeaveItOff)
{
    auto& e = openSettledEditor();
    ASSERT_FALSE (e.showOriginal);

    e.showOriginalButton.triggerClick();
    deliverPendingMessages();
    EXPECT_TRUE (e.showOriginal);
    EXPECT_TRUE (e.showOriginalButton.getToggleState());

    e.showOriginalButton.triggerClick();
    deliverPendingMessages();
    EXPECT_FALSE (e.showOriginal);
    EXPECT_FALSE (e.showOriginalButton.getToggleState());
}

// A pick in either menu sets its item number at once (and the theme colour), and carries
// it to the parameter; no repaint is asked for.
TEST_F (EditorConstruction, MenuPicksSetTheItemNumbersAndTheThemeColour)
{
    auto& e = openSettledEditor();
    e.setVisible (true);
    auto* probe = new RepaintProbe();
    e.setCachedComponentImage (probe);
    probe->wholeRepaints = 0; // installing it repaints once

    for (int id = 1; id <= 6; ++id)
    {
        SCOPED_TRACE (id);
        e.backColorBox.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (processor.backColorId.load(), id);
        EXPECT_EQ (e.otherLookAndFeel.themeColour, paletteEntry (e, id));
        EXPECT_EQ (parameterValue (ids::backColor), (float) (id - 1));
    }

    e.curveModeBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (processor.curveModeId.load(), 3);
    EXPECT_EQ (parameterValue (ids::curveMode), 2.0f);

    e.curveModeBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (processor.curveModeId.load(), 1);

    EXPECT_EQ (probe->wholeRepaints, 0);
}

// Automation arrives on a host thread; the attachments bring it to the menus on the
// message thread, and the menu callbacks update the item numbers and the theme colour.
TEST_F (EditorConstruction, HostAutomationOfTheChoicesReachesTheMenus)
{
    auto& e = openSettledEditor();

    std::thread host (
        [this]
        {
            setParameter (ids::curveMode, 0.0f);
            setParameter (ids::backColor, 4.0f);
        });
    host.join();
    deliverPendingMessages();

    EXPECT_EQ (e.curveModeBox.getSelectedId(), 1);
    EXPECT_EQ (processor.curveModeId.load(), 1);
    EXPECT_EQ (e.backColorBox.getSelectedId(), 5);
    EXPECT_EQ (processor.backColorId.load(), 5);
    EXPECT_EQ (e.otherLookAndFeel.themeColour, juce::Colour (0xffff1493));
}

// Closing the window leaves behind what the editor wrote into the working settings.
TEST_F (EditorConstruction, WorkingSettingsOutliveTheEditor)
{
    auto& e = openSettledEditor();
    e.downliftSlider.setValue (4.5, juce::sendNotificationSync);
    e.curveModeBox.setSelectedId (3, juce::sendNotificationSync);
    closeEditor();

    EXPECT_EQ (processor.ceilingDb.load(), -9.0f);
    EXPECT_EQ (processor.thresholdDb.load(), -12.0f);
    EXPECT_EQ (processor.downliftDb.load(), 4.5f);
    EXPECT_EQ (processor.curveModeId.load(), 3);
}

//==============================================================================
// A host's NaN with the editor open. The parameter's listeners are handed the host's number
// as it came: the editor's attachments convert it themselves, at once when it arrives on the
// message thread (an edit controller's change) and with a message of their own when it
// arrives on another (a processing call's change). The controls keep their values, and the
// message loop settles: no control moves, so none posts another update of itself.
namespace
{
// Counts every value change of the four knobs and both menus.
class ControlChangeCounter
    : public juce::Slider::Listener
    , public juce::ComboBox::Listener
{
public:
    explicit ControlChangeCounter (CompressorAudioProcessorEditor& e)
        : editor (e)
    {
        for (auto* knob : knobs())
            knob->addListener (this);

        editor.curveModeBox.addListener (this);
        editor.backColorBox.addListener (this);
    }

    ~ControlChangeCounter() override
    {
        for (auto* knob : knobs())
            knob->removeListener (this);

        editor.curveModeBox.removeListener (this);
        editor.backColorBox.removeListener (this);
    }

    void sliderValueChanged (juce::Slider*) override { ++changes; }
    void comboBoxChanged (juce::ComboBox*) override { ++changes; }

    int changes = 0;

private:
    std::array<juce::Slider*, 4> knobs()
    {
        return { &editor.ceilingSlider, &editor.thresholdSlider, &editor.downliftSlider, &editor.gainSlider };
    }

    CompressorAudioProcessorEditor& editor;
};

// What the controls show: the four knobs' values and both menus' item IDs.
std::array<double, 6> controlValues (const CompressorAudioProcessorEditor& e)
{
    return { e.ceilingSlider.getValue(),
             e.thresholdSlider.getValue(),
             e.downliftSlider.getValue(),
             e.gainSlider.getValue(),
             (double) e.curveModeBox.getSelectedId(),
             (double) e.backColorBox.getSelectedId() };
}

class EditorNotANumber : public EditorFixture
{
protected:
    // Opens the editor on settled, non-default values, sends NaN to one parameter as a host
    // does, and checks what that left behind. The caller closes the editor.
    void sendNaNWithTheEditorOpen (const char* id, bool fromHostThread)
    {
        // 3 dB apart, so that opening moves nothing.
        setParameter (ParameterIDs::topValue, -6.5f);
        setParameter (ParameterIDs::midValue, -20.25f);
        setParameter (ParameterIDs::lowValue, 2.0f);
        setParameter (ParameterIDs::gain, -4.0f);
        setParameter (ParameterIDs::curveMode, 2.0f);
        setParameter (ParameterIDs::backColor, 3.0f);

        auto& e = openSettledEditor();
        const auto controls = controlValues (e);
        const auto parameters = rawValues (processor);
        const auto settings = workingSettings (processor);
        ControlChangeCounter counter (e);

        auto* parameter = processor.valueTreeState.getParameter (id);
        const auto sendNaN = [parameter]
        { parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN()); };

        if (fromHostThread)
            std::thread (sendNaN).join();
        else
            sendNaN();

        // Checked before the loop runs, which a control that took the NaN would keep going:
        // the parameter ignored it, and on the message thread the attachments already had it.
        ASSERT_EQ (rawValues (processor), parameters);

        if (!fromHostThread)
        {
            ASSERT_EQ (controlValues (e), controls);
        }

        deliverPendingMessages();

        EXPECT_EQ (counter.changes, 0);
        EXPECT_EQ (controlValues (e), controls);
        EXPECT_EQ (rawValues (processor), parameters);
        EXPECT_EQ (workingSettings (processor), settings);
    }
};
} // namespace

TEST_F (EditorNotANumber, ControlsKeepTheirValuesAndTheMessageLoopSettles)
{
    for (const bool fromHostThread : { false, true })
    {
        for (const auto* id : ParameterIDs::inHostOrder)
        {
            SCOPED_TRACE (std::string (id)
                          + (fromHostThread ? ", from a host thread" : ", on the message thread"));
            sendNaNWithTheEditorOpen (id, fromHostThread);
            closeEditor();

            if (HasFatalFailure())
                return;
        }
    }
}
