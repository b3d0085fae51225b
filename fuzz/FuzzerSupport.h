#pragma once

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The two entry points libFuzzer calls, which each target defines.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace FuzzInputs
{
// The framework set up once for the whole run, on the fuzzing thread, which thereby is
// the message thread: processors start timers and their parameter state posts updates.
// Never torn down: the run ends with the process.
inline void initialiseFrameworkOnce()
{
    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (framework);
}

// A failed check is a finding: libFuzzer catches the abort and saves the input.
inline void reportFinding (const std::string& failure)
{
    if (failure.empty())
        return;

    std::fprintf (stderr, "\n*** check failed: %s\n", failure.c_str());
    std::abort();
}
} // namespace FuzzInputs
