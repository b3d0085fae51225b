#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// Every test binary runs with the framework initialised for GUI work, on this thread as
// the message thread, so that timers, asynchronous notifications, components and fonts
// behave as they do inside a host.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
