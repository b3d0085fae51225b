#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

TEST (ProcessorObject, AnswersItsName)
{
    CompressorAudioProcessor processor;
    EXPECT_EQ (processor.getName(), juce::String ("Velmora Compressor"));
}
