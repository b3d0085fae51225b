/*
 * Implements a recording AAX description host for tests. Each interface call the plug-in makes is
 * appended as text to a log or to a per-component call list, and is answered with a configurable
 * result. The collection hands out one effect descriptor that writes into the same log, prefixing
 * its entries with "effect." so that collectionCalls can filter them out. Descriptors own the
 * components and property maps they hand out, so those pointers stay valid for inspection
 * afterwards. Feature infos and their property maps are deleted by the plug-in itself, and count
 * acquisitions and live instances in Handouts so that a leak shows up as a nonzero live count.
 */
#include "RecordingHost.h"

#include <algorithm>
#include <cstdio>

namespace RecordingHost
{
namespace
{
    // The same prefix both tags effect-level entries and strips them in collectionCalls, so the
    // two stay in step.
    const std::string effectPrefix = "effect.";

    // Uppercase hex with a 0x prefix; for example, 258 gives "0x102". Sixteen bytes hold the
    // longest result, "0xFFFFFFFF", plus the terminator.
    std::string hex (uint32_t value)
    {
        char text[16];
        std::snprintf (text, sizeof (text), "0x%X", value);
        return text;
    }

    // Builds "call index", for example "AudioIn 0"; the overload below appends a size, as in
    // "PrivateData 6 8".
    std::string field (const char* call, AAX_CFieldIndex index)
    {
        return std::string (call) + " " + std::to_string (index);
    }

    std::string field (const char* call, AAX_CFieldIndex index, int64_t size)
    {
        return field (call, index) + " " + std::to_string (size);
    }

    // Handed to the plug-in as a raw pointer that the plug-in deletes; the constructor and
    // destructor move the host's featureInfos counters.
    class FeatureInfo : public AAX_IFeatureInfo
    {
    public:
        FeatureInfo (const DescriptionHost& hostToUse)
            : host (hostToUse)
        {
            ++host.featureInfos.acquired;
            ++host.featureInfos.live;
        }

        ~FeatureInfo() override { --host.featureInfos.live; }

        AAX_Result SupportLevel (AAX_ESupportLevel& level) const override
        {
            // support is read without a check because AcquireFeatureProperties creates a
            // FeatureInfo only when it has a value.
            level = host.support->level;
            return AAX_SUCCESS;
        }

        const AAX_IPropertyMap* AcquireProperties() const override
        {
            std::vector<Property> formats;

            // Each per-format entry becomes one property: the stem format cast to a property key,
            // with the support level as its value, in the map's ascending key order.
            for (const auto& [format, level] : host.support->perFormat)
                formats.emplace_back ((AAX_EProperty) format, (AAX_CPropertyValue) level);

            // The caller owns and must delete this map; it counts itself in host.propertyMaps.
            return new PropertyMap (std::move (formats), &host.propertyMaps);
        }

    private:
        const DescriptionHost& host;
    };
} // namespace

//==============================================================================
PropertyMap::PropertyMap (std::vector<Property> initial, Handouts* handoutsToCount)
    : properties (std::move (initial))
    , handouts (handoutsToCount)
{
    // Default-constructed maps, the ones the descriptors create, have no counter and are owned by
    // a descriptor's vector instead.
    if (handouts != nullptr)
    {
        ++handouts->acquired;
        ++handouts->live;
    }
}

PropertyMap::~PropertyMap()
{
    if (handouts != nullptr)
        --handouts->live;
}

// Duplicates are appended rather than replaced; GetProperty returns the first one.
AAX_Result PropertyMap::AddProperty (AAX_EProperty property, AAX_CPropertyValue value)
{
    properties.emplace_back (property, value);
    return answer;
}

// Linear search for the first match; when nothing matches, *value is left untouched and 0 is
// returned.
AAX_CBoolean PropertyMap::GetProperty (AAX_EProperty property, AAX_CPropertyValue* value) const
{
    for (const auto& [key, stored] : properties)
    {
        if (key == property)
        {
            *value = stored;
            return 1;
        }
    }

    return 0;
}

//==============================================================================
DescriptionHost::DescriptionHost (std::optional<StemFormatSupport> supportToUse)
    : support (std::move (supportToUse))
{
}

const AAX_IFeatureInfo* DescriptionHost::AcquireFeatureProperties (const AAX_Feature_UID& feature) const
{
    // Other feature UIDs are counted in unknownFeatureRequests and refused with nullptr.
    if (!(feature == AAXATTR_ClientFeature_StemFormat))
    {
        ++unknownFeatureRequests;
        return nullptr;
    }

    // A known feature without support information also gives nullptr, but is not counted.
    if (!support.has_value())
        return nullptr;

    return new FeatureInfo (*this);
}

//==============================================================================
AAX_Result ComponentDescriptor::AddAudioIn (AAX_CFieldIndex index)
{
    calls.push_back (field ("AudioIn", index));
    return answer;
}

AAX_Result ComponentDescriptor::AddAudioOut (AAX_CFieldIndex index)
{
    calls.push_back (field ("AudioOut", index));
    return answer;
}

AAX_Result ComponentDescriptor::AddAudioBufferLength (AAX_CFieldIndex index)
{
    calls.push_back (field ("AudioBufferLength", index));
    return answer;
}

AAX_Result ComponentDescriptor::AddSideChainIn (AAX_CFieldIndex index)
{
    calls.push_back (field ("SideChainIn", index));
    return answer;
}

AAX_Result ComponentDescriptor::AddAuxOutputStem (AAX_CFieldIndex index, int32_t stemFormat, const char* name)
{
    // For example, index 3, stereo and "Aux" give "AuxOutputStem 3 Stereo Aux".
    calls.push_back (field ("AuxOutputStem", index) + " " + stemFormatName (stemFormat) + " " + name);
    return answer;
}

AAX_Result ComponentDescriptor::AddDataInPort (AAX_CFieldIndex index, uint32_t sizeInBytes)
{
    calls.push_back (field ("DataInPort", index, sizeInBytes));
    return answer;
}

AAX_Result ComponentDescriptor::AddPrivateData (AAX_CFieldIndex index, int32_t sizeInBytes)
{
    calls.push_back (field ("PrivateData", index, sizeInBytes));
    return answer;
}

// Only the number of meters is recorded, not their IDs.
AAX_Result ComponentDescriptor::AddMeters (AAX_CFieldIndex index, const AAX_CTypeID*, uint32_t numMeters)
{
    calls.push_back (field ("Meters", index, numMeters));
    return answer;
}

AAX_IPropertyMap* ComponentDescriptor::NewPropertyMap()
{
    calls.push_back ("NewPropertyMap");
    // The component keeps ownership, and the map inherits the component's answer so that
    // AddProperty fails together with the other calls.
    propertyMaps.push_back (std::make_unique<PropertyMap>());
    propertyMaps.back()->answer = answer;
    return propertyMaps.back().get();
}

AAX_Result ComponentDescriptor::AddProcessProc_Native (AAX_CProcessProc proc, AAX_IPropertyMap* properties)
{
    calls.push_back ("ProcessProc_Native");
    processProc = proc;
    // Only the pointer is stored; processProperties resolves it against this component's own maps.
    processPropertyMap = properties;
    return answer;
}

std::vector<Property> ComponentDescriptor::processProperties() const
{
    // A nullptr, or a map this component did not hand out, gives an empty result.
    for (const auto& map : propertyMaps)
        if (map.get() == processPropertyMap)
            return map->properties;

    return {};
}

//==============================================================================
EffectDescriptor::EffectDescriptor (std::vector<std::string>& logToUse)
    : log (logToUse)
{
}

AAX_IComponentDescriptor* EffectDescriptor::NewComponentDescriptor()
{
    // The index is taken before the refusal check, so refused calls still use up an index: with
    // {1}, the second call is refused and the third has index 2.
    const auto request = componentRequests++;
    log.push_back (effectPrefix + "NewComponentDescriptor");

    if (refusedComponentRequests.count (request) != 0)
        return nullptr;

    handedOutComponents.push_back (std::make_unique<ComponentDescriptor>());
    handedOutComponents.back()->answer = answer;
    return handedOutComponents.back().get();
}

AAX_Result EffectDescriptor::AddComponent (AAX_IComponentDescriptor* component)
{
    log.push_back (effectPrefix + "AddComponent");

    // Only components this descriptor handed out are recorded; foreign or null pointers are logged
    // but ignored, and adding the same component twice records it twice.
    for (const auto& handedOut : handedOutComponents)
        if (handedOut.get() == component)
            components.push_back (handedOut.get());

    return answer;
}

AAX_Result EffectDescriptor::AddName (const char* name)
{
    log.push_back (effectPrefix + "AddName");
    names.emplace_back (name);
    return answer;
}

AAX_Result EffectDescriptor::AddCategory (uint32_t category)
{
    log.push_back (effectPrefix + "AddCategory");
    categories.push_back (category);
    return answer;
}

AAX_Result EffectDescriptor::AddProcPtr (void* procPtr, AAX_CProcPtrID procID)
{
    log.push_back (effectPrefix + "AddProcPtr");
    procPtrs.emplace_back (procPtr, procID);
    return answer;
}

AAX_IPropertyMap* EffectDescriptor::NewPropertyMap()
{
    log.push_back (effectPrefix + "NewPropertyMap");
    // Unlike component maps, these maps keep their own default answer and do not inherit the
    // descriptor's.
    propertyMaps.push_back (std::make_unique<PropertyMap>());
    return propertyMaps.back().get();
}

AAX_Result EffectDescriptor::AddMeterDescription (AAX_CTypeID, const char*, AAX_IPropertyMap*)
{
    log.push_back (effectPrefix + "AddMeterDescription");
    ++meterDescriptions;
    return answer;
}

//==============================================================================
AAX_IEffectDescriptor* Collection::NewDescriptor()
{
    log.push_back ("NewDescriptor");

    // The call is logged even when it is refused.
    if (!suppliesEffectDescriptor)
        return nullptr;

    // A second call replaces the earlier descriptor and destroys it, together with everything it
    // handed out.
    effect = std::make_unique<EffectDescriptor> (log);
    // Refusals and the answer are copied at creation, so later changes to the collection's fields
    // do not reach this descriptor.
    effect->refusedComponentRequests = refusedComponentRequests;
    effect->answer = answer;
    return effect.get();
}

AAX_Result Collection::AddEffect (const char* effectID, AAX_IEffectDescriptor* descriptor)
{
    log.push_back (std::string ("AddEffect ") + effectID);
    addedEffect = descriptor;
    // A snapshot of the component count at AddEffect time, letting tests spot components added
    // later; it is 0 when no descriptor was handed out.
    componentsWhenAdded = effect != nullptr ? effect->components.size() : 0;
    return answer;
}

AAX_Result Collection::SetManufacturerName (const char* name)
{
    log.push_back (std::string ("SetManufacturerName ") + name);
    return answer;
}

AAX_Result Collection::AddPackageName (const char* name)
{
    log.push_back (std::string ("AddPackageName ") + name);
    return answer;
}

AAX_Result Collection::SetPackageVersion (uint32_t version)
{
    // For example, 0x10203 is logged as "SetPackageVersion 0x10203".
    log.push_back ("SetPackageVersion " + hex (version));
    return answer;
}

AAX_IDescriptionHost* Collection::DescriptionHost()
{
    log.push_back ("DescriptionHost");
    // This is nullptr when the test set no description host.
    return descriptionHost.get();
}

//==============================================================================
std::vector<std::string> collectionCalls (const Collection& collection)
{
    std::vector<std::string> calls;

    // Keeps every entry that does not begin with "effect."; entries shorter than the prefix
    // compare unequal and are kept.
    for (const auto& entry : collection.log)
        if (entry.compare (0, effectPrefix.size(), effectPrefix) != 0)
            calls.push_back (entry);

    return calls;
}

std::pair<AAX_CPropertyValue, AAX_CPropertyValue> stemFormatsOf (const ComponentDescriptor& component)
{
    // -1 marks a format that was never registered; if a property appears twice, the last value
    // wins.
    AAX_CPropertyValue input = -1, output = -1;

    for (const auto& [property, value] : component.processProperties())
    {
        if (property == AAX_eProperty_InputStemFormat)
            input = value;
        else if (property == AAX_eProperty_OutputStemFormat)
            output = value;
    }

    return { input, output };
}

std::string stemFormatName (AAX_CPropertyValue format)
{
    if (format == AAX_eStemFormat_Mono)
        return "Mono";

    if (format == AAX_eStemFormat_Stereo)
        return "Stereo";

    // Formats without a name are shown in hex, for example "format 0x102".
    return "format " + hex ((uint32_t) format);
}
} // namespace RecordingHost
