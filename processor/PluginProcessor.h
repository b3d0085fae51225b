#pragma once

#include "processor/TransferCurves.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The plug-in's audio object, one per plug-in instance.
//
// Threads: the host's audio thread runs processBlock; host threads run prepareToPlay,
// releaseResources and the state functions; the message thread runs the one-shot timer
// and every editor. The working fields below are shared without a lock, so every one
// of them that more than one thread touches is an atomic. All members are public: the
// editor reads and writes them directly.
class CompressorAudioProcessor
    : public juce::AudioProcessor
    , public juce::AudioProcessorValueTreeState::Listener
    , public juce::Timer
{
public:
    CompressorAudioProcessor();
    ~CompressorAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override;

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==============================================================================
    juce::AudioProcessorValueTreeState valueTreeState;

    // The sampled Bezier transfer curve, (x, y) per entry; 10000 entries from the first
    // block on. Its storage is reserved at construction so the audio thread never allocates.
    std::vector<TransferCurves::CurvePoint> curveTable;

    // The plug-in name with a blank between every two characters, drawn as the title.
    const std::string titleText { "V e l m o r a   C o m p r e s s o r" };

    // Working settings in dB, copied from the parameters and written by the editor.
    // The start values are not the parameter defaults; they hold until the first copy.
    std::atomic<float> ceilingDb { 0.0f };
    std::atomic<float> thresholdDb { -3.0f };
    std::atomic<float> downliftDb { 0.0f };
    std::atomic<float> gainDb { 0.0f };

    // Level values published by the audio thread, linear amplitude (1.0 = full scale):
    // the detector level, the input peak meter and the output peak meter before the gain.
    std::atomic<float> curveInputLevel { 1e-20f };
    std::atomic<float> originalLevel { 1e-20f };
    std::atomic<float> compressedLevel { 1e-20f };

    // Item numbers (choice index + 1), relaxed whole-value loads and stores:
    // curve mode 1 Linear, 2 Quadratic, 3 Bezier; colour theme 1 to 6.
    std::atomic<int> curveModeId { 1 };
    std::atomic<int> backColorId { 1 };

    // Best-effort handshake with the editor's timer, relaxed ordering: every block sets
    // the first and clears the second.
    std::atomic<bool> newDataFlag { false };
    std::atomic<bool> noScrollFlag { true };

    const int editorWidth = 800;  // pixels
    const int editorHeight = 520; // pixels

    // Level-detector state, the audio thread's alone.
    float previousSample = 0.0f;
    float cyclePeak = 0.0f;
    int cycleLength = 0;

private:
    void copyParametersToWorkingSettings();
    void storeWorkingSetting (int parameterIndex, float rawValue);

    // The parameters' raw values (dB, or the choice index as a float), looked up by ID
    // once at construction, in host order.
    std::array<std::atomic<float>*, 6> rawParameterValues {};

    // Caches of the block function, the audio thread's alone. A setting's factor is worked
    // out again only when the setting's bits change, the curve table and the curve shapes
    // only when a factor's bits change, so unchanged values cost nothing per block or per
    // sample and every result keeps its bits.
    struct BlockCache
    {
        bool factorsValid = false;
        std::uint32_t ceilingDbBits = 0;
        std::uint32_t thresholdDbBits = 0;
        std::uint32_t downliftDbBits = 0;
        TransferCurves::Factors factors;

        bool curvesValid = false;
        TransferCurves::Factors curveFactors; // the factors the table and shapes are built from
        TransferCurves::LinearShape linear;
        TransferCurves::QuadraticShape quadratic;
        TransferCurves::BezierTail bezierTail;

        // The gain factor of the gain setting with these bits; 0 dB (bits 0) has factor 1.
        std::uint32_t gainDbBits = 0;
        float gainFactor = 1.0f;

        // Brings factors, curve table and shapes up to date with the three settings; the
        // table is sized to its 10000 entries on the first call (into reserved storage).
        void refresh (float newCeilingDb,
                      float newThresholdDb,
                      float newDownliftDb,
                      std::vector<TransferCurves::CurvePoint>& table);
    };
    BlockCache blockCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorAudioProcessor)
};
