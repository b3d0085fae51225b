#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>

// The plug-in's two kinds of parameter, which never take a value that is not a number.
//
// The framework clamps an infinite value to a range's ends, but NaN passes its clamp and every
// comparison on the way (all are false for it): a host that sends NaN, by a misbehaving
// automation or by the text "nan" typed into its parameter field, would make a setting NaN,
// the audio loud or silent, a knob that never settles and a save that keeps it.
//
// Every value that enters a parameter is converted through its range, whatever the path: the
// host's normalised value in the value setter (the edit controller's change on the message
// thread, the processing call's on the audio thread), the text conversion, the parameter
// state's restore, and the editor's attachments, which are handed the host's number as it
// came and convert it themselves. So the guard sits in the range, once: NaN converts to the
// parameter's current value, in both directions, and nothing changes. Any other value converts
// exactly as the framework's own range converts it, bit for bit, so IDs, ranges, steps,
// defaults, texts and saved states stay what hosts and projects know.

namespace FiniteParameters
{
// `plain` with NaN mapped to a current value: convertFrom0to1 gives currentValue() for it,
// convertTo0to1 the current value's proportion, and snapToLegalValue passes it on for those
// two to map. Every other value goes to `plain` unchanged. Calls currentValue on the thread
// that converts (the audio thread among them), so it must only read an atomic.
//
// The current value is one the parameter already holds, snapped; snapping it again gives it
// back bit for bit, so a parameter set to NaN is left exactly as it was.
inline juce::NormalisableRange<float> ignoringNaN (const juce::NormalisableRange<float>& plain,
                                                   std::function<float()> currentValue)
{
    // Each function is handed this range's start and end, which are plain's own.
    juce::NormalisableRange<float> range (
        plain.start,
        plain.end,
        [plain, currentValue] (float, float, float proportion)
        { return std::isnan (proportion) ? currentValue() : plain.convertFrom0to1 (proportion); },
        [plain, currentValue] (float, float, float value)
        { return plain.convertTo0to1 (std::isnan (value) ? currentValue() : value); },
        [plain] (float, float, float value)
        { return std::isnan (value) ? value : plain.snapToLegalValue (value); });

    // Read by whoever rebuilds the range from its fields, a slider attachment among them.
    range.interval = plain.interval;
    range.skew = plain.skew;
    range.symmetricSkew = plain.symmetricSkew;
    return range;
}
} // namespace FiniteParameters

// A dB setting: the framework's float parameter on a linear range from minimum to maximum in
// steps of 0.01, exactly as its constructor from minimum, maximum and default makes it.
class FiniteFloatParameter final : public juce::AudioParameterFloat
{
public:
    FiniteFloatParameter (const juce::ParameterID& parameterID,
                          const juce::String& parameterName,
                          float minimum,
                          float maximum,
                          float defaultValue)
        : juce::AudioParameterFloat (parameterID, parameterName, minimum, maximum, defaultValue)
        , finiteRange (FiniteParameters::ignoringNaN (juce::AudioParameterFloat::getNormalisableRange(),
                                                      [this] { return get(); }))
    {
    }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return finiteRange; }

private:
    const juce::NormalisableRange<float> finiteRange;
};

// A choice: the framework's choice parameter, its value the choice index.
class FiniteChoiceParameter final : public juce::AudioParameterChoice
{
public:
    FiniteChoiceParameter (const juce::ParameterID& parameterID,
                           const juce::String& parameterName,
                           const juce::StringArray& choiceNames,
                           int defaultIndex)
        : juce::AudioParameterChoice (parameterID, parameterName, choiceNames, defaultIndex)
        , finiteRange (FiniteParameters::ignoringNaN (juce::AudioParameterChoice::getNormalisableRange(),
                                                      [this] { return static_cast<float> (getIndex()); }))
    {
    }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return finiteRange; }

private:
    const juce::NormalisableRange<float> finiteRange;
};
