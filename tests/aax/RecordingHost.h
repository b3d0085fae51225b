#pragma once

#include "aax/AAXHostInterface.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A host side of the AAX description interface that records everything the plug-in writes
// into it: the collection, the effect and component descriptors, their property maps, and a
// description host with configurable stem-format information.
namespace RecordingHost
{
// A four-character code as a 32-bit word, first character in the most significant byte.
constexpr AAX_CPropertyValue fourCharCode (const char (&code)[5])
{
    return (AAX_CPropertyValue) (((uint32_t) (uint8_t) code[0] << 24) | ((uint32_t) (uint8_t) code[1] << 16)
                                 | ((uint32_t) (uint8_t) code[2] << 8) | (uint32_t) (uint8_t) code[3]);
}

using Property = std::pair<AAX_EProperty, AAX_CPropertyValue>;

// Counts the objects the host hands out that the plug-in has to delete.
struct Handouts
{
    int acquired = 0;
    int live = 0;
};

class PropertyMap : public AAX_IPropertyMap
{
public:
    PropertyMap() = default;
    PropertyMap (std::vector<Property> initial, Handouts* handouts);
    ~PropertyMap() override;

    AAX_Result AddProperty (AAX_EProperty property, AAX_CPropertyValue value) override;
    AAX_CBoolean GetProperty (AAX_EProperty property, AAX_CPropertyValue* value) const override;

    std::vector<Property> properties; // in the order they were added
    AAX_Result answer = AAX_SUCCESS;

private:
    Handouts* handouts = nullptr;
};

// What the host says about stem formats: a support level, and for "by property" the
// answer per format (formats left out of the map are not mentioned).
struct StemFormatSupport
{
    AAX_ESupportLevel level = AAX_eSupportLevel_ByProperty;
    std::map<AAX_EStemFormat, AAX_ESupportLevel> perFormat;
};

class DescriptionHost : public AAX_IDescriptionHost
{
public:
    // Without support information the host knows nothing of the stem-format feature.
    explicit DescriptionHost (std::optional<StemFormatSupport> support);

    const AAX_IFeatureInfo* AcquireFeatureProperties (const AAX_Feature_UID& feature) const override;

    std::optional<StemFormatSupport> support;
    mutable Handouts featureInfos;
    mutable Handouts propertyMaps;
    mutable int unknownFeatureRequests = 0;
};

// One described component: every call in order as text ("AudioIn 0", "PrivateData 6 8"),
// the property maps it handed out and what the process procedure was registered with.
class ComponentDescriptor : public AAX_IComponentDescriptor
{
public:
    AAX_Result AddAudioIn (AAX_CFieldIndex field) override;
    AAX_Result AddAudioOut (AAX_CFieldIndex field) override;
    AAX_Result AddAudioBufferLength (AAX_CFieldIndex field) override;
    AAX_Result AddSideChainIn (AAX_CFieldIndex field) override;
    AAX_Result AddAuxOutputStem (AAX_CFieldIndex field, int32_t stemFormat, const char* name) override;
    AAX_Result AddDataInPort (AAX_CFieldIndex field, uint32_t sizeInBytes) override;
    AAX_Result AddPrivateData (AAX_CFieldIndex field, int32_t sizeInBytes) override;
    AAX_Result AddMeters (AAX_CFieldIndex field, const AAX_CTypeID* meterIDs, uint32_t numMeters) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result AddProcessProc_Native (AAX_CProcessProc processProc, AAX_IPropertyMap* properties) override;

    // The properties the process procedure was registered with; empty if none.
    std::vector<Property> processProperties() const;

    std::vector<std::string> calls;
    std::vector<std::unique_ptr<PropertyMap>> propertyMaps;
    AAX_CProcessProc processProc = nullptr;
    AAX_IPropertyMap* processPropertyMap = nullptr;
    AAX_Result answer = AAX_SUCCESS;
};

class EffectDescriptor : public AAX_IEffectDescriptor
{
public:
    explicit EffectDescriptor (std::vector<std::string>& log);

    AAX_IComponentDescriptor* NewComponentDescriptor() override;
    AAX_Result AddComponent (AAX_IComponentDescriptor* component) override;
    AAX_Result AddName (const char* name) override;
    AAX_Result AddCategory (uint32_t category) override;
    AAX_Result AddProcPtr (void* procPtr, AAX_CProcPtrID procID) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result
        AddMeterDescription (AAX_CTypeID meterID, const char* name, AAX_IPropertyMap* properties) override;

    std::vector<std::string>& log; // every call in order, shared with the collection
    std::vector<std::string> names;
    std::vector<uint32_t> categories;
    std::vector<std::pair<void*, AAX_CProcPtrID>> procPtrs;
    std::vector<ComponentDescriptor*> components; // as added, in order
    std::vector<std::unique_ptr<ComponentDescriptor>> handedOutComponents;
    std::vector<std::unique_ptr<PropertyMap>> propertyMaps;
    int meterDescriptions = 0;

    std::set<int> refusedComponentRequests; // indices of NewComponentDescriptor calls answered with nullptr
    int componentRequests = 0;
    AAX_Result answer = AAX_SUCCESS;
};

class Collection : public AAX_ICollection
{
public:
    AAX_IEffectDescriptor* NewDescriptor() override;
    AAX_Result AddEffect (const char* effectID, AAX_IEffectDescriptor* descriptor) override;
    AAX_Result SetManufacturerName (const char* name) override;
    AAX_Result AddPackageName (const char* name) override;
    AAX_Result SetPackageVersion (uint32_t version) override;
    AAX_IDescriptionHost* DescriptionHost() override;

    // Every collection-level call in order, with its argument ("AddPackageName Velmora
    // Compressor"); the effect descriptor writes its own calls into the same log.
    std::vector<std::string> log;

    bool suppliesEffectDescriptor = true;
    AAX_Result answer = AAX_SUCCESS; // what every Add and Set call returns, here and in descriptors
    std::unique_ptr<RecordingHost::DescriptionHost> descriptionHost;

    std::unique_ptr<EffectDescriptor> effect; // the one handed out by NewDescriptor
    AAX_IEffectDescriptor* addedEffect = nullptr;
    std::size_t componentsWhenAdded = 0;
    std::set<int> refusedComponentRequests; // passed on to the effect descriptor
};

// The collection-level calls of the log, in order (the effect's calls left out).
std::vector<std::string> collectionCalls (const Collection& collection);

// Stem formats of a component's properties: (input, output).
std::pair<AAX_CPropertyValue, AAX_CPropertyValue> stemFormatsOf (const ComponentDescriptor& component);

// Text for a stem format in failure messages.
std::string stemFormatName (AAX_CPropertyValue format);
} // namespace RecordingHost
