#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Renders the plug-in's window as a host would show it after a few seconds of playback:
// a processor plays a test signal block by block while the editor's own timer logic asks
// for a paint every 16 ms of audio time, so the two level histories fill up as they do on
// screen (they advance one step per paint, not with a clock).
namespace EditorRender
{
struct Options
{
    int theme = 1;        // colour theme item number, 1 to 6
    int curveMode = 2;    // 1 Linear, 2 Quadratic, 3 Bezier
    double zoom = 1.0;    // compressed-history zoom, 1 to 12 (steps of 0.1)
    bool overlay = false; // "Show Original" ticked
    double seconds = 4.0; // length of the test signal played before the picture
    juce::File output { juce::File::getCurrentWorkingDirectory().getChildFile ("editor.png") };
};

// The command line's options (without the program name) into options. Returns an
// error text, empty when every argument was understood; "help" for --help.
juce::String parseArguments (const juce::StringArray& arguments, Options& options);

// The usage text of the command.
juce::String usage();

// Plays the test signal and returns the window's last paint, 800 x 520 pixels.
juce::Image render (const Options& options);

// One sample of the test signal at time t (seconds): a pitch-dropping kick every half
// second over a softly swelling chord, peaking a little below full scale.
float testSignal (double t);

// Writes the image as PNG; false when the file cannot be written.
bool writePng (const juce::Image& image, const juce::File& file);
} // namespace EditorRender
