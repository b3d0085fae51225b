#pragma once

// The step of the audio path's two peak meters (the input's magnitude and the output before
// the gain), one per sample. Free of the framework, so that the block function and the
// benchmark take the very same step.

namespace PeakMeter
{
// Up to `value` when it is above the meter, else 0.001 of the distance towards it. The
// decayed value always lies between the meter and `value`, so "value above the decayed
// value" picks the same side as "value above the meter", and the step is a plain maximum
// without a branch.
inline float step (float meter, float value) noexcept
{
    const float decayed = meter - (meter - value) * 0.001f;
    return value > decayed ? value : decayed;
}
} // namespace PeakMeter
