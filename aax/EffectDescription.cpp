#include "aax/EffectDescription.h"

#include "aax/AAXInstance.h"
#include "aax/StemFormats.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

#include <vector>

static_assert (JucePlugin_AAXCategory == VELMORA_AAX_CATEGORY, "the AAX category has one value");
static_assert (VELMORA_AAX_VERSION_CODE == JucePlugin_VersionCode,
               "the package version is the plug-in version");

namespace VelmoraAAX
{
namespace
{
    using BusesLayout = juce::AudioProcessor::BusesLayout;

    // Meter parameters carry category group 2 in the upper 16 bits of their category.
    bool isMeterParameter (const juce::AudioProcessorParameter& parameter)
    {
        return ((unsigned int) parameter.getCategory() >> 16) == 2;
    }

    // Meters are numbered on from the four-character code "Metr".
    AAX_CTypeID meterID (int meterIndex)
    {
        constexpr auto firstMeterID = (AAX_CTypeID) (('M' << 24) | ('e' << 16) | ('t' << 8) | 'r');
        return firstMeterID + (AAX_CTypeID) meterIndex;
    }

    // One meter description per meter parameter, in parameter order; returns their number.
    int addMeterDescriptions (const juce::AudioProcessor& processor, AAX_IEffectDescriptor& effect)
    {
        int numMeters = 0;

        for (auto* parameter : processor.getParameters())
        {
            if (!isMeterParameter (*parameter))
                continue;

            if (auto* properties = effect.NewPropertyMap())
                effect.AddMeterDescription (meterID (numMeters++),
                                            parameter->getName (1024).toRawUTF8(),
                                            properties);
        }

        return numMeters;
    }

    BusesLayout defaultLayoutWithEveryBusEnabled (const juce::AudioProcessor& processor)
    {
        BusesLayout layout;

        for (const auto isInput : { true, false })
            for (int i = 0; i < processor.getBusCount (isInput); ++i)
                if (auto* bus = processor.getBus (isInput, i))
                    (isInput ? layout.inputBuses : layout.outputBuses).add (bus->getDefaultLayout());

        return layout;
    }

    // Finds a complete bus layout with these main buses that the processor accepts: every bus
    // starts enabled with its default layout, each main bus then takes the asked-for set (the
    // processor adjusting the other buses as its rule requires), and the further buses are
    // disabled, or the second input becomes a mono side chain where the processor wants one.
    bool findLayoutForMainBuses (const juce::AudioProcessor& processor,
                                 const juce::AudioChannelSet& mainInput,
                                 const juce::AudioChannelSet& mainOutput,
                                 BusesLayout& result)
    {
        auto layout = defaultLayoutWithEveryBusEnabled (processor);

        if (auto* bus = processor.getBus (true, 0))
            if (!bus->isLayoutSupported (mainInput, &layout))
                return false;

        if (auto* bus = processor.getBus (false, 0))
            if (!bus->isLayoutSupported (mainOutput, &layout))
                return false;

        // Fitting the output must not have moved the input away from the asked-for set.
        if (processor.getBusCount (true) > 0 && layout.getMainInputChannelSet() != mainInput)
            return false;

        auto mainsOnly = layout;

        for (int i = 1; i < mainsOnly.inputBuses.size(); ++i)
            mainsOnly.inputBuses.getReference (i) = juce::AudioChannelSet::disabled();

        for (int i = 1; i < mainsOnly.outputBuses.size(); ++i)
            mainsOnly.outputBuses.getReference (i) = juce::AudioChannelSet::disabled();

        if (mainsOnly.inputBuses.size() > 1)
        {
            auto withSideChain = mainsOnly;
            withSideChain.inputBuses.getReference (1) = juce::AudioChannelSet::mono();

            if (processor.checkBusesLayoutSupported (withSideChain))
            {
                result = withSideChain;
                return true;
            }
        }

        if (!processor.checkBusesLayoutSupported (mainsOnly))
            return false;

        result = mainsOnly;
        return true;
    }

    void describeComponent (AAX_IComponentDescriptor& component,
                            AAX_EStemFormat inputFormat,
                            AAX_EStemFormat outputFormat,
                            const BusesLayout& layout,
                            const juce::AudioProcessor& processor,
                            int numMeters)
    {
        component.AddAudioIn (ContextField::inputChannels);
        component.AddAudioOut (ContextField::outputChannels);
        component.AddAudioBufferLength (ContextField::bufferLength);
        component.AddDataInPort (ContextField::bypass, sizeof (int32_t));
        component.AddPrivateData (ContextField::instanceData, sizeof (InstanceData));
        component.AddPrivateData (ContextField::preparedFlag, sizeof (int32_t));

        if (numMeters > 0)
        {
            std::vector<AAX_CTypeID> meterIDs;

            for (int i = 0; i < numMeters; ++i)
                meterIDs.push_back (meterID (i));

            component.AddMeters (ContextField::meterTaps, meterIDs.data(), (uint32_t) meterIDs.size());
        }
        else
        {
            component.AddPrivateData (ContextField::meterTaps, sizeof (uintptr_t));
        }

        auto* properties = component.NewPropertyMap();
        jassert (properties != nullptr);

        const auto mainInput = layout.getMainInputChannelSet();
        const auto mainOutput = layout.getMainOutputChannelSet();

        if (properties != nullptr)
        {
            properties->AddProperty (AAX_eProperty_ManufacturerID, JucePlugin_AAXManufacturerCode);
            properties->AddProperty (AAX_eProperty_ProductID, JucePlugin_AAXProductId);
            properties->AddProperty (AAX_eProperty_CanBypass, JucePlugin_AAXDisableBypass ? 0 : 1);
            properties->AddProperty (AAX_eProperty_InputStemFormat, inputFormat);
            properties->AddProperty (AAX_eProperty_OutputStemFormat, outputFormat);
            properties->AddProperty (AAX_eProperty_PlugInID_Native,
                                     processor.getAAXPluginIDForMainBusConfig (mainInput, mainOutput, false));
            properties->AddProperty (AAX_eProperty_PlugInID_AudioSuite,
                                     processor.getAAXPluginIDForMainBusConfig (mainInput, mainOutput, true));
            properties->AddProperty (AAX_eProperty_Constraint_MultiMonoSupport,
                                     JucePlugin_AAXDisableMultiMono ? 0 : 1);
            properties->AddProperty (AAX_eProperty_ObservesTransportState, 1);
        }

        if (layout.getChannelSet (true, 1) == juce::AudioChannelSet::mono())
        {
            component.AddSideChainIn (ContextField::sideChainChannels);

            if (properties != nullptr)
                properties->AddProperty (AAX_eProperty_SupportsSideChainInput, 1);
        }
        else
        {
            component.AddPrivateData (ContextField::sideChainChannels, sizeof (uintptr_t));
        }

        // Output buses after the first become auxiliary output stems, up to 15 of them.
        const auto numAuxOutputs = juce::jlimit (0, 15, layout.outputBuses.size() - 1);

        for (int busIndex = 1; busIndex <= numAuxOutputs; ++busIndex)
        {
            const auto set = layout.getChannelSet (false, busIndex);

            if (set.isDisabled())
                break;

            if (const auto auxFormat = stemFormatForChannelSet (set))
                if (auto* bus = processor.getBus (false, busIndex))
                    component.AddAuxOutputStem (0, *auxFormat, bus->getName().toRawUTF8());
        }

        component.AddProcessProc_Native (processInstances, properties);
    }

    // Walks every pair of input and output stem formats and describes a component for each
    // pair that the host supports and the processor accepts.
    void describeComponents (AAX_IEffectDescriptor& effect,
                             const juce::AudioProcessor& processor,
                             const AAX_IFeatureInfo* stemFormatInfo,
                             int numMeters)
    {
        const std::vector<AAX_EStemFormat> allFormats (stemFormatsInWalkOrder.begin(),
                                                       stemFormatsInWalkOrder.end());
        const std::vector<AAX_EStemFormat> noStem { AAX_eStemFormat_None };

        const auto& inputFormats = processor.getBusCount (true) > 0 ? allFormats : noStem;
        const auto& outputFormats = processor.getBusCount (false) > 0 ? allFormats : noStem;

        for (const auto inputFormat : inputFormats)
        {
            for (const auto outputFormat : outputFormats)
            {
                if (!hostSupportsStemFormat (inputFormat, stemFormatInfo)
                    || !hostSupportsStemFormat (outputFormat, stemFormatInfo))
                    continue;

                BusesLayout layout;

                if (!findLayoutForMainBuses (processor,
                                             channelSetForStemFormat (inputFormat),
                                             channelSetForStemFormat (outputFormat),
                                             layout))
                    continue;

                // A host that gives no descriptor for a pair simply does not get that pair.
                if (auto* component = effect.NewComponentDescriptor())
                {
                    describeComponent (*component, inputFormat, outputFormat, layout, processor, numMeters);
                    effect.AddComponent (component);
                }
            }
        }
    }

    void describeEffect (AAX_IEffectDescriptor& effect,
                         const AAX_IFeatureInfo* stemFormatInfo,
                         TemporaryProcessorFactory createProcessor)
    {
        // Lives for this function only: it is never prepared, processes nothing and opens no
        // window; it only answers its names, parameters, bus layouts and plug-in IDs.
        const auto processor = createProcessor();
        jassert (processor != nullptr);

        if (processor == nullptr)
            return;

        auto names = processor->getAlternateDisplayNames();
        names.insert (0, JucePlugin_Name);
        names.removeDuplicates (false);

        for (const auto& name : names)
            effect.AddName (name.toRawUTF8());

        effect.AddCategory (JucePlugin_AAXCategory);

        const auto numMeters = addMeterDescriptions (*processor, effect);

        effect.AddProcPtr (reinterpret_cast<void*> (&createEffectGUI), kAAX_ProcPtrID_Create_EffectGUI);
        effect.AddProcPtr (reinterpret_cast<void*> (&createEffectParameters),
                           kAAX_ProcPtrID_Create_EffectParameters);

        describeComponents (effect, *processor, stemFormatInfo, numMeters);
    }
} // namespace

std::unique_ptr<juce::AudioProcessor> createTemporaryProcessor()
{
    return juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_AAX);
}

AAX_Result describePlugIn (AAX_ICollection& collection, TemporaryProcessorFactory createProcessor)
{
    // Making a processor needs the framework's message-thread services; the host may call
    // this before anything else of the module has run. Reference-counted, so a host that
    // already holds them keeps them.
    const juce::ScopedJuceInitialiser_GUI framework;

    std::unique_ptr<const AAX_IFeatureInfo> stemFormatInfo;

    if (auto* host = collection.DescriptionHost())
        stemFormatInfo.reset (host->AcquireFeatureProperties (AAXATTR_ClientFeature_StemFormat));

    auto* effect = collection.NewDescriptor();

    if (effect == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    describeEffect (*effect, stemFormatInfo.get(), createProcessor);

    collection.AddEffect (JUCE_STRINGIFY (JucePlugin_AAXIdentifier), effect);
    collection.SetManufacturerName (JucePlugin_Manufacturer);
    collection.AddPackageName (JucePlugin_Desc);
    collection.AddPackageName (JucePlugin_Name);
    collection.SetPackageVersion (VELMORA_AAX_VERSION_CODE);

    return AAX_SUCCESS;
}
} // namespace VelmoraAAX
