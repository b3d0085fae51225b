#include "editor/PluginEditor.h"

#include "editor/EmbeddedFont.h"
#include "editor/UpdateCheck.h"
#include "processor/ParameterIDs.h"

namespace
{
// How long a knob's value pop-up stays after the mouse has left it, ms.
constexpr int popupHoverTimeoutMs = 2000;

// The word after the version number in the version line.
juce::String platformWord()
{
    const auto systemName = juce::SystemStats::getOperatingSystemName();

    if (systemName.contains ("Mac"))
        return "Mac";

    if (systemName.contains ("Linux"))
        return "Linux";

    return "Win";
}
} // namespace

CompressorAudioProcessorEditor::CompressorAudioProcessorEditor (CompressorAudioProcessor& p)
    : juce::AudioProcessorEditor (p)
    , audioProcessor (p)
    , editorFont (EmbeddedFont::createTypeface())
{
    // 16 ms: about one repaint per display frame while audio runs.
    startTimer (16);

    setResizable (false, false);

    // The knobs are neither ranged nor attached yet and all hold 0.0, so this writes 0 dB
    // into all four working settings; the attachments below load the real values.
    audioProcessor.ceilingDb.store (static_cast<float> (ceilingSlider.getValue()));
    audioProcessor.thresholdDb.store (static_cast<float> (thresholdSlider.getValue()));
    audioProcessor.downliftDb.store (static_cast<float> (downliftSlider.getValue()));
    audioProcessor.gainDb.store (static_cast<float> (gainSlider.getValue()));

    setSize (audioProcessor.editorWidth, audioProcessor.editorHeight);

    // Ranges before attachment: the attachments replace the knobs' ranges and steps with
    // their parameters' (the gain knob then moves in 0.01 dB steps); the zoom slider keeps
    // its own, being bound to no parameter. setRange moves each value into its range
    // silently, so now the threshold knob holds -3, the zoom slider 1 and the others 0.
    auto configure = [this] (juce::Slider& slider,
                             juce::Slider::SliderStyle style,
                             double minimum,
                             double maximum,
                             double step,
                             const char* suffix)
    {
        slider.setSliderStyle (style);
        slider.setRange (minimum, maximum, step);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setPopupDisplayEnabled (true, true, this, popupHoverTimeoutMs);
        slider.setTextValueSuffix (suffix);
        addAndMakeVisible (slider);
        slider.addListener (this);
    };

    configure (ceilingSlider, juce::Slider::RotaryVerticalDrag, -33.0, 0.0, 0.01, " dB");
    configure (thresholdSlider, juce::Slider::RotaryVerticalDrag, -36.0, -3.0, 0.01, " dB");
    configure (downliftSlider, juce::Slider::RotaryVerticalDrag, 0.0, 6.0, 0.01, " dB");
    configure (gainSlider, juce::Slider::RotaryVerticalDrag, -12.0, 12.0, 0.1, " dB");
    configure (zoomSlider, juce::Slider::LinearVertical, 1.0, 12.0, 0.1, " x");

    // Item IDs are the parameters' choice indices + 1, the item numbers of the processor.
    const char* const themeNames[] { "Vibrato Background",  "Crescendo Background", "Rhapsody Background",
                                     "Staccato Background", "Tremolo Background",   "Arpeggio Background" };

    for (int i = 0; i < 6; ++i)
        backColorBox.addItem (themeNames[i], i + 1);

    backColorBox.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (backColorBox);

    const char* const curveNames[] { "Linear", "Quadratic", "Bezier" };

    for (int i = 0; i < 3; ++i)
        curveModeBox.addItem (curveNames[i], i + 1);

    curveModeBox.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (curveModeBox);

    // The editor already listens to the knobs, so every knob that an attachment moves runs
    // sliderValueChanged before the next attachment exists: the 3 dB rule applies to the
    // stored values as they are loaded, ceiling first.
    auto& state = audioProcessor.valueTreeState;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    ceilingAttachment = std::make_unique<SliderAttachment> (state, ParameterIDs::topValue, ceilingSlider);
    thresholdAttachment = std::make_unique<SliderAttachment> (state, ParameterIDs::midValue, thresholdSlider);
    downliftAttachment = std::make_unique<SliderAttachment> (state, ParameterIDs::lowValue, downliftSlider);
    gainAttachment = std::make_unique<SliderAttachment> (state, ParameterIDs::gain, gainSlider);
    curveModeAttachment = std::make_unique<ComboBoxAttachment> (state, ParameterIDs::curveMode, curveModeBox);
    backColorAttachment = std::make_unique<ComboBoxAttachment> (state, ParameterIDs::backColor, backColorBox);

    audioProcessor.backColorId.store (backColorBox.getSelectedId(), std::memory_order_relaxed);
    applyThemeColour();

    // The menu callbacks run for the user's picks and for parameter changes that the
    // attachments bring in while the window is open. None of them repaints.
    backColorBox.onChange = [this]
    {
        audioProcessor.backColorId.store (backColorBox.getSelectedId(), std::memory_order_relaxed);
        applyThemeColour();
    };

    audioProcessor.curveModeId.store (curveModeBox.getSelectedId(), std::memory_order_relaxed);
    curveModeBox.onChange = [this]
    { audioProcessor.curveModeId.store (curveModeBox.getSelectedId(), std::memory_order_relaxed); };

    // The button flips its own tick on the same click, so flag and tick stay equal.
    addAndMakeVisible (showOriginalButton);
    showOriginalButton.setButtonText ("Show Original");
    showOriginalButton.onClick = [this] { showOriginal = !showOriginal; };

    addAndMakeVisible (webLinkButton);
    webLinkButton.onClick = [] { openWebSite(); };

    versionText = "Version " JucePlugin_VersionString " " + platformWord();

    // Computed once: the window never changes size. 80 for the 520-pixel window.
    layoutTop = getHeight() / 2 - 180;

    setLookAndFeel (&otherLookAndFeel);

    // The version check: its answer may replace versionText later.
    startUpdateCheck();
}

CompressorAudioProcessorEditor::~CompressorAudioProcessorEditor()
{
    // Tells the editor and its children that the look and feel goes before the member does.
    setLookAndFeel (nullptr);
    stopTimer();
}

void CompressorAudioProcessorEditor::applyThemeColour()
{
    // The array's operator[] is bounds-checked: an ID outside 0 to 6 gives zero-alpha black.
    otherLookAndFeel.themeColour =
        otherLookAndFeel.themeColours[audioProcessor.backColorId.load (std::memory_order_relaxed)];
}
