#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Counts a component's whole-window repaint requests without a display: the framework hands
// every repaint of a component to the component's cached image first, and a repaint of the
// whole component arrives as invalidateAll. Install it with setCachedComponentImage.
class RepaintProbe : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++wholeRepaints;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}

    int wholeRepaints = 0;
};
