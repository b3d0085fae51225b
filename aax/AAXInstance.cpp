#include "aax/AAXInstance.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

#include <memory>

namespace VelmoraAAX
{
namespace
{
    class EffectParameters final : public AAX_IEffectParameters
    {
    public:
        EffectParameters()
            : processor (juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_AAX))
        {
        }

    private:
        // Declared first so that the framework is up before the processor exists and
        // stays up until it is gone.
        juce::ScopedJuceInitialiser_GUI framework;
        std::unique_ptr<juce::AudioProcessor> processor;
    };

    class EffectGUI final : public AAX_IEffectGUI
    {
    private:
        juce::ScopedJuceInitialiser_GUI framework;
    };
} // namespace

AAX_IEffectParameters* createEffectParameters()
{
    return new EffectParameters();
}

AAX_IEffectGUI* createEffectGUI()
{
    return new EffectGUI();
}

void processInstances (void* const[], const void*) {}
} // namespace VelmoraAAX
