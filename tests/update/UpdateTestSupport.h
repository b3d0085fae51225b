#pragma once

#include "common/Environment.h"
#include "common/MessageLoop.h"
#include "common/RepaintProbe.h"
#include "editor/PluginEditor.h"
#include "editor/UpdateCheck.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace UpdateTestSupport
{
// Upper bound for anything that should happen in milliseconds: it only keeps a broken
// build from hanging the suite and is never a speed target.
constexpr int safetyNetMs = 20000;

// Runs this thread's message loop until condition() holds; false when the safety net
// ran out first.
inline bool runMessageLoopUntil (const std::function<bool()>& condition)
{
    return MessageLoop::runUntil (condition, safetyNetMs);
}

// The loopback server must be reached directly, whatever proxy the machine uses.
inline void reachLoopbackDirectly()
{
    Environment::set ("no_proxy", "127.0.0.1");
    Environment::set ("NO_PROXY", "127.0.0.1");
}

// A processor whose window is opened the way a host opens it, with the version check
// pointed at a server of the test's choice; nothing else about the check differs from
// the shipped one.
class WindowFixture : public ::testing::Test
{
protected:
    WindowFixture() { reachLoopbackDirectly(); }

    ~WindowFixture() override
    {
        closeWindow();
        waitForAnswers();
        UpdateCheck::setServerForTesting ({});
    }

    CompressorAudioProcessorEditor& openWindow (const juce::String& serverOrigin)
    {
        UpdateCheck::setServerForTesting (serverOrigin);
        editor.reset (dynamic_cast<CompressorAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        return *editor;
    }

    void closeWindow() { editor.reset(); }

    // True once every check started has had its answer handed over or dropped.
    static bool waitForAnswers()
    {
        return runMessageLoopUntil ([] { return UpdateCheck::getNumPendingAnswers() == 0; });
    }

    CompressorAudioProcessor processor;
    std::unique_ptr<CompressorAudioProcessorEditor> editor;
};
} // namespace UpdateTestSupport
