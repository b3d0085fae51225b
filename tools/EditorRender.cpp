/*
 * Backs the velmora-render command. parseArguments turns command-line words into Options. render
 * builds a CompressorAudioProcessor and its editor, feeds testSignal through processBlock in
 * 480-sample blocks and calls the editor's timerCallback on audio time, taking a snapshot of the
 * window whenever a tick found a fresh block. writePng then saves that picture. Within render,
 * theme and curve are set before prepareToPlay, the editor is created only after it, and zoom and
 * overlay then go through the editor's own controls so their change handlers run.
 */
#include "EditorRender.h"

#include "editor/PluginEditor.h"
#include "editor/UpdateCheck.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0; // Hz
constexpr int blockSize = 480;         // samples: 10 ms blocks
// This is about 768 samples at 48 kHz, more than one block, so each processed block is followed by
// at most one tick.
constexpr double tickSeconds = 0.016;  // the editor's timer period

const char* const themeNames[] { "vibrato", "crescendo", "rhapsody", "staccato", "tremolo", "arpeggio" };
const char* const curveNames[] { "linear", "quadratic", "bezier" };

// A name from the list (any case) or its item number 1 to n; 0 when it is neither.
template <size_t n>
int itemNumber (const juce::String& text, const char* const (&names)[n])
{
    for (size_t i = 0; i < n; ++i)
        if (text.equalsIgnoreCase (names[i]))
            return static_cast<int> (i) + 1;

    // containsOnly alone accepts an empty text, hence the second test. A sign or a space fails
    // here, and a number with a leading zero passes if its value is in range, so for six themes
    // "03" gives 3 and "7" gives 0.
    if (text.containsOnly ("0123456789") && text.isNotEmpty())
    {
        const auto number = text.getIntValue();
        if (number >= 1 && number <= static_cast<int> (n))
            return number;
    }

    return 0;
}

// Sets a choice parameter as a host would, by its normalised value.
void setChoice (CompressorAudioProcessor& processor, const char* parameterID, int itemNumber)
{
    // An unknown parameter ID changes nothing. The item number becomes a zero-based index and then
    // a value in the 0 to 1 range, so item 2 of three choices is index 1.
    if (auto* parameter = processor.valueTreeState.getParameter (parameterID))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (itemNumber - 1)));
}

juce::Image paintWindow (juce::Component& editor)
{
    // Paints the whole editor into a fresh, cleared image at scale 1, without any window on
    // screen.
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}
} // namespace

juce::String EditorRender::usage()
{
    return "Usage: velmora-render [options]\n"
           "Draws the plug-in's window after a few seconds of a test signal into an 800 x 520 PNG.\n"
           "  --theme NAME|N    vibrato, crescendo, rhapsody, staccato, tremolo, arpeggio or 1 to 6 "
           "(default vibrato)\n"
           "  --curve NAME|N    linear, quadratic, bezier or 1 to 3 (default quadratic)\n"
           "  --zoom Z          zoom of the compressed history, 1 to 12 in steps of 0.1 (default 1)\n"
           "  --overlay         tick \"Show Original\"\n"
           "  --seconds S       length of the test signal, 0 to 60 (default 4)\n"
           "  --output FILE     where to write the PNG (default editor.png)\n"
           "  --help            show this text\n";
}

juce::String EditorRender::parseArguments (const juce::StringArray& arguments, Options& options)
{
    // Arguments are read left to right and the first error ends the parse; an option given twice
    // keeps its last value.
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& name = arguments[i];

        if (name == "--help" || name == "-h")
            return "help";

        if (name == "--overlay")
        {
            options.overlay = true;
            continue;
        }

        if (!name.startsWith ("--"))
            return "unexpected argument: " + name;

        // Every option other than --help and --overlay takes the following argument as its value,
        // which is consumed and trimmed here.
        if (i + 1 >= arguments.size())
            return name + " needs a value";

        const auto value = arguments[++i].trim();

        if (name == "--theme")
        {
            options.theme = itemNumber (value, themeNames);
            if (options.theme == 0)
                return "unknown theme: " + value;
        }
        else if (name == "--curve")
        {
            options.curveMode = itemNumber (value, curveNames);
            if (options.curveMode == 0)
                return "unknown curve mode: " + value;
        }
        else if (name == "--zoom" || name == "--seconds")
        {
            const bool isZoom = name == "--zoom";
            const double number = value.getDoubleValue();
            // Only digits and points are accepted, so a sign, an exponent or a unit is refused:
            // "-1" or "2e0" gives an error rather than being clamped.
            const bool numeric = value.isNotEmpty() && value.containsOnly ("0123456789.");

            if (!numeric || (isZoom ? (number < 1.0 || number > 12.0) : (number < 0.0 || number > 60.0)))
                return "out of range for " + name + ": " + value;

            (isZoom ? options.zoom : options.seconds) = number;
        }
        else if (name == "--output")
        {
            // A relative name is resolved against the working directory; an absolute path is used
            // as given.
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else
        {
            return "unknown option: " + name;
        }
    }

    return {};
}

float EditorRender::testSignal (double t)
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // Kick: a burst every half second whose pitch falls from about 145 Hz to 55 Hz.
    const double sinceBeat = std::fmod (t, 0.5);
    // The phase is the integral of a frequency of 55 + 90 * exp(-s / 0.03) Hz, so each beat starts
    // at 145 Hz and settles towards 55 Hz within a few tens of milliseconds without a jump in the
    // waveform.
    const double kickPhase = twoPi * (55.0 * sinceBeat + 90.0 * 0.03 * (1.0 - std::exp (-sinceBeat / 0.03)));
    const double kick = 0.8 * std::exp (-sinceBeat / 0.09) * std::sin (kickPhase);

    // Chord of A, C sharp and E, swelling and fading over four seconds.
    const double chord = (std::sin (twoPi * 220.0 * t) + 0.6 * std::sin (twoPi * 277.18 * t)
                          + 0.5 * std::sin (twoPi * 329.63 * t))
                         / 2.1;
    // The swell runs between 0.2 and 1.0 with a four-second period. The chord is divided by the
    // sum of its amplitudes, 2.1, so the mix stays within 0.8 + 0.16 = 0.96.
    const double swell = 0.6 + 0.4 * std::sin (twoPi * 0.25 * t);

    return static_cast<float> (kick + 0.16 * swell * chord);
}

juce::Image EditorRender::render (const Options& options)
{
    // The window's version check must not leave this machine, and the picture must not
    // depend on a server: a closed port on the loopback interface answers at once. It stays
    // so for the rest of the process.
    UpdateCheck::setServerForTesting ("http://127.0.0.1:1");

    CompressorAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);

    setChoice (processor, ParameterIDs::backColor, options.theme);
    setChoice (processor, ParameterIDs::curveMode, options.curveMode);
    processor.prepareToPlay (sampleRate, blockSize);

    std::unique_ptr<CompressorAudioProcessorEditor> editor (
        dynamic_cast<CompressorAudioProcessorEditor*> (processor.createEditor()));
    jassert (editor != nullptr);

    editor->zoomSlider.setValue (options.zoom, juce::sendNotificationSync);
    if (options.overlay)
        editor->showOriginalButton.setToggleState (true, juce::sendNotificationSync);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Image picture;

    // Whole blocks are played until this count is reached. The default 4 s is exactly 400 blocks,
    // a length that is not a multiple of 10 ms is rounded up to the next block, and 0 s plays
    // nothing.
    const auto totalSamples = static_cast<juce::int64> (options.seconds * sampleRate);
    const auto tickSamples = static_cast<juce::int64> (tickSeconds * sampleRate);
    juce::int64 played = 0;
    juce::int64 nextTick = tickSamples;

    while (played < totalSamples)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const float sample = testSignal (static_cast<double> (played + i) / sampleRate);
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }

        processor.processBlock (buffer, midi);
        played += blockSize;

        // The editor's timer, on audio time: a tick that finds a new block asks for a
        // paint, and the framework paints right after it.
        for (; nextTick <= played; nextTick += tickSamples)
        {
            // The flag is read before timerCallback so the paint decision follows the state the
            // tick found.
            const bool newBlock = processor.newDataFlag.load();
            editor->timerCallback();

            if (newBlock)
                picture = paintWindow (*editor);
        }
    }

    // This covers runs in which no tick saw a new block, such as --seconds 0, so a painted picture
    // is still returned.
    if (!picture.isValid())
        picture = paintWindow (*editor);

    // The editor is destroyed while the processor it came from still exists.
    editor.reset();
    return picture;
}

bool EditorRender::writePng (const juce::Image& image, const juce::File& file)
{
    // createDirectory also succeeds when the directory already exists.
    if (!file.getParentDirectory().createDirectory())
        return false;

    // The old file is removed first because a juce::FileOutputStream writes after any existing
    // content instead of replacing it.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
