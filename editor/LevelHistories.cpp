#include "editor/PluginEditor.h"

void CompressorAudioProcessorEditor::drawCompressedHistory (juce::Graphics&, int, int)
{
}

void CompressorAudioProcessorEditor::drawOriginalHistory (juce::Graphics&, int, int)
{
}
