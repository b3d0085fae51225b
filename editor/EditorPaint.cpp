#include "editor/PluginEditor.h"

#include "processor/TransferCurves.h"

namespace
{
// Translucent white of the title, the version line and the notice (alpha byte 76).
juce::Colour faintWhite()
{
    return juce::Colours::white.withAlpha (0.3f);
}

// Every text of the window: centred in its integer area, never more than one line.
void drawText (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height)
{
    g.drawFittedText (text, x, y, width, height, juce::Justification::centred, 1);
}
} // namespace

// Draws the whole window and places the children. The layout hangs off the window's
// centre C = width / 2 and the top line T = layoutTop (80 in the 800 x 520 window); the
// three displays are 200 x 200 panels on which 1.0 (full scale) is 200 pixels.
void CompressorAudioProcessorEditor::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const int C = w / 2;
    const int T = layoutTop;

    // Background. An item number outside the palette reads as zero-alpha black, which
    // leaves whatever lies below unpainted.
    g.fillAll (otherLookAndFeel.themeColours[audioProcessor.backColorId.load (std::memory_order_relaxed)]);

    // Title in the embedded font at 24 px.
    g.setFont (editorFont);
    g.setFont (24.0f);
    g.setColour (faintWhite());
    drawText (g, juce::String (audioProcessor.titleText), 0, T - 50, w, 30);

    // Panel headings; the 15 px height stays for every later text.
    g.setFont (15.0f);
    g.setColour (juce::Colours::black);
    drawText (g, "Original 1 : 1", C - 340, T, 200, 30);
    drawText (g, "Compressed " + juce::String (zoom.load()) + " : 1", C - 100, T, 200, 30);
    drawText (g, "Zoom", C + 80, T, 80, 30);
    drawText (g, "Curve 1 : 1", C + 140, T, 200, 30);

    // One reading of the flag for both histories: an audio block that clears it between
    // the two panels must not let one of them scroll without the other.
    scrollHistoriesThisPaint = !audioProcessor.noScrollFlag.load (std::memory_order_relaxed);

    // Compressed panel first: the original history's overlay is drawn over it.
    drawCompressedHistory (g, C - 100, T + 30);
    drawOriginalHistory (g, C - 340, T + 30);

    // Knob labels, in black again (the displays leave their own colours set).
    g.setColour (juce::Colours::black);
    drawText (g, "Ceiling", C - 320, T + 370, 120, 30);
    drawText (g, "Threshold", C - 180, T + 370, 120, 30);
    drawText (g, "Downlift", C - 40, T + 370, 120, 30);
    drawText (g, "Gain", C + 180, T + 370, 120, 30);

    // Mapping lines between the original panel's right edge and the compressed panel's
    // left edge, only while the compressed panel is unzoomed, so that its levels are the
    // ones the lines point at. A level v lies at y = (T + 231) - 200 v.
    if (zoom.load() == 1.0f)
    {
        const float left = static_cast<float> (C - 140);
        const float right = static_cast<float> (C - 100);
        const float levelZero = static_cast<float> (T + 231);

        g.setColour (juce::Colours::white);

        // Full scale on the left comes out at the ceiling on the right.
        g.drawLine (left,
                    static_cast<float> (T + 31),
                    right,
                    levelZero - 200.0f * TransferCurves::decibelsToFactor (audioProcessor.ceilingDb.load()),
                    2.0f);

        // The threshold setting may sit above its knob's -3 dB top (the editor writes 0 dB
        // into it while it is built); bring it back into range for the audio path too.
        if (audioProcessor.thresholdDb.load() > -3.0f)
            audioProcessor.thresholdDb.store (-3.0f);

        // The left end takes the whole downlift in dB, as the plain difference.
        g.drawLine (left,
                    levelZero
                        - 200.0f
                              * TransferCurves::decibelsToFactor (audioProcessor.thresholdDb.load()
                                                                  - audioProcessor.downliftDb.load()),
                    right,
                    levelZero - 200.0f * TransferCurves::decibelsToFactor (audioProcessor.thresholdDb.load()),
                    2.0f);
    }

    drawCurveDisplay (g, C + 140, T + 30);

    // The window has a fixed size, so placing the children here is enough; resized()
    // has nothing to do. The combo boxes carry the look and feel themselves so that their
    // pop-up menus are drawn with it as well.
    showOriginalButton.setBounds (C - 60, T + 230, 200, 30);
    ceilingSlider.setBounds (C - 320, T + 265, 120, 120);
    thresholdSlider.setBounds (C - 180, T + 265, 120, 120);
    downliftSlider.setBounds (C - 40, T + 265, 120, 120);
    gainSlider.setBounds (C + 180, T + 265, 120, 120);
    zoomSlider.setBounds (C + 110, T + 30, 20, 200);
    backColorBox.setLookAndFeel (&otherLookAndFeel);
    backColorBox.setBounds (C - 340, T + 230, 200, 30);
    curveModeBox.setLookAndFeel (&otherLookAndFeel);
    curveModeBox.setBounds (C + 140, T + 230, 200, 30);
    webLinkButton.setBounds (-10, h - 30, 200, 30); // ten pixels beyond the left edge

    g.setColour (faintWhite());
    drawText (g, versionText, 150, h - 30, 200, 30);

    if (audioProcessor.ceilingDb.load() == 0.0f)
        drawText (g, "Max ceiling. No compression", 300, h - 30, 300, 30);
}

void CompressorAudioProcessorEditor::resized() {}
