#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own one-message step of its dispatch loop. The plug-in is built without
// modal loops (a plug-in must never run one inside its host), which compiles the timed
// loop out, so the tests drive the message thread with this step.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// Driving the message thread from a test, which is the message thread itself.
namespace MessageLoop
{
// Delivers every message already posted (asynchronous slider notifications, attachment
// updates, answers handed over from other threads), and those that they post in turn, then
// returns. It waits for nothing: a timer tick not yet due stays undelivered.
inline void deliverPendingMessages()
{
    for (int i = 0; i < 100000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// Runs the message loop until condition() holds or timeoutMs have passed; returns whether
// the condition held. The time-out only keeps a broken build from hanging the suite.
template <typename Condition>
bool runUntil (Condition&& condition, int timeoutMs)
{
    const auto start = juce::Time::getMillisecondCounter();

    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() - start >= (juce::uint32) timeoutMs)
            return false;

        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

// Runs the message loop (timers included) for durationMs.
inline void runFor (int durationMs)
{
    runUntil ([] { return false; }, durationMs);
}
} // namespace MessageLoop
