#pragma once

#include "editor/OtherLookAndFeel.h"
#include "processor/PluginProcessor.h"

#include <array>
#include <atomic>
#include <memory>

class UpdateCheck;

// The plug-in's fixed 800 x 520 window: four knobs, the zoom slider, the theme and curve
// menus, the "Show Original" toggle, the web-site button, the transfer-curve display and
// the two level histories. Everything here runs on the message thread.
//
// The code is split by job: construction and controls (PluginEditor.cpp), painting and
// layout (EditorPaint.cpp), the timer and the knob coupling (EditorTimer.cpp), the curve
// display (CurveDisplay.cpp), the level histories (LevelHistories.cpp) and the update
// check (UpdateCheck.cpp).
class CompressorAudioProcessorEditor
    : public juce::AudioProcessorEditor
    , public juce::Slider::Listener
    , public juce::Timer
{
public:
    explicit CompressorAudioProcessorEditor (CompressorAudioProcessor&);
    ~CompressorAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void sliderValueChanged (juce::Slider*) override;
    void timerCallback() override;

    // The three displays, each a 200 x 200 panel with its top-left corner at (x, y).
    void drawCurveDisplay (juce::Graphics&, int x, int y);
    void drawCompressedHistory (juce::Graphics&, int x, int y);
    void drawOriginalHistory (juce::Graphics&, int x, int y);

    // The text of the maker's version file, or "1.0.0" when the check fails.
    juce::String fetchLatestVersion();

    //==============================================================================
    // Declaration order is destruction order reversed: the look and feel outlives every
    // control, and each attachment goes while its control and the parameters still exist.
    CompressorAudioProcessor& audioProcessor;

    OtherLookAndFeel otherLookAndFeel;

    juce::Slider ceilingSlider;
    juce::Slider thresholdSlider;
    juce::Slider downliftSlider;
    juce::Slider gainSlider;
    juce::Slider zoomSlider;

    juce::ComboBox backColorBox;
    juce::ComboBox curveModeBox;

    juce::ToggleButton showOriginalButton;

    // Level histories as bar heights in pixels at zoom 1 (level x 200); index 199 newest.
    std::array<float, 200> originalHistory {};
    std::array<float, 200> compressedHistory {};

    juce::TextButton webLinkButton { VELMORA_WEBSITE_DOMAIN };

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> ceilingAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> thresholdAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> downliftAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> gainAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> curveModeAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> backColorAttachment;

    float lastCeiling = 0.0f;    // dB
    float lastThreshold = -3.0f; // dB
    float lastDownlift = 0.0f;   // dB
    int lastCurveMode = 0;
    int idleTicks = 0; // consecutive timer ticks without a new audio block

    int originalPhase = 0;   // band phase of the original history, used modulo 4
    int compressedPhase = 0; // band phase of the compressed history, used modulo 4

    bool showOriginal = false;
    std::atomic<float> zoom { 1.0f }; // display zoom of the compressed history, 1 to 12

    juce::String versionText;
    int layoutTop = 0; // y origin of the layout, pixels

    juce::Font editorFont;

private:
    // Makes themeColour the palette entry of backColorId (zero-alpha black outside it).
    void applyThemeColour();

    // Starts the version check off the message thread; its answer arrives later.
    void startUpdateCheck();

    // Read once per paint, so both histories scroll together or not at all.
    bool scrollHistoriesThisPaint = false;

    // The running version check, if any; declared last so it goes first.
    std::unique_ptr<UpdateCheck> updateCheck;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorAudioProcessorEditor)
};
