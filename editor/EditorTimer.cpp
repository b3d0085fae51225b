#include "editor/PluginEditor.h"

void CompressorAudioProcessorEditor::timerCallback()
{
}

void CompressorAudioProcessorEditor::sliderValueChanged (juce::Slider*)
{
}
