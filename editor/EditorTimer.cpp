#include "editor/PluginEditor.h"

#include <limits>

void CompressorAudioProcessorEditor::timerCallback()
{
    auto& p = audioProcessor;

    // Stops at the largest value (after about 398 days of 16 ms ticks without audio)
    // instead of wrapping round to a negative count.
    if (!p.newDataFlag.load (std::memory_order_relaxed) && idleTicks < std::numeric_limits<int>::max())
        ++idleTicks;

    // A block has arrived since the last tick: this paint scrolls the histories.
    if (p.newDataFlag.load (std::memory_order_relaxed))
    {
        idleTicks = 0;
        p.noScrollFlag.store (false, std::memory_order_relaxed);
        repaint();
    }

    // Cleared last, after the repaint request; a block that sets it in between goes unseen
    // by this tick and the next block sets it again.
    p.newDataFlag.store (false, std::memory_order_relaxed);
}

void CompressorAudioProcessorEditor::sliderValueChanged (juce::Slider*)
{
    // Every call does the same work whichever slider moved, also when the change came from
    // an attachment or from the 3 dB rule below. Each use of a dB setting is its own atomic
    // load or store; the audio thread may see one store of the rule before the other.
    auto& p = audioProcessor;

    p.ceilingDb.store (static_cast<float> (ceilingSlider.getValue()));

    // The ceiling stays at least 3 dB above the threshold (compared in double precision).
    // The moved knob hears of its new value later, so its attachment carries it to the
    // parameter and this runs once more, finding nothing further to move. The knob ranges
    // are 3 dB apart at both ends, so the new value always lies in range.
    if (p.ceilingDb.load() != lastCeiling
        && static_cast<double> (p.thresholdDb.load()) + 3.0 > static_cast<double> (p.ceilingDb.load()))
    {
        p.thresholdDb.store (static_cast<float> (static_cast<double> (p.ceilingDb.load()) - 3.0));
        thresholdSlider.setValue (p.thresholdDb.load(), juce::sendNotificationAsync);
    }

    // The knob's value, as it snapped the rule's value to its range and 0.01 dB steps.
    p.thresholdDb.store (static_cast<float> (thresholdSlider.getValue()));

    if (p.thresholdDb.load() != lastThreshold
        && static_cast<double> (p.thresholdDb.load()) > static_cast<double> (p.ceilingDb.load()) - 3.0)
    {
        p.ceilingDb.store (static_cast<float> (static_cast<double> (p.thresholdDb.load()) + 3.0));
        ceilingSlider.setValue (p.ceilingDb.load(), juce::sendNotificationAsync);
    }

    p.downliftDb.store (static_cast<float> (downliftSlider.getValue()));
    p.gainDb.store (static_cast<float> (gainSlider.getValue()));
    zoom.store (static_cast<float> (zoomSlider.getValue()));

    // Without audio for more than one tick nothing else repaints: draw the new values now,
    // without scrolling the histories. lastCurveMode is never assigned, so with any curve
    // mode selected the last term holds and every slider change repaints an idle editor.
    const bool changed = p.ceilingDb.load() != lastCeiling || p.thresholdDb.load() != lastThreshold
                         || p.downliftDb.load() != lastDownlift
                         || p.curveModeId.load (std::memory_order_relaxed) != lastCurveMode;

    if (changed && idleTicks > 1)
    {
        p.noScrollFlag.store (true, std::memory_order_relaxed);
        repaint();
    }

    lastCeiling = p.ceilingDb.load();
    lastThreshold = p.thresholdDb.load();
    lastDownlift = p.downliftDb.load();
}
