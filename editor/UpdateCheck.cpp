#include "editor/UpdateCheck.h"

#include "editor/PluginEditor.h"

juce::String CompressorAudioProcessorEditor::fetchLatestVersion()
{
    return "1.0.0";
}

void CompressorAudioProcessorEditor::startUpdateCheck()
{
}
