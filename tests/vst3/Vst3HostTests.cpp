// The built bundle loaded through the framework's own VST3 hosting layer, as a JUCE-based
// host loads it: scanning, parameters, bus layouts, state and audio, and a value that is not a
// number by every way a host sends one. This program does not link the plug-in's code; it only
// knows the bundle's path.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

namespace
{
// The bundle folder "Velmora Compressor.vst3", three levels above the module in
// Contents/<architecture>.
juce::File bundle()
{
    return juce::File (VELMORA_VST3_MODULE_PATH)
        .getParentDirectory()
        .getParentDirectory()
        .getParentDirectory();
}

// What a host of this platform names the plug-in by: the bundle folder, except in the
// framework's Windows host, which takes the module file inside it.
juce::File pluginFile()
{
#if JUCE_WINDOWS
    return juce::File (VELMORA_VST3_MODULE_PATH);
#else
    return bundle();
#endif
}

class Vst3Host : public ::testing::Test
{
protected:
    std::unique_ptr<juce::PluginDescription> describe()
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, pluginFile().getFullPathName());

        if (types.size() != 1)
            return {};

        return std::make_unique<juce::PluginDescription> (*types[0]);
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        const auto description = describe();

        if (description == nullptr)
            return {};

        juce::String error;
        auto instance = format.createInstanceFromDescription (*description, 48000.0, 256, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    juce::VST3PluginFormat format;
};

const auto mono = juce::AudioChannelSet::mono();
const auto stereo = juce::AudioChannelSet::stereo();

juce::AudioProcessor::BusesLayout layoutOf (juce::AudioChannelSet in, juce::AudioChannelSet out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

// A sine of the given amplitude, continuous across blocks.
void fillSine (juce::AudioBuffer<float>& buffer, int blockIndex, float amplitude)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto n = blockIndex * buffer.getNumSamples() + i;
            buffer.setSample (ch, i, amplitude * (float) std::sin (0.0575 * n + 0.3 * ch));
        }
}

// Runs blocks of a sine through the instance, the first of them numbered firstBlock (so that
// calls one after the other continue one sine); returns every output sample, channel after
// channel, block after block.
std::vector<float> processSine (juce::AudioPluginInstance& instance,
                                int channels,
                                int blocks,
                                float amplitude,
                                int firstBlock = 0)
{
    constexpr int blockSize = 256;
    std::vector<float> output;
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;

    for (int block = firstBlock; block < firstBlock + blocks; ++block)
    {
        fillSine (buffer, block, amplitude);
        instance.processBlock (buffer, midi);

        EXPECT_EQ (buffer.getNumChannels(), channels);
        EXPECT_EQ (buffer.getNumSamples(), blockSize);

        for (int ch = 0; ch < channels; ++ch)
            output.insert (output.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
    }

    return output;
}
} // namespace

//==============================================================================
TEST_F (Vst3Host, ScanFindsOneTypeWithThePluginsIdentity)
{
    ASSERT_TRUE (bundle().isDirectory()) << bundle().getFullPathName();
    EXPECT_EQ (bundle().getFileName(), juce::String ("Velmora Compressor.vst3"));
    EXPECT_TRUE (format.fileMightContainThisPluginType (pluginFile().getFullPathName()));

    // A host scanning the bundle's folder, and the folders in it, finds the plug-in.
    const auto found =
        format.searchPathsForPlugins (juce::FileSearchPath (bundle().getParentDirectory().getFullPathName()),
                                      true,
                                      false);
    EXPECT_TRUE (found.contains (pluginFile().getFullPathName())) << found.joinIntoString ("\n");

    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, pluginFile().getFullPathName());
    ASSERT_EQ (types.size(), 1);

    const auto& d = *types[0];
    EXPECT_EQ (d.name, juce::String ("Velmora Compressor"));
    EXPECT_EQ (d.manufacturerName, juce::String ("Drennick Audio"));
    EXPECT_EQ (d.version, juce::String ("2.5.0"));
    EXPECT_EQ (d.category, juce::String ("Fx|Dynamics"));
    EXPECT_EQ (d.pluginFormatName, juce::String ("VST3"));
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
    EXPECT_EQ (juce::File (d.fileOrIdentifier), pluginFile());
}

TEST_F (Vst3Host, SevenParametersInHostOrderWithBypassLast)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    struct Expected
    {
        const char* name;
        float normalisedDefault; // the default's place in the parameter's range
        const char* defaultText;
        int steps; // 0: not checked (continuous)
    };

    const Expected table[] {
        { "Ceiling", 15.0f / 33.0f, "-18.00", 0 },   // -18 dB in -33 ... 0
        { "Threshold", 24.0f / 33.0f, "-12.00", 0 }, // -12 dB in -36 ... -3
        { "Downlift", 0.0f, "0.00", 0 },             // 0 dB in 0 ... 6
        { "Gain", 0.5f, "0.00", 0 },                 // 0 dB in -12 ... 12
        { "CurveMode", 0.5f, "Quadratic", 3 },       // index 1 of 3
        { "BackColor", 0.0f, "Vibrato", 6 },         // index 0 of 6
        { "Bypass", 0.0f, nullptr, 2 },              // the format layer's own, off
    };

    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), 7);

    for (int i = 0; i < 7; ++i)
    {
        const auto& e = table[i];
        SCOPED_TRACE (e.name);
        auto* p = parameters[i];

        EXPECT_EQ (p->getName (100), juce::String (e.name));
        EXPECT_NEAR (p->getDefaultValue(), e.normalisedDefault, 1e-6f);
        EXPECT_NEAR (p->getValue(), e.normalisedDefault, 1e-6f);

        if (e.defaultText != nullptr)
            EXPECT_EQ (p->getText (p->getValue(), 100), juce::String (e.defaultText));

        if (e.steps != 0)
            EXPECT_EQ (p->getNumSteps(), e.steps);
    }

    EXPECT_EQ (instance->getBypassParameter(), parameters[6]);
}

TEST_F (Vst3Host, AcceptsMonoAndStereoAndRefusesEveryOtherLayout)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    struct Case
    {
        const char* description;
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
    };

    // Disabled buses are not among these: VST3 switches a bus off by deactivating it, which
    // the format layer handles with silent buffers and never shows the processor as a layout.
    const std::vector<Case> cases {
        { "mono to mono", layoutOf (mono, mono), true },
        { "stereo to stereo", layoutOf (stereo, stereo), true },
        { "mono to stereo", layoutOf (mono, stereo), false },
        { "stereo to mono", layoutOf (stereo, mono), false },
        { "5.1 to 5.1",
          layoutOf (juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1()),
          false },
        { "LCR to LCR",
          layoutOf (juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::createLCR()),
          false },
        { "quadraphonic to quadraphonic",
          layoutOf (juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic()),
          false },
        { "stereo to 5.1", layoutOf (stereo, juce::AudioChannelSet::create5point1()), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        EXPECT_EQ (instance->checkBusesLayoutSupported (c.layout), c.accepted);
    }

    // Applying them: mono goes in and comes out again, a refused layout changes nothing.
    ASSERT_TRUE (instance->setBusesLayout (layoutOf (mono, mono)));
    EXPECT_EQ (instance->getTotalNumInputChannels(), 1);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 1);
    EXPECT_FALSE (instance->setBusesLayout (layoutOf (mono, stereo)));
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 1);
    ASSERT_TRUE (instance->setBusesLayout (layoutOf (stereo, stereo)));
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
}

TEST_F (Vst3Host, StateOfOneInstanceRestoresIntoAnother)
{
    auto source = createInstance();
    auto target = createInstance();
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    // Normalised host values that are not the defaults; the float ones land on 0.01 dB steps.
    const float values[] { 0.25f, 0.9f, 0.5f, 0.125f, 1.0f, 0.6f, 1.0f };
    const auto& sourceParameters = source->getParameters();
    ASSERT_EQ (sourceParameters.size(), 7);

    for (int i = 0; i < 7; ++i)
        sourceParameters[i]->setValueNotifyingHost (values[i]);

    // One block, so that the processor side has seen every change as a playing host sends it.
    source->prepareToPlay (48000.0, 256);
    processSine (*source, 2, 1, 0.25f);
    source->releaseResources();

    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    target->setStateInformation (state.getData(), (int) state.getSize());

    const auto& targetParameters = target->getParameters();
    ASSERT_EQ (targetParameters.size(), 7);

    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE (targetParameters[i]->getName (100));
        EXPECT_NE (sourceParameters[i]->getValue(), sourceParameters[i]->getDefaultValue());
        EXPECT_NEAR (targetParameters[i]->getValue(), sourceParameters[i]->getValue(), 1e-6f);
        EXPECT_EQ (targetParameters[i]->getText (targetParameters[i]->getValue(), 100),
                   sourceParameters[i]->getText (sourceParameters[i]->getValue(), 100));
    }
}

TEST_F (Vst3Host, AudioFlowsThroughStereoAndMonoInstances)
{
    for (const auto& set : { stereo, mono })
    {
        const int channels = set.size();
        SCOPED_TRACE (channels);

        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (instance->setBusesLayout (layoutOf (set, set)));
        instance->prepareToPlay (48000.0, 256);

        const auto output = processSine (*instance, channels, 40, 0.5f);
        instance->releaseResources();

        ASSERT_EQ (output.size(), (size_t) (40 * 256 * channels));

        float peak = 0.0f;

        for (const auto sample : output)
        {
            ASSERT_TRUE (std::isfinite (sample));
            peak = std::max (peak, std::abs (sample));
        }

        // Not silence, and within the clamp of 1.5 that the unity output gain keeps.
        EXPECT_GT (peak, 0.01f);
        EXPECT_LE (peak, 1.5f);
    }
}

// Host automation reaches the audio path with no editor open: the same sine through two
// instances, one of them with its output gain automated to -12 dB, differs by exactly
// that gain.
TEST_F (Vst3Host, AutomatedGainReachesTheAudioWithoutAnEditor)
{
    auto plain = createInstance();
    auto automated = createInstance();
    ASSERT_NE (plain, nullptr);
    ASSERT_NE (automated, nullptr);

    for (auto* instance : { plain.get(), automated.get() })
        instance->prepareToPlay (48000.0, 256);

    // One block at the defaults, then the host moves Gain (index 3) to its minimum, -12 dB.
    processSine (*plain, 2, 1, 0.5f);
    processSine (*automated, 2, 1, 0.5f);
    automated->getParameters()[3]->setValueNotifyingHost (0.0f);

    const auto reference = processSine (*plain, 2, 8, 0.5f);
    const auto quieter = processSine (*automated, 2, 8, 0.5f);
    ASSERT_EQ (reference.size(), quieter.size());

    const float factor = std::pow (10.0f, -12.0f / 20.0f);
    int compared = 0;

    for (size_t i = 0; i < reference.size(); ++i)
    {
        if (std::abs (reference[i]) > 1e-3f)
        {
            ASSERT_NEAR (quieter[i] / reference[i], factor, 1e-4f) << "sample " << i;
            ++compared;
        }
    }

    EXPECT_GT (compared, 1000);
}

//==============================================================================
// A value that is not a number, sent to the built bundle through the framework's VST3 hosting
// layer by each way a host has: text typed into the host's parameter field, a normalised value
// set by the host (which reaches the edit controller at once and the processing call with the
// next block), the same value set from another thread (so that the processing call gets it
// first), and a saved state holding "nan". Each is ignored: the plug-in keeps the value it had,
// saves it, and its audio is bit for bit what that value gives.
namespace
{
// The plug-in's parameter IDs in host order, as its saved state names them.
const char* const parameterIDs[] { "topValue", "midValue", "lowValue", "gain", "curveMode", "backColor" };

bool isChoice (int index)
{
    return index >= 4;
}

// Normalised values that a session set before the NaN arrived: none is a default, and each of
// the five that the audio depends on shapes it.
const float earlierValues[] { 0.25f, 0.9f, 0.5f, 0.125f, 1.0f, 0.6f };

constexpr float sineAmplitude = 0.5f;

// The host's saved state is XML holding each VST3 object's own state in base64: the plug-in's
// state blob, followed by the format layer's private data, is the text of "IComponent".
std::unique_ptr<juce::XmlElement> hostStateXml (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    return juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
}

juce::MemoryBlock componentStateIn (const juce::XmlElement& hostState)
{
    juce::MemoryBlock component;

    if (auto* element = hostState.getChildByName ("IComponent"))
        component.fromBase64Encoding (element->getAllSubText());

    return component;
}

// The plug-in's parameter state as a save writes it, as one line of XML ("" if there is none).
juce::String savedParameters (juce::AudioPluginInstance& instance)
{
    const auto hostState = hostStateXml (instance);

    if (hostState == nullptr)
        return {};

    const auto component = componentStateIn (*hostState);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    return xml == nullptr ? juce::String() : xml->toString (juce::XmlElement::TextFormat().singleLine());
}

// The instance's saved host state with the plug-in's value of one parameter written as `text`,
// everything else (the rest of the blob, the format layer's data, the controller's state) kept.
juce::MemoryBlock
    hostStateWithValue (juce::AudioPluginInstance& instance, const char* parameterID, const char* text)
{
    auto hostState = hostStateXml (instance);
    auto* componentElement = hostState == nullptr ? nullptr : hostState->getChildByName ("IComponent");

    if (componentElement == nullptr)
        return {};

    const auto component = componentStateIn (*hostState);
    auto parameters = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());

    if (parameters == nullptr)
        return {};

    for (auto* child : parameters->getChildIterator())
        if (child->getStringAttribute ("id") == parameterID)
            child->setAttribute ("value", text);

    // The blob: magic, length, text, a zero byte. What follows it is the format layer's.
    const auto textLength =
        juce::ByteOrder::littleEndianInt (static_cast<const char*> (component.getData()) + 4);
    const auto blobSize = 8 + (size_t) textLength + 1;

    juce::MemoryBlock newComponent;
    juce::AudioProcessor::copyXmlToBinary (*parameters, newComponent);
    newComponent.append (static_cast<const char*> (component.getData()) + blobSize,
                         component.getSize() - blobSize);

    componentElement->deleteAllTextElements();
    componentElement->addTextElement (newComponent.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*hostState, result);
    return result;
}

// The first sample at which two outputs differ in any bit, or -1 when they are the same.
long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 0;

    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return (long) i;

    return -1;
}

enum class Path
{
    typedText,          // the host turns the text "nan" into a value through the plug-in
    hostValue,          // the host sets NaN on the message thread
    hostValueOffThread, // the host sets NaN on another thread: the processing call has it first
    savedState,         // the host restores a state whose value reads "nan"
};

const char* describe (Path path)
{
    switch (path)
    {
        case Path::typedText:
            return "typedText";
        case Path::hostValue:
            return "hostValue";
        case Path::hostValueOffThread:
            return "hostValueOffThread";
        case Path::savedState:
            return "savedState";
    }

    return "";
}

// The path's name, where a test's parameter is printed.
void PrintTo (Path path, std::ostream* os)
{
    *os << describe (path);
}

class Vst3NotANumber
    : public Vst3Host
    , public ::testing::WithParamInterface<Path>
{
protected:
    // An instance that has played a block with the earlier values set.
    std::unique_ptr<juce::AudioPluginInstance> instanceWithEarlierValues()
    {
        auto instance = createInstance();

        if (instance == nullptr)
            return {};

        instance->prepareToPlay (48000.0, 256);
        const auto& parameters = instance->getParameters();

        for (int i = 0; i < 6; ++i)
            parameters[i]->setValueNotifyingHost (earlierValues[i]);

        processSine (*instance, 2, 1, sineAmplitude);
        return instance;
    }

    // Sends NaN to parameter `index` by `path`.
    void sendNotANumber (juce::AudioPluginInstance& instance, int index)
    {
        auto* parameter = instance.getParameters()[index];
        constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

        switch (GetParam())
        {
            case Path::typedText:
                parameter->setValueNotifyingHost (parameter->getValueForText ("nan"));
                break;
            case Path::hostValue:
                parameter->setValueNotifyingHost (nan);
                break;
            case Path::hostValueOffThread:
                std::thread ([parameter] { parameter->setValueNotifyingHost (nan); }).join();
                break;
            case Path::savedState:
            {
                const auto state = hostStateWithValue (instance, parameterIDs[index], "nan");
                ASSERT_GT (state.getSize(), 0u);
                instance.setStateInformation (state.getData(), (int) state.getSize());
                break;
            }
        }
    }
};
} // namespace

TEST_P (Vst3NotANumber, IsIgnoredByEveryParameter)
{
    for (int index = 0; index < 6; ++index)
    {
        SCOPED_TRACE (parameterIDs[index]);

        auto instance = instanceWithEarlierValues();
        auto reference = instanceWithEarlierValues();
        ASSERT_NE (instance, nullptr);
        ASSERT_NE (reference, nullptr);

        // A choice finds its value in the text by the choice's name: no text makes it NaN.
        if (GetParam() == Path::typedText && isChoice (index))
        {
            EXPECT_TRUE (std::isfinite (instance->getParameters()[index]->getValueForText ("nan")));
            continue;
        }

        const auto earlier = savedParameters (*instance);
        ASSERT_TRUE (earlier.contains (parameterIDs[index])) << earlier;
        ASSERT_EQ (earlier, savedParameters (*reference));

        sendNotANumber (*instance, index);

        // The audio goes on bit for bit as the earlier value gives it.
        const auto output = processSine (*instance, 2, 8, sineAmplitude, 1);
        const auto expected = processSine (*reference, 2, 8, sineAmplitude, 1);
        const auto difference = firstDifference (output, expected);
        EXPECT_EQ (difference, -1) << "sample " << difference << ": " << output[(size_t) difference]
                                   << " instead of " << expected[(size_t) difference];

        // The plug-in kept the earlier value and saves it; that save restores it elsewhere.
        EXPECT_EQ (savedParameters (*instance), earlier);

        juce::MemoryBlock saved;
        instance->getStateInformation (saved);
        auto restored = createInstance();
        ASSERT_NE (restored, nullptr);
        restored->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (savedParameters (*restored), earlier);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Paths,
    Vst3NotANumber,
    ::testing::Values (Path::typedText, Path::hostValue, Path::hostValueOffThread, Path::savedState),
    [] (const auto& info) { return std::string (describe (info.param)); });
