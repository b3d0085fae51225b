// The built VST3 module seen the way a VST3 host sees it: the library opened by path, its
// entry points called, and everything read through the bare VST3 interfaces. Nothing of
// the framework is linked here, so what is checked is only what the module itself
// publishes.

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"

#include "common/SharedLibrary.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
// A four-character code as a 32-bit word, first character most significant.
constexpr std::uint32_t fourCharCode (const char (&code)[5])
{
    return ((std::uint32_t) (unsigned char) code[0] << 24) | ((std::uint32_t) (unsigned char) code[1] << 16)
           | ((std::uint32_t) (unsigned char) code[2] << 8) | (std::uint32_t) (unsigned char) code[3];
}

constexpr std::uint32_t manufacturerCode = fourCharCode ("Drnk");
constexpr std::uint32_t pluginCode = fourCharCode ("Vlmr");

using Words = std::array<std::uint32_t, 4>;

constexpr Words componentWords { 0xABCDEF01u, 0x9182FAEBu, manufacturerCode, pluginCode };
constexpr Words controllerWords { 0xABCDEF01u, 0x1234ABCDu, manufacturerCode, pluginCode };
constexpr Words privateInterfaceWords { 0x0101ABABu, 0xABCDEF01u, manufacturerCode, pluginCode };

// An identifier's four words, decoded by the SDK itself in its platform order.
Words wordsOf (const TUID id)
{
    const auto fuid = FUID::fromTUID (id);
    return { fuid.getLong1(), fuid.getLong2(), fuid.getLong3(), fuid.getLong4() };
}

// The 16 bytes of an identifier built from four words in the SDK's platform order.
std::array<char, 16> idFromWords (const Words& w)
{
    std::array<char, 16> bytes {};
    FUID (w[0], w[1], w[2], w[3]).toTUID (bytes.data());
    return bytes;
}

// The two byte layouts of an identifier, written out here rather than taken from the SDK.
// Windows hosts compare identifiers in the COM layout: the first word least significant
// byte first, each half of the second word least significant byte first, the last two
// words most significant byte first. Elsewhere the SDK writes all four words most
// significant byte first. Either way the codes read as text in the last eight bytes.
std::array<char, 16> comLayout (const Words& w)
{
    const auto byte = [] (std::uint32_t word, int shift) { return (char) ((word >> shift) & 0xffu); };
    return { byte (w[0], 0),  byte (w[0], 8),  byte (w[0], 16), byte (w[0], 24),
             byte (w[1], 16), byte (w[1], 24), byte (w[1], 0),  byte (w[1], 8),
             byte (w[2], 24), byte (w[2], 16), byte (w[2], 8),  byte (w[2], 0),
             byte (w[3], 24), byte (w[3], 16), byte (w[3], 8),  byte (w[3], 0) };
}

std::array<char, 16> wordsFirstLayout (const Words& w)
{
    std::array<char, 16> bytes {};

    for (size_t i = 0; i < 16; ++i)
        bytes[i] = (char) ((w[i / 4] >> (24 - 8 * (i % 4))) & 0xffu);

    return bytes;
}

#if defined(_WIN32)
const auto platformLayout = comLayout;
const auto otherPlatformLayout = wordsFirstLayout;
#else
const auto platformLayout = wordsFirstLayout;
const auto otherPlatformLayout = comLayout;
#endif

// A text field: the text, then zero bytes to the end of the field.
template <typename Char, size_t size>
void expectTextField (const Char (&field)[size], const std::string& text)
{
    ASSERT_LT (text.size(), size);

    for (size_t i = 0; i < text.size(); ++i)
        EXPECT_EQ (field[i], (Char) (unsigned char) text[i]) << "character " << i << " of \"" << text << "\"";

    for (size_t i = text.size(); i < size; ++i)
        EXPECT_EQ (field[i], (Char) 0) << "padding byte " << i << " after \"" << text << "\"";
}

//==============================================================================
// The module, loaded once per test program as a host loads it.
class Vst3Module : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        handle = SharedLibrary::open (VELMORA_VST3_MODULE_PATH);
        ASSERT_NE (handle, nullptr) << SharedLibrary::lastError();

        // The module's entry, which a host calls once after loading it (the SDK's names on
        // each platform); it reports success.
#if defined(_WIN32)
        auto* entry = SharedLibrary::findFunction<bool (*)()> (handle, "InitDll");
        ASSERT_NE (entry, nullptr);
        ASSERT_TRUE (entry());
#else
        auto* entry = SharedLibrary::findFunction<bool (*) (void*)> (handle, "ModuleEntry");
        ASSERT_NE (entry, nullptr);
        ASSERT_TRUE (entry (handle));
#endif

        getFactory = SharedLibrary::findFunction<GetFactoryFunction> (handle, "GetPluginFactory");
    }

    static void TearDownTestSuite()
    {
        if (handle == nullptr)
            return;

#if defined(_WIN32)
        const char* exitName = "ExitDll";
#else
        const char* exitName = "ModuleExit";
#endif
        auto* exit = SharedLibrary::findFunction<bool (*)()> (handle, exitName);
        ASSERT_NE (exit, nullptr);
        EXPECT_TRUE (exit());

        // The module stays mapped until the process ends, as hosts commonly keep it: the
        // framework inside may still own threads that are winding down.
    }

protected:
    void SetUp() override
    {
        ASSERT_NE (getFactory, nullptr);
        factory = getFactory();
        ASSERT_NE (factory, nullptr);
    }

    void TearDown() override
    {
        if (factory != nullptr)
            factory->release();
    }

    template <typename Interface>
    Interface* query (FUnknown* object, const TUID iid)
    {
        void* result = nullptr;

        if (object->queryInterface (iid, &result) != kResultOk)
            return nullptr;

        return static_cast<Interface*> (result);
    }

    using GetFactoryFunction = IPluginFactory*(PLUGIN_API*) ();
    static inline SharedLibrary::Handle handle = nullptr;
    static inline GetFactoryFunction getFactory = nullptr;

    IPluginFactory* factory = nullptr;
};

struct ExpectedClass
{
    Words words;
    const char* category;
};

const ExpectedClass expectedClasses[] {
    { componentWords, "Audio Module Class" },
    { controllerWords, "Component Controller Class" },
};
} // namespace

//==============================================================================
TEST_F (Vst3Module, FactoryRecord)
{
    PFactoryInfo info;
    std::memset (&info, 0x5A, sizeof (info)); // so that unwritten bytes show
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);

    expectTextField (info.vendor, "Drennick Audio");
    expectTextField (info.url, VELMORA_WEBSITE_HOST);
    expectTextField (info.email, VELMORA_COMPANY_EMAIL);
    EXPECT_EQ (info.flags, 16); // kUnicode: UTF-16 class records are served as well

    // The web site is a bare host name, the e-mail an address.
    EXPECT_EQ (std::string (info.url).find ("://"), std::string::npos);
    EXPECT_NE (std::string (info.email).find ('@'), std::string::npos);

    EXPECT_EQ (factory->getFactoryInfo (nullptr), kInvalidArgument);
}

TEST_F (Vst3Module, ClassRecordsInTheirPlainForm)
{
    ASSERT_EQ (factory->countClasses(), 2);

    for (int32 index = 0; index < 2; ++index)
    {
        SCOPED_TRACE (index);
        const auto& expected = expectedClasses[index];

        PClassInfo info;
        std::memset (&info, 0x5A, sizeof (info));
        ASSERT_EQ (factory->getClassInfo (index, &info), kResultOk);

        EXPECT_EQ (wordsOf (info.cid), expected.words);
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
        expectTextField (info.category, expected.category);
        expectTextField (info.name, "Velmora Compressor");
    }
}

// The fields of a class record in its extended form, 8-bit (PClassInfo2) or UTF-16
// (PClassInfoW): the two carry the same texts.
template <typename ExtendedInfo, typename ExpectedClass>
void expectExtendedRecord (const ExtendedInfo& info, const ExpectedClass& expected)
{
    EXPECT_EQ (wordsOf (info.cid), expected.words);
    EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
    expectTextField (info.category, expected.category);
    expectTextField (info.name, "Velmora Compressor");
    EXPECT_EQ (info.classFlags, 0u);
    expectTextField (info.subCategories, "Fx|Dynamics");
    expectTextField (info.vendor, "Drennick Audio");
    expectTextField (info.version, "2.5.0");
    expectTextField (info.sdkVersion, "VST 3.7.2");
}

TEST_F (Vst3Module, ClassRecordsInTheirExtendedForm)
{
    auto* factory2 = query<IPluginFactory2> (factory, IPluginFactory2_iid);
    ASSERT_NE (factory2, nullptr);

    for (int32 index = 0; index < 2; ++index)
    {
        SCOPED_TRACE (index);
        const auto& expected = expectedClasses[index];

        PClassInfo2 info;
        std::memset (&info, 0x5A, sizeof (info));
        ASSERT_EQ (factory2->getClassInfo2 (index, &info), kResultOk);

        expectExtendedRecord (info, expected);
    }

    factory2->release();
}

TEST_F (Vst3Module, ClassRecordsInTheirUnicodeForm)
{
    auto* factory3 = query<IPluginFactory3> (factory, IPluginFactory3_iid);
    ASSERT_NE (factory3, nullptr);

    for (int32 index = 0; index < 2; ++index)
    {
        SCOPED_TRACE (index);
        const auto& expected = expectedClasses[index];

        PClassInfoW info;
        std::memset (&info, 0x5A, sizeof (info));
        ASSERT_EQ (factory3->getClassInfoUnicode (index, &info), kResultOk);

        expectExtendedRecord (info, expected);
    }

    factory3->release();
}

// The identifiers in the layout that hosts of this platform compare against: the COM
// layout on Windows, the SDK's words-first layout on Linux. As words they are those of
// every platform.
TEST_F (Vst3Module, ClassIdentifiersInThePlatformLayout)
{
    for (int32 index = 0; index < 2; ++index)
    {
        SCOPED_TRACE (index);
        PClassInfo info;
        ASSERT_EQ (factory->getClassInfo (index, &info), kResultOk);

        const auto expected = platformLayout (expectedClasses[index].words);
        EXPECT_EQ (std::memcmp (info.cid, expected.data(), 16), 0);
        EXPECT_EQ (std::memcmp (info.cid, idFromWords (expectedClasses[index].words).data(), 16), 0);
        EXPECT_EQ (std::string (info.cid + 8, info.cid + 16), "DrnkVlmr");
    }

#if defined(_WIN32)
    // The component's identifier byte for byte, as Windows hosts know it.
    const unsigned char component[16] = { 0x01, 0xEF, 0xCD, 0xAB, 0x82, 0x91, 0xEB, 0xFA,
                                          'D',  'r',  'n',  'k',  'V',  'l',  'm',  'r' };
    PClassInfo info;
    ASSERT_EQ (factory->getClassInfo (0, &info), kResultOk);
    EXPECT_EQ (std::memcmp (info.cid, component, 16), 0);
#endif

    // The SDK's own compile-time macro gives the same bytes as its run-time class.
    const TUID fromMacro = INLINE_UID (0xABCDEF01, 0x9182FAEB, manufacturerCode, pluginCode);
    EXPECT_EQ (std::memcmp (fromMacro, idFromWords (componentWords).data(), 16), 0);
}

//==============================================================================
TEST_F (Vst3Module, RepeatedCallsShareOneReferenceCountedFactory)
{
    // The fixture holds one reference; a second call adds one to the same factory.
    auto* second = getFactory();
    ASSERT_EQ (second, factory);
    EXPECT_EQ (factory->addRef(), 3u);
    EXPECT_EQ (factory->release(), 2u);

    // Every interface of the factory is the same object and counts on the same number.
    auto* factory3 = query<IPluginFactory3> (factory, IPluginFactory3_iid);
    ASSERT_NE (factory3, nullptr);
    EXPECT_EQ (static_cast<IPluginFactory*> (factory3), factory);
    EXPECT_EQ (factory->release(), 2u);

    auto* unknown = query<FUnknown> (factory, FUnknown_iid);
    ASSERT_NE (unknown, nullptr);
    EXPECT_EQ (unknown->release(), 2u);

    // Releasing every reference destroys the factory; the next call builds a new one,
    // with a count of 1 and again exactly the two classes.
    EXPECT_EQ (second->release(), 1u);
    EXPECT_EQ (factory->release(), 0u);
    factory = nullptr;

    auto* rebuilt = getFactory();
    ASSERT_NE (rebuilt, nullptr);
    EXPECT_EQ (rebuilt->addRef(), 2u);
    EXPECT_EQ (rebuilt->release(), 1u);
    EXPECT_EQ (rebuilt->countClasses(), 2);

    PClassInfo info;
    ASSERT_EQ (rebuilt->getClassInfo (1, &info), kResultOk);
    EXPECT_EQ (wordsOf (info.cid), controllerWords);
    expectTextField (info.name, "Velmora Compressor");

    factory = rebuilt; // released by the fixture
}

TEST_F (Vst3Module, FactoryAnswersOnlyItsOwnInterfaces)
{
    void* result = reinterpret_cast<void*> (1);
    EXPECT_NE (factory->queryInterface (Vst::IComponent_iid, &result), kResultOk);
    EXPECT_EQ (result, nullptr);
}

//==============================================================================
TEST_F (Vst3Module, CreatesTheComponentByItsClassIdentifier)
{
    const auto cid = idFromWords (componentWords);
    void* object = nullptr;
    ASSERT_EQ (factory->createInstance (cid.data(), Vst::IComponent_iid, &object), kResultOk);
    ASSERT_NE (object, nullptr);
    auto* component = static_cast<Vst::IComponent*> (object);

    ASSERT_EQ (component->initialize (nullptr), kResultOk);

    // It names its controller by the controller's class identifier.
    TUID controllerId {};
    ASSERT_EQ (component->getControllerClassId (controllerId), kResultOk);
    EXPECT_EQ (wordsOf (controllerId), controllerWords);

    // It is an audio processor with one main audio bus each way, stereo by default.
    auto* processor = query<Vst::IAudioProcessor> (component, Vst::IAudioProcessor_iid);
    ASSERT_NE (processor, nullptr);
    processor->release();

    for (const auto direction : { Vst::kInput, Vst::kOutput })
    {
        SCOPED_TRACE (direction == Vst::kInput ? "input" : "output");
        ASSERT_EQ (component->getBusCount (Vst::kAudio, direction), 1);
        Vst::BusInfo bus {};
        ASSERT_EQ (component->getBusInfo (Vst::kAudio, direction, 0, bus), kResultOk);
        EXPECT_EQ (bus.channelCount, 2);
        EXPECT_EQ (bus.busType, Vst::kMain);
        EXPECT_EQ (component->getBusCount (Vst::kEvent, direction), 0);
    }

    // The private interface by which component and controller of one instance find the
    // same processor answers to exactly its identifier.
    void* wrapper = nullptr;
    ASSERT_EQ (component->queryInterface (idFromWords (privateInterfaceWords).data(), &wrapper), kResultOk);
    ASSERT_NE (wrapper, nullptr);
    static_cast<FUnknown*> (wrapper)->release();

    for (size_t word = 0; word < 4; ++word)
    {
        SCOPED_TRACE (word);
        auto wrong = privateInterfaceWords;
        wrong[word] ^= 1u;
        void* none = nullptr;
        EXPECT_NE (component->queryInterface (idFromWords (wrong).data(), &none), kResultOk);
        EXPECT_EQ (none, nullptr);
    }

    EXPECT_EQ (component->terminate(), kResultOk);
    EXPECT_EQ (component->release(), 0u);
}

// The single program, as the format's program list shows it to hosts and conformance
// checks: one list with one program, which must have a name.
TEST_F (Vst3Module, ComponentListsOneProgramNamedDefault)
{
    void* object = nullptr;
    ASSERT_EQ (factory->createInstance (idFromWords (componentWords).data(), Vst::IComponent_iid, &object),
               kResultOk);
    auto* component = static_cast<Vst::IComponent*> (object);
    ASSERT_EQ (component->initialize (nullptr), kResultOk);

    auto* units = query<Vst::IUnitInfo> (component, Vst::IUnitInfo_iid);
    ASSERT_NE (units, nullptr);
    ASSERT_EQ (units->getProgramListCount(), 1);

    Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultOk);
    EXPECT_EQ (list.programCount, 1);

    Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), kResultOk);
    const std::u16string expected = u"Default";
    EXPECT_EQ (std::u16string (reinterpret_cast<const char16_t*> (name)), expected);

    units->release();
    EXPECT_EQ (component->terminate(), kResultOk);
    EXPECT_EQ (component->release(), 0u);
}

TEST_F (Vst3Module, CreatesTheControllerByItsClassIdentifier)
{
    const auto cid = idFromWords (controllerWords);
    void* object = nullptr;
    ASSERT_EQ (factory->createInstance (cid.data(), Vst::IEditController_iid, &object), kResultOk);
    ASSERT_NE (object, nullptr);
    auto* controller = static_cast<Vst::IEditController*> (object);

    EXPECT_EQ (controller->initialize (nullptr), kResultOk);
    EXPECT_EQ (controller->terminate(), kResultOk);
    EXPECT_EQ (controller->release(), 0u);
}

TEST_F (Vst3Module, RefusesEveryOtherIdentifier)
{
    struct Case
    {
        const char* description;
        std::array<char, 16> cid;
        const char* iid;
    };

    auto flipped = [] (Words w, size_t word)
    {
        w[word] ^= 0x00010000u;
        return idFromWords (w);
    };

    const std::vector<Case> cases {
        { "all zeros", {}, Vst::IComponent_iid },
        // The other platform's layout: a host here never asks for it, and the module must
        // not answer to it.
        { "component identifier in the other platform's layout",
          otherPlatformLayout (componentWords),
          Vst::IComponent_iid },
        { "component identifier, first word changed", flipped (componentWords, 0), Vst::IComponent_iid },
        { "component identifier, second word changed", flipped (componentWords, 1), Vst::IComponent_iid },
        { "component identifier, manufacturer code changed",
          flipped (componentWords, 2),
          Vst::IComponent_iid },
        { "component identifier, plug-in code changed", flipped (componentWords, 3), Vst::IComponent_iid },
        { "the private interface identifier", idFromWords (privateInterfaceWords), Vst::IComponent_iid },
        // A known class asked for an interface it does not have.
        { "controller asked for a component", idFromWords (controllerWords), Vst::IComponent_iid },
        { "component asked for a controller", idFromWords (componentWords), Vst::IEditController_iid },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        void* object = reinterpret_cast<void*> (1);
        EXPECT_NE (factory->createInstance (c.cid.data(), c.iid, &object), kResultOk);
        EXPECT_EQ (object, nullptr);
    }
}
