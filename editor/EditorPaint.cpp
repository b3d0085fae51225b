#include "editor/PluginEditor.h"

void CompressorAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (otherLookAndFeel.themeColour);
}

void CompressorAudioProcessorEditor::resized()
{
}
