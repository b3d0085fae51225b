#pragma once

#include <juce_events/juce_events.h>

#include <memory>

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

// Delivers every message already posted (asynchronous slider notifications, attachment
// updates, answers handed over from other threads), and those that they post in turn, then
// returns. It waits for nothing but messages already queued: a timer tick not yet due stays
// undelivered.
//
// An empty system queue does not prove the framework's queue empty. The Windows build wakes
// the system queue once for a whole run of messages, and another thread (an update check
// handing over its answer) may have queued its message without having posted that wake-up
// yet; a message this thread posts meanwhile waits behind it with no wake-up of its own.
// So a marker is posted behind everything and waited for: the framework delivers its queue
// in order, each batch whole, so once the marker has arrived all that came before it has.
inline void deliverPendingMessages()
{
    // Shared with the marker, which stays queued if the time-out ends the wait.
    auto arrived = std::make_shared<bool> (false);

    if (juce::MessageManager::callAsync ([arrived] { *arrived = true; }))
        runUntil ([&arrived] { return *arrived; }, 10000);

    // Then what the marker's batch posted in turn: the queue was empty by then, so the
    // first of those woke the system queue.
    for (int i = 0; i < 100000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// Runs the message loop (timers included) for durationMs.
inline void runFor (int durationMs)
{
    runUntil ([] { return false; }, durationMs);
}
} // namespace MessageLoop
