#include "editor/PluginEditor.h"

void CompressorAudioProcessorEditor::drawCurveDisplay (juce::Graphics&, int, int)
{
}
