// Every thread a host runs, at once, for about ten seconds: the audio thread processing
// blocks of changing length back to back, a host thread automating all six parameters,
// saving and restoring the state and preparing and releasing the processor, and the
// message thread (this test's thread) opening and closing editors, running their timers,
// moving their controls and painting them into images.
//
// What it asserts does not depend on the interleaving: every output sample finite and
// within the clamp times the largest gain factor, the level values finite, and once all
// threads have stopped, the parameters, the working settings and the editor's controls
// holding the last values the host set. Built with ThreadSanitizer, any data race is a
// report, and a report stops the program.

#include "common/MessageLoop.h"
#include "editor/PluginEditor.h"
#include "editor/UpdateCheck.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using MessageLoop::deliverPendingMessages;
using MessageLoop::runFor;
using Clock = std::chrono::steady_clock;
using RawValues = std::array<float, 6>; // host order; dB, or the choice index

// How long the three threads run together, seconds; VELMORA_STRESS_SECONDS overrides.
double runSeconds()
{
    if (const char* text = std::getenv ("VELMORA_STRESS_SECONDS"))
        if (const double seconds = std::atof (text); seconds > 0.0)
            return seconds;

    return 10.0;
}

// No step of the final hand-over may take longer than this; it only keeps a broken
// build from hanging.
constexpr auto handOverDeadline = std::chrono::seconds (60);

struct Range
{
    float minimum, maximum;
};

constexpr std::array<Range, 6> ranges {
    { { -33.0f, 0.0f }, { -36.0f, -3.0f }, { 0.0f, 6.0f }, { -12.0f, 12.0f }, { 0.0f, 2.0f }, { 0.0f, 5.0f } }
};

juce::RangedAudioParameter& parameter (CompressorAudioProcessor& processor, size_t index)
{
    return *processor.valueTreeState.getParameter (ParameterIDs::inHostOrder[index]);
}

// As a host's automation does it: normalised, notifying the listeners.
void setParameter (CompressorAudioProcessor& processor, size_t index, float value)
{
    auto& p = parameter (processor, index);
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

RawValues rawValues (CompressorAudioProcessor& processor)
{
    RawValues values {};

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = processor.valueTreeState.getRawParameterValue (ParameterIDs::inHostOrder[i])->load();

    return values;
}

//==============================================================================
// The audio thread: blocks of 0 to 2048 samples back to back, now and then a hostile
// sample among them, each output sample checked.
class AudioLoop
{
public:
    explicit AudioLoop (CompressorAudioProcessor& p)
        : processor (p)
    {
    }

    void run()
    {
        std::minstd_rand random (7);
        juce::AudioBuffer<float> buffer (2, maxBlockSize);
        juce::MidiBuffer midi;
        const float bound = 1.5f * std::pow (10.0f, 12.0f * 0.05f);
        const float hostile[] = { std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::denorm_min(),
                                  std::numeric_limits<float>::max() };
        double phase = 0.0;

        while (!stop.load())
        {
            // Mostly host-like sizes, sometimes a single sample or an empty block.
            const int n = blocks % 11 == 0 ? (int) (random() % 3) : 1 + (int) (random() % maxBlockSize);
            buffer.setSize (2, n, false, false, true);

            const double step = 0.002 + 0.05 * (double) (blocks % 17) / 17.0; // radians per sample
            const float amplitude = 0.1f + 1.9f * (float) (blocks % 13) / 13.0f;

            for (int i = 0; i < n; ++i, phase += step)
            {
                buffer.setSample (0, i, amplitude * (float) std::sin (phase));
                buffer.setSample (1, i, amplitude * (float) std::sin (1.3 * phase + 1.0));
            }

            if (blocks % 29 == 0 && n > 0)
                buffer.setSample ((int) (blocks % 2), (int) (random() % (unsigned) n), hostile[blocks % 5]);

            processor.processBlock (buffer, midi);

            for (int channel = 0; channel < 2 && failure.empty(); ++channel)
                for (int i = 0; i < n && failure.empty(); ++i)
                    if (const float v = buffer.getSample (channel, i); !(std::abs (v) <= bound))
                        failure = "block " + std::to_string (blocks) + " channel " + std::to_string (channel)
                                  + " sample " + std::to_string (i) + ": " + std::to_string (v);

            const float levels[] = { processor.curveInputLevel.load(),
                                     processor.originalLevel.load(),
                                     processor.compressedLevel.load() };

            for (const float level : levels)
                if (!std::isfinite (level) && failure.empty())
                    failure =
                        "block " + std::to_string (blocks) + ": a level value " + std::to_string (level);

            ++blocks;
            std::this_thread::yield();
        }
    }

    std::atomic<bool> stop { false };

    // Read only after the thread has been joined.
    long blocks = 0;
    std::string failure;

private:
    static constexpr int maxBlockSize = 2048;
    CompressorAudioProcessor& processor;
};

//==============================================================================
// The host thread: all six parameters automated in every round, and between rounds
// state saves, restores of good and bad blobs, prepareToPlay and releaseResources.
// When told to stop, it waits until the message thread has a settled editor open and
// then sets its final values.
class HostLoop
{
public:
    explicit HostLoop (CompressorAudioProcessor& p)
        : processor (p)
    {
    }

    void run()
    {
        std::mt19937 random (11);
        std::vector<juce::MemoryBlock> savedStates;

        while (!stop.load())
        {
            for (size_t i = 0; i < 6; ++i)
            {
                std::uniform_real_distribution<float> value (ranges[i].minimum, ranges[i].maximum);
                setParameter (processor, i, value (random));
            }

            if (rounds % 8 == 0)
            {
                juce::MemoryBlock state;
                processor.getStateInformation (state);

                if (savedStates.size() < 16)
                    savedStates.push_back (state);
                else
                    savedStates[(size_t) rounds % savedStates.size()] = state;
            }

            if (rounds % 8 == 4 && !savedStates.empty())
            {
                const auto& state = savedStates[random() % savedStates.size()];

                switch (random() % 3)
                {
                    case 0: // a saved state
                        processor.setStateInformation (state.getData(), (int) state.getSize());
                        break;
                    case 1: // cut short: ignored, or restored from what still parses
                        processor.setStateInformation (state.getData(), (int) (random() % state.getSize()));
                        break;
                    default: // not ours: ignored
                    {
                        juce::MemoryBlock junk (state);
                        static_cast<char*> (junk.getData())[random() % 4] ^= 0x20;
                        processor.setStateInformation (junk.getData(), (int) junk.getSize());
                        break;
                    }
                }
            }

            if (rounds % 16 == 10)
                processor.prepareToPlay (rounds % 32 == 10 ? 44100.0 : 96000.0, 64 << (rounds % 5));

            if (rounds % 16 == 14)
                processor.releaseResources();

            ++rounds;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }

        setFinalValues (random);
    }

    std::atomic<bool> stop { false };
    std::atomic<bool> finalEditorReady { false };
    std::atomic<bool> done { false };

    // Read only after the thread has been joined.
    long rounds = 0;
    RawValues finalValues {};
    std::string failure;

private:
    // Values from a quarter-dB grid, picked so that the open editor's 3 dB rule moves
    // nothing whatever order its controls learn of them in: the ceiling at least 3 dB
    // above the threshold the editor may still hold, and the threshold at least 3 dB
    // below either ceiling.
    void setFinalValues (std::mt19937& random)
    {
        const auto deadline = Clock::now() + handOverDeadline;

        while (!finalEditorReady.load())
        {
            if (Clock::now() > deadline)
            {
                failure = "the message thread never opened its last editor";
                done = true;
                return;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        // The editor compares the values as its controls and the working settings hold
        // them: the parameters' own snapped values, in double precision.
        const auto settled = rawValues (processor);
        const double settledCeiling = settled[0];
        const double settledThreshold = settled[1];

        auto pick = [this, &random] (size_t index, auto allowed)
        {
            auto& p = parameter (processor, index);
            std::vector<float> candidates;

            for (float v = ranges[index].minimum; v <= ranges[index].maximum; v += 0.25f)
                if (const float snapped = p.convertFrom0to1 (p.convertTo0to1 (v)); allowed ((double) snapped))
                    candidates.push_back (snapped);

            return candidates[random() % candidates.size()];
        };

        auto anything = [] (double) { return true; };

        const double ceiling = pick (0, [&] (double c) { return !(settledThreshold + 3.0 > c); });
        const double threshold =
            pick (1,
                  [&] (double t)
                  { return !(t + 3.0 > ceiling) && !(t > settledCeiling - 3.0) && !(t > ceiling - 3.0); });

        finalValues = { (float) ceiling,    (float) threshold,      pick (2, anything),
                        pick (3, anything), (float) (random() % 3), (float) (random() % 6) };

        for (size_t i = 0; i < 6; ++i)
            setParameter (processor, i, finalValues[i]);

        processor.prepareToPlay (48000.0, 512);

        // Its own state back: nothing changes.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());

        done = true;
    }

    CompressorAudioProcessor& processor;
};

//==============================================================================
// The message thread's part: editors opened and closed as a host's window does it,
// their timers running, their controls moved as a user moves them, painted into images.
struct EditorActivity
{
    long editorsOpened = 0;
    long paints = 0;
    long controlMoves = 0;
};

CompressorAudioProcessorEditor* asOurEditor (juce::AudioProcessorEditor* editor)
{
    return dynamic_cast<CompressorAudioProcessorEditor*> (editor);
}

void paintIntoImage (juce::Component& editor, EditorActivity& activity)
{
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    ASSERT_EQ (image.getWidth(), 800);
    ++activity.paints;
}

void moveAControl (CompressorAudioProcessorEditor& editor, std::mt19937& random, EditorActivity& activity)
{
    auto within = [&random] (double minimum, double maximum)
    { return std::uniform_real_distribution<double> (minimum, maximum) (random); };

    switch (random() % 8)
    {
        case 0:
            editor.ceilingSlider.setValue (within (-33.0, 0.0), juce::sendNotificationSync);
            break;
        case 1:
            editor.thresholdSlider.setValue (within (-36.0, -3.0), juce::sendNotificationSync);
            break;
        case 2:
            editor.downliftSlider.setValue (within (0.0, 6.0), juce::sendNotificationSync);
            break;
        case 3:
            editor.gainSlider.setValue (within (-12.0, 12.0), juce::sendNotificationSync);
            break;
        case 4:
            editor.zoomSlider.setValue (within (1.0, 12.0), juce::sendNotificationSync);
            break;
        case 5:
            editor.curveModeBox.setSelectedId (1 + (int) (random() % 3), juce::sendNotificationSync);
            break;
        case 6:
            editor.backColorBox.setSelectedId (1 + (int) (random() % 6), juce::sendNotificationSync);
            break;
        default:
            editor.showOriginalButton.triggerClick();
            break;
    }

    ++activity.controlMoves;
}

// One window from opening to closing, for lifetime.
void runOneEditor (CompressorAudioProcessor& processor,
                   std::mt19937& random,
                   std::chrono::milliseconds lifetime,
                   EditorActivity& activity)
{
    std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
    auto* editor = asOurEditor (window.get());
    ASSERT_NE (editor, nullptr);
    ++activity.editorsOpened;

    const auto end = Clock::now() + lifetime;

    while (Clock::now() < end)
    {
        runFor ((int) (1 + random() % 8));

        if (random() % 3 == 0)
            moveAControl (*editor, random, activity);

        if (random() % 4 == 0)
            editor->timerCallback();

        paintIntoImage (*editor, activity);
    }
}
} // namespace

//==============================================================================
TEST (ConcurrencyStress, AudioHostAndMessageThreadsAtOnce)
{
    UpdateCheck::setServerForTesting ("http://127.0.0.1:1"); // refused at once, no network

    {
        CompressorAudioProcessor processor;
        processor.prepareToPlay (48000.0, 2048);

        AudioLoop audio (processor);
        HostLoop host (processor);
        EditorActivity activity;
        std::mt19937 random (3);

        std::thread audioThread ([&audio] { audio.run(); });
        std::thread hostThread ([&host] { host.run(); });

        // However the test body ends, both threads are stopped and joined before the
        // processor goes.
        struct Joiner
        {
            ~Joiner() { join(); }

            void join()
            {
                host.stop = true;
                host.finalEditorReady = true;

                if (hostThread.joinable())
                    hostThread.join();

                audio.stop = true;

                if (audioThread.joinable())
                    audioThread.join();
            }

            AudioLoop& audio;
            HostLoop& host;
            std::thread& audioThread;
            std::thread& hostThread;
        } joiner { audio, host, audioThread, hostThread };

        const auto end = Clock::now() + std::chrono::duration<double> (runSeconds());

        while (Clock::now() < end && !::testing::Test::HasFatalFailure())
        {
            runOneEditor (processor, random, std::chrono::milliseconds (20 + random() % 200), activity);

            // Now and then no window for a while: the processor on its own.
            if (random() % 4 == 0)
                runFor ((int) (random() % 50));
        }

        // The hand-over: the host stops automating, the message thread opens one more editor
        // and lets it settle, then the host sets its final values while that editor stays
        // open and the audio goes on.
        host.stop = true;
        deliverPendingMessages();

        std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
        auto* editor = asOurEditor (window.get());
        ASSERT_NE (editor, nullptr);
        deliverPendingMessages();
        host.finalEditorReady = true;

        const auto deadline = Clock::now() + handOverDeadline;

        while (!host.done.load() && Clock::now() < deadline)
        {
            runFor (5);
            paintIntoImage (*editor, activity);
        }

        deliverPendingMessages();
        paintIntoImage (*editor, activity);

        joiner.join();

        ASSERT_TRUE (host.failure.empty()) << host.failure;
        EXPECT_TRUE (audio.failure.empty()) << audio.failure;

        // Every thread did its part.
        EXPECT_GT (audio.blocks, 0);
        EXPECT_GT (host.rounds, 0);
        EXPECT_GT (activity.editorsOpened, 0);
        EXPECT_GT (activity.controlMoves, 0);

        // The parameters hold the host's last values, exactly.
        const auto raw = rawValues (processor);

        for (size_t i = 0; i < 6; ++i)
        {
            SCOPED_TRACE (ParameterIDs::inHostOrder[i]);
            EXPECT_EQ (raw[i], host.finalValues[i]);
        }

        // The open editor's controls show them and the working settings hold them.
        EXPECT_EQ ((float) editor->ceilingSlider.getValue(), raw[0]);
        EXPECT_EQ ((float) editor->thresholdSlider.getValue(), raw[1]);
        EXPECT_EQ ((float) editor->downliftSlider.getValue(), raw[2]);
        EXPECT_EQ ((float) editor->gainSlider.getValue(), raw[3]);
        EXPECT_EQ (editor->curveModeBox.getSelectedId(), (int) raw[4] + 1);
        EXPECT_EQ (editor->backColorBox.getSelectedId(), (int) raw[5] + 1);

        EXPECT_EQ (processor.ceilingDb.load(), raw[0]);
        EXPECT_EQ (processor.thresholdDb.load(), raw[1]);
        EXPECT_EQ (processor.downliftDb.load(), raw[2]);
        EXPECT_EQ (processor.gainDb.load(), raw[3]);
        EXPECT_EQ (processor.curveModeId.load (std::memory_order_relaxed), (int) raw[4] + 1);
        EXPECT_EQ (processor.backColorId.load (std::memory_order_relaxed), (int) raw[5] + 1);

        window.reset();
        deliverPendingMessages();

        // And the state that the processor saves now carries them into another instance.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        CompressorAudioProcessor second;
        second.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (rawValues (second), raw);

        std::cout << "[ figures  ] " << audio.blocks << " audio blocks, " << host.rounds << " host rounds, "
                  << activity.editorsOpened << " editors, " << activity.paints << " paints, "
                  << activity.controlMoves << " control moves" << std::endl;
    }

    // The version checks of all those windows wind up before the next test.
    const auto deadline = Clock::now() + handOverDeadline;

    while (UpdateCheck::getNumPendingAnswers() > 0 && Clock::now() < deadline)
        runFor (5);

    UpdateCheck::setServerForTesting ({});
}
