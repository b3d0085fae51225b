#include "processor/FiniteParameters.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

juce::AudioProcessorValueTreeState::ParameterLayout CompressorAudioProcessor::createParameterLayout()
{
    // Host order: the order of this list. Every float parameter moves in 0.01 dB steps
    // on a linear range; no unit label, no text functions of our own. Both kinds are the
    // framework's, ignoring a value that is not a number (FiniteParameters.h).
    auto makeDb = [] (const char* id, const char* name, float minDb, float maxDb, float defaultDb)
    {
        return std::make_unique<FiniteFloatParameter> (juce::ParameterID { id, 0 },
                                                       name,
                                                       minDb,
                                                       maxDb,
                                                       defaultDb);
    };

    auto makeChoice =
        [] (const char* id, const char* name, const juce::StringArray& choices, int defaultIndex)
    {
        return std::make_unique<FiniteChoiceParameter> (juce::ParameterID { id, 0 },
                                                        name,
                                                        choices,
                                                        defaultIndex);
    };

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    parameters.push_back (makeDb (ParameterIDs::topValue, "Ceiling", -33.0f, 0.0f, -18.0f));
    parameters.push_back (makeDb (ParameterIDs::midValue, "Threshold", -36.0f, -3.0f, -12.0f));
    parameters.push_back (makeDb (ParameterIDs::lowValue, "Downlift", 0.0f, 6.0f, 0.0f));
    parameters.push_back (makeDb (ParameterIDs::gain, "Gain", -12.0f, 12.0f, 0.0f));
    parameters.push_back (
        makeChoice (ParameterIDs::curveMode, "CurveMode", { "Linear", "Quadratic", "Bezier" }, 1));
    parameters.push_back (
        makeChoice (ParameterIDs::backColor,
                    "BackColor",
                    { "Vibrato", "Crescendo", "Rhapsody", "Staccato", "Tremolo", "Arpeggio" },
                    0));

    return { parameters.begin(), parameters.end() };
}

void CompressorAudioProcessor::storeWorkingSetting (int parameterIndex, float rawValue)
{
    // dB values are taken as they are; a choice index becomes its item number by a float
    // addition of 1 and truncation toward zero.
    switch (parameterIndex)
    {
        case 0:
            ceilingDb.store (rawValue);
            break;
        case 1:
            thresholdDb.store (rawValue);
            break;
        case 2:
            downliftDb.store (rawValue);
            break;
        case 3:
            gainDb.store (rawValue);
            break;
        case 4:
            curveModeId.store (static_cast<int> (rawValue + 1.0f), std::memory_order_relaxed);
            break;
        case 5:
            backColorId.store (static_cast<int> (rawValue + 1.0f), std::memory_order_relaxed);
            break;
        default:
            jassertfalse;
            break;
    }
}

void CompressorAudioProcessor::copyParametersToWorkingSettings()
{
    // Values are copied as the parameters hold them: no clamping, no 3 dB coupling.
    for (size_t i = 0; i < rawParameterValues.size(); ++i)
        storeWorkingSetting (static_cast<int> (i), rawParameterValues[i]->load());
}

void CompressorAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Called on whichever thread changed the parameter, the audio thread included
    // (VST3 automation): comparing six short IDs allocates nothing and takes no lock.
    const auto& ids = ParameterIDs::inHostOrder;

    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (parameterID == ids[i])
        {
            storeWorkingSetting (static_cast<int> (i), newValue);
            return;
        }
    }
}

void CompressorAudioProcessor::prepareToPlay (double, int)
{
    // The algorithm counts in samples: neither the rate nor the block size matters.
    copyParametersToWorkingSettings();
}

void CompressorAudioProcessor::timerCallback()
{
    copyParametersToWorkingSettings();
    stopTimer();
}
