#pragma once

#include "aax/AAXHostInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace VelmoraAAX
{
// Makes the processor that the description asks which channel layouts it accepts.
using TemporaryProcessorFactory = std::unique_ptr<juce::AudioProcessor> (*)();

// The plug-in's processor, made through the framework's creation entry while the framework
// marks AAX as the wrapper type being created.
std::unique_ptr<juce::AudioProcessor> createTemporaryProcessor();

// Describes the plug-in into the host's collection: the effect with its names, category,
// creation functions and one component per accepted channel layout, then the package.
// The temporary processor comes from the factory and is deleted again before the package is
// described. Returns AAX_ERROR_NULL_OBJECT, describing nothing, when the collection gives no
// effect descriptor; otherwise AAX_SUCCESS, whatever the host answers to the single calls.
AAX_Result describePlugIn (AAX_ICollection& collection, TemporaryProcessorFactory createProcessor);
} // namespace VelmoraAAX
