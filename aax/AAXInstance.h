#pragma once

#include "aax/AAXHostInterface.h"

#include <cstddef>
#include <cstdint>

namespace VelmoraAAX
{
// The algorithm context: the block of fields that the host fills for every instance before
// each call of the process procedure. The host learns its layout from the component
// description, field by field, so no field may be left out; placeholders stand where the
// plug-in has no meters and no side chain.
struct AlgorithmContext
{
    float* const* inputChannels;  // one pointer per input channel
    float* const* outputChannels; // one pointer per output channel
    int32_t* bufferLength;        // samples in this pass
    int32_t* bypass;              // nonzero while the host bypasses the instance
    void* instanceData;           // private: the instance this context belongs to
    int32_t* preparedFlag;        // private: nonzero once the instance can process
    float* const* meterTaps;      // placeholder (no meters)
    int32_t* sideChainChannels;   // placeholder (no side chain)
};

// A field's index is its position in the context, counted in pointer widths.
namespace ContextField
{
    constexpr AAX_CFieldIndex indexOf (std::size_t offset)
    {
        return (AAX_CFieldIndex) (offset / sizeof (void*));
    }

    constexpr AAX_CFieldIndex inputChannels = indexOf (offsetof (AlgorithmContext, inputChannels));
    constexpr AAX_CFieldIndex outputChannels = indexOf (offsetof (AlgorithmContext, outputChannels));
    constexpr AAX_CFieldIndex bufferLength = indexOf (offsetof (AlgorithmContext, bufferLength));
    constexpr AAX_CFieldIndex bypass = indexOf (offsetof (AlgorithmContext, bypass));
    constexpr AAX_CFieldIndex instanceData = indexOf (offsetof (AlgorithmContext, instanceData));
    constexpr AAX_CFieldIndex preparedFlag = indexOf (offsetof (AlgorithmContext, preparedFlag));
    constexpr AAX_CFieldIndex meterTaps = indexOf (offsetof (AlgorithmContext, meterTaps));
    constexpr AAX_CFieldIndex sideChainChannels = indexOf (offsetof (AlgorithmContext, sideChainChannels));
} // namespace ContextField

// What the instance-data field holds: the instance's data model.
struct InstanceData
{
    AAX_IEffectParameters* parameters;
};

// Creation function of the instance's data model. An AAX host calls it once for every
// instance it inserts, before anything else, and deletes the object when the instance goes:
// the object owns the instance's processor, created while the framework marks AAX as the
// wrapper type being created.
AAX_IEffectParameters* createEffectParameters();

// Creation function of the instance's window side. An AAX host calls it when the user opens
// the instance's window and deletes the object when the window closes; it would then hand
// the object the instance's data model, whose processor makes the editor.
AAX_IEffectGUI* createEffectGUI();

// The native process procedure. An AAX host calls it on its audio thread with the context
// blocks of the instances that run in this pass. Running the processor on those blocks is
// the job of the framework's AAX layer, which is not available in this build, so the
// procedure touches none of the host's buffers.
void processInstances (void* const instancesBegin[], const void* instancesEnd);
} // namespace VelmoraAAX
