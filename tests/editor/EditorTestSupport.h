#pragma once

#include "common/MessageLoop.h"
#include "common/RepaintProbe.h"
#include "editor/PluginEditor.h"
#include "editor/UpdateCheck.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace EditorTestSupport
{
using MessageLoop::deliverPendingMessages;

// A processor with its one-second parameter copy switched off, so that only the
// editor and the processor's parameter listener write the working settings here, and
// the editor's version check pointed at a closed loopback port (it fails at once).
class EditorFixture : public ::testing::Test
{
protected:
    EditorFixture()
    {
        processor.stopTimer();
        UpdateCheck::setServerForTesting ("http://127.0.0.1:1");
    }

    ~EditorFixture() override
    {
        editor.reset();
        deliverPendingMessages();
        UpdateCheck::setServerForTesting ({});
    }

    // A host's change of a parameter, in the parameter's own unit (dB or choice index).
    void setParameter (const char* id, float value)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float parameterValue (const char* id) const
    {
        return processor.valueTreeState.getRawParameterValue (id)->load();
    }

    CompressorAudioProcessorEditor& openEditor()
    {
        editor = std::make_unique<CompressorAudioProcessorEditor> (processor);
        return *editor;
    }

    // An open editor with its deferred notifications delivered and its own 16 ms timer
    // stopped, so that only the test drives its ticks.
    CompressorAudioProcessorEditor& openSettledEditor()
    {
        auto& e = openEditor();
        e.stopTimer();
        deliverPendingMessages();
        return e;
    }

    void closeEditor()
    {
        editor.reset();
        deliverPendingMessages();
    }

    CompressorAudioProcessor processor;
    std::unique_ptr<CompressorAudioProcessorEditor> editor;
};

// Counts the host-visible value changes of all six parameters.
class ParameterChangeCounter : public juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterChangeCounter (CompressorAudioProcessor& p)
        : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~ParameterChangeCounter() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override {}

    int changes = 0;

private:
    CompressorAudioProcessor& processor;
};
} // namespace EditorTestSupport
