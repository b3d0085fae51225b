#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "processor/ParameterIDs.h"
#include "processor/TransferCurves.h"

CompressorAudioProcessor::CompressorAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , valueTreeState (*this, nullptr, juce::Identifier (ParameterIDs::stateType), createParameterLayout())
{
    // The audio thread must not allocate, not even on its first block.
    curveTable.reserve (TransferCurves::tableSize);

    const auto& ids = ParameterIDs::inHostOrder;

    for (size_t i = 0; i < rawParameterValues.size(); ++i)
    {
        rawParameterValues[i] = valueTreeState.getRawParameterValue (ids[i]);
        jassert (rawParameterValues[i] != nullptr);

        // Host automation and state restores reach the audio path at once, with or
        // without an open editor.
        valueTreeState.addParameterListener (ids[i], this);
    }

    // One tick, one second from now, copies the parameters into the working settings.
    startTimer (1000);
}

CompressorAudioProcessor::~CompressorAudioProcessor()
{
    stopTimer();

    for (auto* id : ParameterIDs::inHostOrder)
        valueTreeState.removeParameterListener (id, this);
}

const juce::String CompressorAudioProcessor::getName() const
{
    return JucePlugin_Name;
}

void CompressorAudioProcessor::releaseResources() {}

double CompressorAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool CompressorAudioProcessor::acceptsMidi() const
{
    return false;
}

bool CompressorAudioProcessor::producesMidi() const
{
    return false;
}

bool CompressorAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* CompressorAudioProcessor::createEditor()
{
    return new CompressorAudioProcessorEditor (*this);
}

bool CompressorAudioProcessor::hasEditor() const
{
    return true;
}

int CompressorAudioProcessor::getNumPrograms()
{
    return 1;
}

int CompressorAudioProcessor::getCurrentProgram()
{
    return 0;
}

void CompressorAudioProcessor::setCurrentProgram (int) {}

const juce::String CompressorAudioProcessor::getProgramName (int index)
{
    // VST3 hosts list the one program, and the format wants every program named.
    return index == 0 ? juce::String ("Default") : juce::String();
}

void CompressorAudioProcessor::changeProgramName (int, const juce::String&) {}

bool CompressorAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Only the main bus of each direction counts; a missing bus is the disabled layout.
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

// The framework's plug-in creation entry.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new CompressorAudioProcessor();
}
