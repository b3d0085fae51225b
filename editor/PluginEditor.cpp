#include "editor/PluginEditor.h"

#include "editor/EmbeddedFont.h"
#include "editor/UpdateCheck.h"

CompressorAudioProcessorEditor::CompressorAudioProcessorEditor (CompressorAudioProcessor& p)
    : juce::AudioProcessorEditor (p)
    , audioProcessor (p)
    , editorFont (EmbeddedFont::createTypeface())
{
    // Only the fixed window for now; the controls follow.
    setResizable (false, false);
    setSize (audioProcessor.editorWidth, audioProcessor.editorHeight);
    layoutTop = getHeight() / 2 - 180;
}

CompressorAudioProcessorEditor::~CompressorAudioProcessorEditor()
{
    stopTimer();
}

void CompressorAudioProcessorEditor::applyThemeColour()
{
}
