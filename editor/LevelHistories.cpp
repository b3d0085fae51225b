#include "editor/PluginEditor.h"

#include <algorithm>

namespace
{
constexpr int historyLength = 200; // columns, one pixel each
constexpr int panelSize = 200;     // pixels; full scale (1.0) is 200 pixels high

// One scroll step: the oldest value (index 0) drops out and the newest level enters at
// index 199 as a bar height in pixels. The phase moves with it so that every value
// keeps its band colour as it travels. The phase is only ever used modulo 4, so it
// wraps as an unsigned count (2^32 is a multiple of 4) instead of overflowing.
void scroll (std::array<float, historyLength>& history, int& phase, float level)
{
    std::copy (history.begin() + 1, history.end(), history.begin());
    history[historyLength - 1] = level * 200.0f;
    phase = static_cast<int> (static_cast<unsigned int> (phase) + 1u);
}

// Three horizontal lines at half, a quarter and three quarters of the panel's height.
void drawGrid (juce::Graphics& g, int x, int y, juce::Colour colour)
{
    g.setColour (colour);

    for (const int b : { 100, 50, 150 })
    {
        const float gy = static_cast<float> (y + b);
        g.drawLine (static_cast<float> (x), gy, static_cast<float> (x + panelSize), gy, 0.5f);
    }
}

// The 200 one-pixel bars standing on the panel's bottom edge, the newest (index 199)
// in column rightEdge - 199, the oldest in column rightEdge. Pairs of columns
// alternate between the base colour and the more opaque band colour.
void drawBars (juce::Graphics& g,
               int rightEdge,
               int y,
               const std::array<float, historyLength>& history,
               float scale,
               int phase,
               juce::Colour base,
               juce::Colour band)
{
    for (int i = 0; i < historyLength; ++i)
    {
        const float value = scale * history[static_cast<size_t> (i)];
        const int height = static_cast<int> (juce::jlimit (0.0f, static_cast<float> (panelSize), value));
        const bool inBand = ((static_cast<unsigned int> (phase) + static_cast<unsigned int> (i)) % 4u) >= 2u;

        g.setColour (inBand ? band : base);
        g.fillRect (rightEdge - i, y + panelSize - height, 1, height);
    }
}
} // namespace

// The output level before the gain, scaled by the display zoom.
void CompressorAudioProcessorEditor::drawCompressedHistory (juce::Graphics& g, int x, int y)
{
    const auto& colours = otherLookAndFeel;

    g.setColour (colours.panelColour);
    g.fillRect (x, y, panelSize, panelSize);

    if (scrollHistoriesThisPaint)
        scroll (compressedHistory, compressedPhase, audioProcessor.compressedLevel.load());

    drawGrid (g, x, y, colours.themeColour);
    drawBars (g,
              x + 199,
              y,
              compressedHistory,
              zoom.load(),
              compressedPhase,
              colours.compressedColour,
              colours.compressedColour.withAlpha (0.6f));
}

// The input level, unzoomed; with "Show Original" on it is drawn a second time, zoomed,
// over the compressed panel 240 pixels to the right, for comparing input and output.
void CompressorAudioProcessorEditor::drawOriginalHistory (juce::Graphics& g, int x, int y)
{
    const auto& colours = otherLookAndFeel;
    const auto band = colours.originalColour.withAlpha (0.5f);

    g.setColour (colours.panelColour);
    g.fillRect (x, y, panelSize, panelSize);

    if (scrollHistoriesThisPaint)
        scroll (originalHistory, originalPhase, audioProcessor.originalLevel.load());

    drawGrid (g, x, y, colours.themeColour);
    drawBars (g, x + 199, y, originalHistory, 1.0f, originalPhase, colours.originalColour, band);

    if (showOriginal)
        drawBars (g, x + 439, y, originalHistory, zoom.load(), originalPhase, colours.originalColour, band);
}
