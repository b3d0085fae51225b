#pragma once

#include <cstdint>

// The AAX host's description interface, as far as this plug-in uses it.
//
// An AAX host loads the plug-in module and asks it, in one call of GetEffectDescriptions,
// to describe itself into a collection that the host owns. Everything the plug-in writes
// goes through the abstract classes below, which the host implements. The platform's own
// development kit is not part of this project, so the plug-in declares the interface it
// relies on itself. Result codes, property numbers, the category, the creation-function IDs
// and the mono and stereo stem formats carry the platform's numbers; the other stem formats,
// the support levels and the feature identifier are numbered by this interface alone.
//
// Ownership follows the host's rules: descriptors and property maps handed out by the
// collection or a descriptor belong to the host; feature information and the property maps
// it hands out belong to the caller, who deletes them when done.

//==============================================================================
// Basic types.
using AAX_Result = int32_t;         // 0 for success, negative for an error
using AAX_CPropertyValue = int32_t; // the value of one property
using AAX_CTypeID = uint32_t;       // four-character codes, first character most significant
using AAX_CFieldIndex = int32_t;    // a field of the algorithm context, counted in pointer widths
using AAX_CProcPtrID = int32_t;     // what a registered creation function creates
using AAX_CBoolean = uint8_t;

constexpr AAX_Result AAX_SUCCESS = 0;
constexpr AAX_Result AAX_ERROR_NULL_OBJECT = -20004;

//==============================================================================
// Property numbers.
enum AAX_EProperty : int32_t
{
    AAX_eProperty_ManufacturerID = 11,
    AAX_eProperty_ProductID = 12,
    AAX_eProperty_PlugInID_Native = 13,
    AAX_eProperty_PlugInID_AudioSuite = 14,
    AAX_eProperty_InputStemFormat = 51,
    AAX_eProperty_OutputStemFormat = 52,
    AAX_eProperty_CanBypass = 60,
    AAX_eProperty_SupportsSideChainInput = 116,
    AAX_eProperty_Constraint_MultiMonoSupport = 304,
    AAX_eProperty_ObservesTransportState = 309 // the host reports play, stop and position changes
};

//==============================================================================
// Stem formats: a channel layout of an audio stem. The upper 16 bits hold the layout's
// index, the lower 16 bits its number of channels; "none" has index -1 and no channel.
constexpr int32_t makeAAXStemFormat (int16_t index, uint16_t numChannels)
{
    return (int32_t) (((uint32_t) (uint16_t) index << 16) | numChannels);
}

constexpr int16_t getAAXStemFormatIndex (int32_t stemFormat)
{
    return (int16_t) (((uint32_t) stemFormat >> 16) & 0xffffu);
}

constexpr uint16_t getAAXStemFormatChannelCount (int32_t stemFormat)
{
    return (uint16_t) ((uint32_t) stemFormat & 0xffffu);
}

enum AAX_EStemFormat : int32_t
{
    AAX_eStemFormat_Mono = makeAAXStemFormat (0, 1),
    AAX_eStemFormat_Stereo = makeAAXStemFormat (1, 2),
    AAX_eStemFormat_LCR = makeAAXStemFormat (2, 3),
    AAX_eStemFormat_LCRS = makeAAXStemFormat (3, 4),
    AAX_eStemFormat_Quad = makeAAXStemFormat (4, 4),
    AAX_eStemFormat_5_0 = makeAAXStemFormat (5, 5),
    AAX_eStemFormat_5_1 = makeAAXStemFormat (6, 6),
    AAX_eStemFormat_6_0 = makeAAXStemFormat (7, 6),
    AAX_eStemFormat_6_1 = makeAAXStemFormat (8, 7),
    AAX_eStemFormat_7_0_SDDS = makeAAXStemFormat (9, 7),
    AAX_eStemFormat_7_1_SDDS = makeAAXStemFormat (10, 8),
    AAX_eStemFormat_7_0_DTS = makeAAXStemFormat (11, 7),
    AAX_eStemFormat_7_1_DTS = makeAAXStemFormat (12, 8),
    AAX_eStemFormat_7_0_2 = makeAAXStemFormat (13, 9),
    AAX_eStemFormat_7_1_2 = makeAAXStemFormat (14, 10),
    AAX_eStemFormat_Ambi_1_ACN = makeAAXStemFormat (15, 4),
    AAX_eStemFormat_Ambi_2_ACN = makeAAXStemFormat (16, 9),
    AAX_eStemFormat_Ambi_3_ACN = makeAAXStemFormat (17, 16),
    AAX_eStemFormat_None = makeAAXStemFormat (-1, 0)
};

static_assert (AAX_eStemFormat_Mono == 0x00000001 && AAX_eStemFormat_Stereo == 0x00010002);

//==============================================================================
// Plug-in categories (one bit each) and the IDs of the two creation functions.
enum AAX_EPlugInCategory : uint32_t
{
    AAX_ePlugInCategory_Dynamics = 2
};

enum AAX_EProcPtrID : AAX_CProcPtrID
{
    kAAX_ProcPtrID_Create_EffectParameters = 0, // makes the instance's data model
    kAAX_ProcPtrID_Create_EffectGUI = 1         // makes the instance's window side
};

// How far a host supports a feature; with "by property" the answer for each item (for
// stem formats: each format, keyed by its value) is in the feature's property map.
enum AAX_ESupportLevel : int32_t
{
    AAX_eSupportLevel_Uninitialized = 0,
    AAX_eSupportLevel_Unsupported = 1,
    AAX_eSupportLevel_Supported = 2,
    AAX_eSupportLevel_Disabled = 3,
    AAX_eSupportLevel_ByProperty = 4
};

// Identifies a host feature that a plug-in can ask about.
struct AAX_Feature_UID
{
    uint8_t bytes[16];
};

inline bool operator== (const AAX_Feature_UID& a, const AAX_Feature_UID& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.bytes[i] != b.bytes[i])
            return false;

    return true;
}

// The host's stem-format feature: which channel layouts the host can give a plug-in.
constexpr AAX_Feature_UID AAXATTR_ClientFeature_StemFormat {
    { 'c', 'l', 'i', 'e', 'n', 't', ':', 's', 't', 'e', 'm', 'f', 'o', 'r', 'm', 't' }
};

//==============================================================================
// The plug-in's objects that the host creates per instance through the registered
// creation functions, and the process procedure the host calls on its audio thread.
class AAX_IEffectParameters
{
public:
    virtual ~AAX_IEffectParameters() = default;
};

class AAX_IEffectGUI
{
public:
    virtual ~AAX_IEffectGUI() = default;
};

using AAX_CreateEffectParametersProc = AAX_IEffectParameters* (*) ();
using AAX_CreateEffectGUIProc = AAX_IEffectGUI* (*) ();

// Called with the context blocks of every instance that runs in this pass.
using AAX_CProcessProc = void (*) (void* const instancesBegin[], const void* instancesEnd);

//==============================================================================
class AAX_IPropertyMap
{
public:
    virtual ~AAX_IPropertyMap() = default;

    virtual AAX_Result AddProperty (AAX_EProperty property, AAX_CPropertyValue value) = 0;

    // True when the map holds the property; its value is then written to value.
    virtual AAX_CBoolean GetProperty (AAX_EProperty property, AAX_CPropertyValue* value) const = 0;
};

class AAX_IFeatureInfo
{
public:
    virtual ~AAX_IFeatureInfo() = default;

    virtual AAX_Result SupportLevel (AAX_ESupportLevel& level) const = 0;

    // A new map owned by the caller, or nullptr.
    virtual const AAX_IPropertyMap* AcquireProperties() const = 0;
};

class AAX_IDescriptionHost
{
public:
    virtual ~AAX_IDescriptionHost() = default;

    // New feature information owned by the caller, or nullptr when the host knows nothing of it.
    virtual const AAX_IFeatureInfo* AcquireFeatureProperties (const AAX_Feature_UID& feature) const = 0;
};

// One processing configuration of the effect: its algorithm context, audio stems and process
// procedure. Fields are given by their index in the context block.
class AAX_IComponentDescriptor
{
public:
    virtual ~AAX_IComponentDescriptor() = default;

    virtual AAX_Result AddAudioIn (AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioOut (AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioBufferLength (AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddSideChainIn (AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAuxOutputStem (AAX_CFieldIndex field, int32_t stemFormat, const char* name) = 0;
    virtual AAX_Result AddDataInPort (AAX_CFieldIndex field, uint32_t sizeInBytes) = 0;
    virtual AAX_Result AddPrivateData (AAX_CFieldIndex field, int32_t sizeInBytes) = 0;
    virtual AAX_Result AddMeters (AAX_CFieldIndex field, const AAX_CTypeID* meterIDs, uint32_t numMeters) = 0;

    // A new map owned by the host, or nullptr.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;

    virtual AAX_Result AddProcessProc_Native (AAX_CProcessProc processProc, AAX_IPropertyMap* properties) = 0;
};

// The description of one effect: names, category, meters, creation functions, components.
class AAX_IEffectDescriptor
{
public:
    virtual ~AAX_IEffectDescriptor() = default;

    // A new descriptor owned by the host, or nullptr.
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
    virtual AAX_Result AddComponent (AAX_IComponentDescriptor* component) = 0;

    virtual AAX_Result AddName (const char* name) = 0;
    virtual AAX_Result AddCategory (uint32_t category) = 0;
    virtual AAX_Result AddProcPtr (void* procPtr, AAX_CProcPtrID procID) = 0;

    // A new map owned by the host, or nullptr.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result
        AddMeterDescription (AAX_CTypeID meterID, const char* name, AAX_IPropertyMap* properties) = 0;
};

// What the host passes to GetEffectDescriptions: the plug-in package and its effects.
class AAX_ICollection
{
public:
    virtual ~AAX_ICollection() = default;

    // A new descriptor owned by the host, or nullptr.
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    virtual AAX_Result AddEffect (const char* effectID, AAX_IEffectDescriptor* descriptor) = 0;

    virtual AAX_Result SetManufacturerName (const char* name) = 0;
    virtual AAX_Result AddPackageName (const char* name) = 0;
    virtual AAX_Result SetPackageVersion (uint32_t version) = 0;

    // The host's answers about its features, or nullptr when it offers none.
    virtual AAX_IDescriptionHost* DescriptionHost() = 0;
};
