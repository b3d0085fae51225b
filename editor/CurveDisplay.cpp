#include "editor/PluginEditor.h"

#include "processor/TransferCurves.h"

// The transfer curve for the current settings on a 200 x 200 panel with its top-left
// corner at (x, y): input level to the right, output level upwards, 1.0 = 200 pixels.
// The area under the curve is filled from silence up to the detector's level.
void CompressorAudioProcessorEditor::drawCurveDisplay (juce::Graphics& g, int x, int y)
{
    const auto& colours = otherLookAndFeel;

    g.setColour (colours.panelColour);
    g.fillRect (x, y, 200, 200);

    // The very factors (and further down the very curve functions) the audio path uses,
    // so that the picture is the curve that shapes the sound.
    const auto factors = TransferCurves::factorsFor (audioProcessor.ceilingDb.load(),
                                                     audioProcessor.thresholdDb.load(),
                                                     audioProcessor.downliftDb.load());
    const float E = factors.ceiling;
    const float F = factors.threshold;
    const float G = factors.downlift;

    const float left = static_cast<float> (x);
    const float bottom = static_cast<float> (y + 200);

    juce::Path curve;
    juce::Path fill;
    curve.startNewSubPath (left, bottom);
    fill.startNewSubPath (left, bottom);

    // input: the point's input level, which decides whether it lies under the fill. The
    // detector level is loaded afresh at every test: the fill follows it while drawing.
    const auto addPoint = [&] (float input, float output)
    {
        const float px = left + 200.0f * input;
        const float py = bottom - 200.0f * output;
        curve.lineTo (px, py);

        if (audioProcessor.curveInputLevel.load() >= input)
            fill.lineTo (px, py);
    };

    // 201 points, the step accumulated in float: the last one lies just below 1.0, so
    // only the curve's part up to full scale is plotted.
    constexpr float step = 0.005f;

    switch (audioProcessor.curveModeId.load (std::memory_order_relaxed))
    {
        case 1:
        {
            const auto shape = TransferCurves::linearShape (E, F, G);

            for (float v = 0.0f; v < 1.0f; v += step)
                addPoint (v, TransferCurves::linear (v, shape));
            break;
        }

        case 2:
        {
            const auto shape = TransferCurves::quadraticShape (E, F, G); // J once per drawing

            for (float v = 0.0f; v < 1.0f; v += step)
                addPoint (v, TransferCurves::quadratic (v, shape));
            break;
        }

        case 3:
        {
            // Traced by the curve's own parameter s: the point's input is its x, not s.
            const auto control = TransferCurves::bezierControlPoint (F, G);

            for (float s = 0.0f; s < 1.0f; s += step)
            {
                const auto point = TransferCurves::bezierPoint (s, control, E);
                addPoint (point.x, point.y);
            }
            break;
        }

        default:
            break; // no curve: panel, diagonal and grid only
    }

    // The 1:1 line and the quarter grid, under the fill and the curve.
    g.setColour (colours.themeColour);
    g.drawLine (left, bottom, left + 200.0f, static_cast<float> (y), 0.5f);

    for (const int a : { 100, 50, 150 })
    {
        const float gx = static_cast<float> (x + a);
        g.drawLine (gx, static_cast<float> (y), gx, bottom, 0.5f);
    }

    // Close the fill with a drop to the bottom edge at the detector level's position.
    const float reach = juce::jlimit (0.0f, 200.0f, 200.0f * audioProcessor.curveInputLevel.load());
    fill.lineTo (left + reach, bottom);
    fill.closeSubPath();
    g.setColour (colours.originalColour);
    g.fillPath (fill);

    // The translucent stroke shows darker where it runs over the fill.
    g.setColour (colours.originalColour);
    g.strokePath (curve,
                  juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
