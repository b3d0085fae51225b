/*
 * Command-line entry of the renderer: it collects the arguments, prints the usage for help or a
 * bad argument, renders the window, writes it as PNG and reports the path and size.
 */
#include "EditorRender.h"

#include <iostream>

// velmora-render: see EditorRender::usage(). Needs no display: the window is painted into
// an image, never shown.
int main (int argc, char** argv)
{
    // Sets up JUCE's GUI framework for the whole run, which the editor and image code rely on even
    // without a display.
    juce::ScopedJuceInitialiser_GUI framework;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    EditorRender::Options options;
    const auto error = EditorRender::parseArguments (arguments, options);

    if (error == "help")
    {
        std::cout << EditorRender::usage();
        return 0;
    }

    // Exit codes are 2 for a bad command line, 1 when the PNG cannot be written, and 0 otherwise.
    if (error.isNotEmpty())
    {
        std::cerr << "velmora-render: " << error << "\n" << EditorRender::usage();
        return 2;
    }

    const auto picture = EditorRender::render (options);

    if (!EditorRender::writePng (picture, options.output))
    {
        std::cerr << "velmora-render: cannot write " << options.output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << options.output.getFullPathName() << " (" << picture.getWidth() << " x "
              << picture.getHeight() << ")\n";
    return 0;
}
