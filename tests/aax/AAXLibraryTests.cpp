// The built AAX deliverable, loaded as an AAX host loads it: the library is opened,
// GetEffectDescriptions is looked up and called with a recording collection.

#include "RecordingHost.h"
#include "common/SharedLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace RecordingHost;

namespace
{
using GetEffectDescriptionsFunction = AAX_Result (*) (AAX_ICollection*);

// Opened once per test process and kept open, as hosts keep plug-in modules.
SharedLibrary::Handle libraryHandle()
{
    // The static local is opened on the first call only, so every test in the process shares one
    // handle. A failed open is kept as well: the null handle is never retried, and each later
    // SetUp fails with the same message.
    static const auto handle = SharedLibrary::open (VELMORA_AAX_LIBRARY_PATH);
    return handle;
}

// fourCharCode packs four characters into one property value. The two codes must equal what the
// deliverable writes on each component, and they are the first two entries of every expected
// property list below.
const AAX_CPropertyValue manufacturerCode = fourCharCode ("Drnk");
const AAX_CPropertyValue productCode = fourCharCode ("Vlmr");

// One component's stem format, used for input and output alike, and its two plug-in IDs. The mono
// and stereo entries below differ in all three.
struct ExpectedComponent
{
    AAX_EStemFormat format; // of input and output alike
    AAX_CPropertyValue nativeID;
    AAX_CPropertyValue audioSuiteID;
};

const ExpectedComponent monoComponent { AAX_eStemFormat_Mono, fourCharCode ("jcbb"), fourCharCode ("jybb") };
const ExpectedComponent stereoComponent { AAX_eStemFormat_Stereo,
                                          fourCharCode ("jccc"),
                                          fourCharCode ("jycc") };

// The order here matters, because the test compares the whole vector with the recorded properties
// element by element. The last entry is given by its raw number, cast to AAX_EProperty, and is
// compared like the others.
std::vector<Property> expectedProperties (const ExpectedComponent& component)
{
    return {
        { AAX_eProperty_ManufacturerID, manufacturerCode },
        { AAX_eProperty_ProductID, productCode },
        { AAX_eProperty_CanBypass, 1 },
        { AAX_eProperty_InputStemFormat, component.format },
        { AAX_eProperty_OutputStemFormat, component.format },
        { AAX_eProperty_PlugInID_Native, component.nativeID },
        { AAX_eProperty_PlugInID_AudioSuite, component.audioSuiteID },
        { AAX_eProperty_Constraint_MultiMonoSupport, 1 },
        { (AAX_EProperty) 309, 1 },
    };
}

// Lists each component of the described effect as "Input -> Output", in the order the components
// were added. When no effect descriptor was handed out, the list stays empty, so a failed
// description compares as an empty list instead of dereferencing a null effect.
std::vector<std::string> describedPairs (const Collection& collection)
{
    std::vector<std::string> pairs;

    if (collection.effect != nullptr)
    {
        for (const auto* component : collection.effect->components)
        {
            const auto [input, output] = stemFormatsOf (*component);
            pairs.push_back (stemFormatName (input) + " -> " + stemFormatName (output));
        }
    }

    return pairs;
}

// An ASSERT that fails in SetUp keeps the test body from running. Every test body can therefore
// call getEffectDescriptions without a null check.
class AAXLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Streaming the loader's last error attaches its message to the failure, so a missing or
        // unloadable library explains itself.
        ASSERT_NE (libraryHandle(), nullptr) << SharedLibrary::lastError();
        // The entry is looked up by its unmangled name. The function-pointer type must match the
        // exported signature: one AAX_ICollection pointer in, an AAX_Result out.
        getEffectDescriptions =
            SharedLibrary::findFunction<GetEffectDescriptionsFunction> (libraryHandle(),
                                                                        "GetEffectDescriptions");
        ASSERT_NE (getEffectDescriptions, nullptr);
    }

    // A host without stem-format information, which supports mono and stereo.
    AAX_Result describe (Collection& collection) { return getEffectDescriptions (&collection); }

    GetEffectDescriptionsFunction getEffectDescriptions = nullptr;
};
} // namespace

TEST_F (AAXLibrary, ExportsTheDescriptionEntryAndKeepsEverythingElseHidden)
{
    // The framework's creation entry and the processor's class stay inside the module, so
    // that they can never bind to another plug-in's symbols in the host process.
    EXPECT_EQ (SharedLibrary::find (libraryHandle(), "_Z18createPluginFilterv"), nullptr);
    // These are Itanium C++ ABI mangled names: createPluginFilter() with no arguments, and the
    // complete-object constructor of CompressorAudioProcessor. A null result means the symbol is
    // not exported.
    EXPECT_EQ (SharedLibrary::find (libraryHandle(), "_ZN25CompressorAudioProcessorC1Ev"), nullptr);
}

TEST_F (AAXLibrary, DescribesOneComponentForMonoAndOneForStereo)
{
    // When hasDescriptionHost is false, the collection has no description host at all. When it is
    // true but support is empty, the host reports no stem-format information.
    struct HostCase
    {
        const char* name;
        bool hasDescriptionHost;
        std::optional<StemFormatSupport> support;
        std::vector<std::string> expectedPairs;
    };

    // Mono comes first, then stereo; this is the order the components must be added in.
    const std::vector<std::string> both { "Mono -> Mono", "Stereo -> Stereo" };

    const HostCase cases[] {
        { "no description host", false, std::nullopt, both },
        { "no stem-format information", true, std::nullopt, both },
        { "every format supported at once",
          true,
          StemFormatSupport { AAX_eSupportLevel_Supported, {} },
          both },
        { "per format, none mentioned", true, StemFormatSupport {}, both },
        { "per format, mono and stereo supported",
          true,
          StemFormatSupport { AAX_eSupportLevel_ByProperty,
                              { { AAX_eStemFormat_Mono, AAX_eSupportLevel_Supported },
                                { AAX_eStemFormat_Stereo, AAX_eSupportLevel_Supported } } },
          both },
        { "per format, stereo unsupported",
          true,
          StemFormatSupport { AAX_eSupportLevel_ByProperty,
                              { { AAX_eStemFormat_Mono, AAX_eSupportLevel_Supported },
                                { AAX_eStemFormat_Stereo, AAX_eSupportLevel_Unsupported } } },
          { "Mono -> Mono" } },
        { "per format, mono unsupported",
          true,
          StemFormatSupport { AAX_eSupportLevel_ByProperty,
                              { { AAX_eStemFormat_Mono, AAX_eSupportLevel_Unsupported } } },
          { "Stereo -> Stereo" } },
        { "per format, every surround layout supported",
          true,
          StemFormatSupport { AAX_eSupportLevel_ByProperty,
                              { { AAX_eStemFormat_5_1, AAX_eSupportLevel_Supported },
                                { AAX_eStemFormat_7_1_2, AAX_eSupportLevel_Supported },
                                { AAX_eStemFormat_Ambi_2_ACN, AAX_eSupportLevel_Supported } } },
          both },
    };

    // Each case gets a fresh Collection, so logs and counters never carry over between cases.
    // SCOPED_TRACE names the case in any failure. In "per format, mono unsupported", stereo is
    // never mentioned yet is still described, so a format the host leaves unmentioned counts as
    // supported.
    for (const auto& hostCase : cases)
    {
        SCOPED_TRACE (hostCase.name);

        Collection collection;

        if (hostCase.hasDescriptionHost)
            collection.descriptionHost = std::make_unique<DescriptionHost> (hostCase.support);

        ASSERT_EQ (describe (collection), AAX_SUCCESS);
        EXPECT_EQ (describedPairs (collection), hostCase.expectedPairs);

        // The feature information is acquired exactly once, and only when the host has stem-format
        // support to report. A live count of zero shows that every object handed out was released
        // before the call returned.
        if (collection.descriptionHost != nullptr)
        {
            // Asked once, released before the call returns, with every map it handed out.
            EXPECT_EQ (collection.descriptionHost->featureInfos.acquired,
                       hostCase.support.has_value() ? 1 : 0);
            EXPECT_EQ (collection.descriptionHost->featureInfos.live, 0);
            EXPECT_EQ (collection.descriptionHost->propertyMaps.live, 0);
            EXPECT_EQ (collection.descriptionHost->unknownFeatureRequests, 0);
        }
    }
}

TEST_F (AAXLibrary, EveryComponentCarriesTheNinePropertiesInOrder)
{
    Collection collection;
    ASSERT_EQ (describe (collection), AAX_SUCCESS);
    // Asserting the count first makes the indexing by i below stay inside the vector.
    ASSERT_EQ (collection.effect->components.size(), 2u);

    const ExpectedComponent expected[] { monoComponent, stereoComponent };

    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (stemFormatName (expected[i].format));
        const auto& component = *collection.effect->components[i];

        // Exactly these, in this order: no side-chain property among them.
        EXPECT_EQ (component.processProperties(), expectedProperties (expected[i]));
        // One property map per component: the one whose properties were just compared.
        EXPECT_EQ (component.propertyMaps.size(), 1u);
    }
}

TEST_F (AAXLibrary, EveryComponentLaysOutTheWholeContextWithoutSideChainOrMeters)
{
    Collection collection;
    ASSERT_EQ (describe (collection), AAX_SUCCESS);
    ASSERT_EQ (collection.effect->components.size(), 2u);

    // Pointer-sized private fields are recorded with sizeof (void*). On a 64-bit build the
    // expected entries read "PrivateData 4 8", for example, and on a 32-bit build "PrivateData 4
    // 4".
    const auto pointerSize = std::to_string (sizeof (void*));

    // Audio in, audio out, buffer length, the bypass port, the instance's two private fields,
    // then placeholders for the meter taps and the side chain: fields 0 to 7 without a gap.
    const std::vector<std::string> expectedCalls {
        "AudioIn 0",
        "AudioOut 1",
        "AudioBufferLength 2",
        "DataInPort 3 4",
        "PrivateData 4 " + pointerSize,
        "PrivateData 5 4",
        "PrivateData 6 " + pointerSize,
        "NewPropertyMap",
        "PrivateData 7 " + pointerSize,
        "ProcessProc_Native",
    };

    for (const auto* component : collection.effect->components)
    {
        EXPECT_EQ (component->calls, expectedCalls);
        EXPECT_NE (component->processProc, nullptr);
        ASSERT_EQ (component->propertyMaps.size(), 1u);
        // The map handed to the process procedure must be the component's only map, the one made
        // by the NewPropertyMap call in the list above.
        EXPECT_EQ (component->processPropertyMap, component->propertyMaps.front().get());
    }

    // Mono and stereo share one native process procedure.
    EXPECT_EQ (collection.effect->components[0]->processProc, collection.effect->components[1]->processProc);
}

TEST_F (AAXLibrary, DescribesTheEffectByNameCategoryAndCreationFunctions)
{
    Collection collection;
    ASSERT_EQ (describe (collection), AAX_SUCCESS);
    const auto& effect = *collection.effect;

    EXPECT_EQ (effect.names, std::vector<std::string> { "Velmora Compressor" });
    // The category is compared as its raw value, and no meters or effect-level property maps are
    // expected.
    EXPECT_EQ (effect.categories, std::vector<uint32_t> { 2u });
    EXPECT_EQ (effect.meterDescriptions, 0);
    EXPECT_TRUE (effect.propertyMaps.empty());

    // The window side under ID 1 first, the data model under ID 0 second.
    ASSERT_EQ (effect.procPtrs.size(), 2u);
    // The GUI creation function sits at index 0 and the parameters one at index 1. The later test
    // casts them by these positions.
    EXPECT_EQ (effect.procPtrs[0].second, kAAX_ProcPtrID_Create_EffectGUI);
    EXPECT_EQ (effect.procPtrs[1].second, kAAX_ProcPtrID_Create_EffectParameters);
    EXPECT_NE (effect.procPtrs[0].first, nullptr);
    EXPECT_NE (effect.procPtrs[1].first, nullptr);
    EXPECT_NE (effect.procPtrs[0].first, effect.procPtrs[1].first);

    // Names, category and creation functions come before the components.
    std::vector<std::string> effectCalls;

    // rfind with position 0 tests for a prefix, and substr (7) drops "effect.", which is seven
    // characters long.
    for (const auto& entry : collection.log)
        if (entry.rfind ("effect.", 0) == 0)
            effectCalls.push_back (entry.substr (7));

    const std::vector<std::string> expectedCalls {
        "AddName",
        "AddCategory",
        "AddProcPtr",
        "AddProcPtr",
        "NewComponentDescriptor",
        "AddComponent",
        "NewComponentDescriptor",
        "AddComponent",
    };
    EXPECT_EQ (effectCalls, expectedCalls);
}

TEST_F (AAXLibrary, DescribesThePackageAfterTheFilledEffect)
{
    Collection collection;
    ASSERT_EQ (describe (collection), AAX_SUCCESS);

    // The identifier comes from the build. The checks below test its form only: for example,
    // "a.b.c" has two dots, no "..", and no dot at either end.
    const std::string effectID = VELMORA_TEST_AAX_IDENTIFIER;
    const std::vector<std::string> expectedCalls {
        "DescriptionHost",
        "NewDescriptor",
        "AddEffect " + effectID,
        "SetManufacturerName Drennick Audio",
        "AddPackageName Velmora Dynamic Audio Compressor",
        "AddPackageName Velmora Compressor",
        "SetPackageVersion 0x20500",
    };
    EXPECT_EQ (collectionCalls (collection), expectedCalls);

    // The effect added is the descriptor handed out, with both components already in it.
    EXPECT_EQ (collection.addedEffect, collection.effect.get());
    // Two components at the moment of AddEffect shows that both were added to the effect before it
    // went to the collection.
    EXPECT_EQ (collection.componentsWhenAdded, 2u);

    // Reverse-domain form: at least three dot-separated labels, none empty.
    EXPECT_GE (std::count (effectID.begin(), effectID.end(), '.'), 2);
    EXPECT_EQ (effectID.find (".."), std::string::npos);
    EXPECT_NE (effectID.front(), '.');
    EXPECT_NE (effectID.back(), '.');
}

TEST_F (AAXLibrary, WithoutAnEffectDescriptorDescribesNothing)
{
    Collection collection;
    collection.suppliesEffectDescriptor = false;
    // A description host with feature information is supplied so the test can see it acquired once
    // and released, even though the call stops early.
    collection.descriptionHost = std::make_unique<DescriptionHost> (StemFormatSupport {});

    // The failure code is compared by its raw value.
    EXPECT_EQ (describe (collection), -20004);

    // No effect, manufacturer, package name or version; the feature information released.
    EXPECT_EQ (collectionCalls (collection),
               (std::vector<std::string> { "DescriptionHost", "NewDescriptor" }));
    EXPECT_EQ (collection.addedEffect, nullptr);
    EXPECT_EQ (collection.descriptionHost->featureInfos.acquired, 1);
    EXPECT_EQ (collection.descriptionHost->featureInfos.live, 0);
}

TEST_F (AAXLibrary, AnswersNothingButTheNullCollection)
{
    // The fixture's SetUp still runs first, so this checks the exported entry itself answering a
    // null collection.
    EXPECT_EQ (getEffectDescriptions (nullptr), AAX_ERROR_NULL_OBJECT);
}

TEST_F (AAXLibrary, LeavesOutAPairWhoseDescriptorTheHostWithholdsAndGoesOn)
{
    Collection collection;
    // Index 0 refuses the first component request, the mono one. The count of 2 shows the stereo
    // request is still made and the effect is still added.
    collection.refusedComponentRequests = { 0 };

    ASSERT_EQ (describe (collection), AAX_SUCCESS);
    EXPECT_EQ (collection.effect->componentRequests, 2);
    EXPECT_EQ (describedPairs (collection), std::vector<std::string> { "Stereo -> Stereo" });
    EXPECT_EQ (collection.addedEffect, collection.effect.get());
}

TEST_F (AAXLibrary, IgnoresTheHostsAnswersToTheSingleCalls)
{
    Collection refusing;
    // Every Add and Set call is answered with a failure. Matching logs and properties show that
    // the deliverable goes on regardless of those answers.
    refusing.answer = -20001; // every Add and Set call fails

    Collection accepting;

    ASSERT_EQ (describe (refusing), AAX_SUCCESS);
    ASSERT_EQ (describe (accepting), AAX_SUCCESS);

    EXPECT_EQ (refusing.log, accepting.log);
    ASSERT_EQ (refusing.effect->components.size(), 2u);

    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ (refusing.effect->components[i]->calls, accepting.effect->components[i]->calls);
        EXPECT_EQ (refusing.effect->components[i]->processProperties(),
                   accepting.effect->components[i]->processProperties());
    }
}

TEST_F (AAXLibrary, DescribesTheSameEffectEveryTime)
{
    // The module starts and stops the framework inside each call; a second call finds it
    // cleanly stopped and gives the same description.
    Collection first, second;

    // Both calls go through the same loaded library in the same process.
    ASSERT_EQ (describe (first), AAX_SUCCESS);
    ASSERT_EQ (describe (second), AAX_SUCCESS);

    EXPECT_EQ (first.log, second.log);
    EXPECT_EQ (first.effect->names, second.effect->names);
    EXPECT_EQ (first.effect->procPtrs, second.effect->procPtrs);
    ASSERT_EQ (second.effect->components.size(), 2u);

    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ (first.effect->components[i]->processProperties(),
                   second.effect->components[i]->processProperties());
}

TEST_F (AAXLibrary, CreationFunctionsMakeAnInstancesTwoSides)
{
    Collection collection;
    ASSERT_EQ (describe (collection), AAX_SUCCESS);
    ASSERT_EQ (collection.effect->procPtrs.size(), 2u);

    // The casts rely on the order checked above: the GUI function at index 0, the parameters
    // function at index 1.
    const auto createGUI = reinterpret_cast<AAX_CreateEffectGUIProc> (collection.effect->procPtrs[0].first);
    const auto createParameters =
        reinterpret_cast<AAX_CreateEffectParametersProc> (collection.effect->procPtrs[1].first);

    // As a host inserts an instance and opens its window, then closes both; a second
    // instance is made the same way after the first is gone.
    for (int instance = 0; instance < 2; ++instance)
    {
        // Each side is owned by a unique_ptr, so reset destroys it. The GUI is destroyed before
        // the parameters, and the second instance is made only after both are gone.
        std::unique_ptr<AAX_IEffectParameters> parameters (createParameters());
        ASSERT_NE (parameters, nullptr);

        std::unique_ptr<AAX_IEffectGUI> gui (createGUI());
        ASSERT_NE (gui, nullptr);

        gui.reset();
        parameters.reset();
    }
}
