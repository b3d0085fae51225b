// Times the state restore on hostile blobs: setStateInformation, with the plug-in's checks,
// beside the framework's own restore of the same blob (its XML reader, the tree conversion
// and the parameter state's replaceState, no checks). Every shape is built at three sizes,
// so that a cost growing faster than the blob shows as a figure per megabyte growing with
// the size. Prints milliseconds per megabyte (10^6 bytes of blob) for both, the fastest of
// a few rounds, and whether our restore took the blob or ignored it.
//
// Before every round both sides are given a small valid state and the framework's pool of
// names is emptied of names nothing uses any longer, so that every round pays for pooling
// the blob's names afresh, as the first restore of a project in a new host process does.
//
//   velmora_state_benchmark [seconds per case and side]     (default 1)

#include "common/StateBlob.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"
#include "processor/StateText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using StateBlob::blobAround;

const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The six parameter elements as a save writes them.
std::string parameterElements()
{
    const char* values[] = { "-9.5", "-15.0", "1.5", "-3.25", "0.0", "1.0" };
    std::string text;

    for (size_t i = 0; i < ParameterIDs::inHostOrder.size(); ++i)
        text +=
            std::string ("<PARAM id=\"") + ParameterIDs::inHostOrder[i] + "\" value=\"" + values[i] + "\"/>";

    return text;
}

// A root element with the given attributes and content, and the six parameters after the content.
std::string stateText (const std::string& rootAttributes, const std::string& content = {})
{
    return declaration + "<PARAMETERS" + rootAttributes + ">" + content + parameterElements()
           + "</PARAMETERS>";
}

std::string repeated (const std::string& piece, size_t count)
{
    std::string text;
    text.reserve (piece.size() * count);

    for (size_t i = 0; i < count; ++i)
        text += piece;

    return text;
}

// The elements a restored text may start (the root and the six parameters among them).
constexpr size_t elementLimit = StateText::mostElements;

struct Shape
{
    const char* name;
    std::function<std::string (size_t bytes)> text; // about `bytes` long
};

const std::vector<Shape> shapes {
    { "attributes on one element",
      [] (size_t bytes)
      {
          std::string attributes;

          for (int i = 0; attributes.size() < bytes; ++i)
              attributes += " a" + std::to_string (i) + "=\"1\"";

          return stateText (attributes);
      } },

    // Each name sorts before every earlier one: the framework pools names in a sorted array.
    { "attributes, names descending",
      [] (size_t bytes)
      {
          const size_t count = bytes / 13; // ' a0000000="1"'
          std::string attributes;
          char name[16];

          for (size_t i = 0; i < count; ++i)
          {
              std::snprintf (name, sizeof (name), " a%07u=\"1\"", static_cast<unsigned> (count - 1 - i));
              attributes += name;
          }

          return stateText (attributes);
      } },

    // As many as a restore takes, names descending, values long enough for the size.
    { "the most attributes, long values",
      [] (size_t bytes)
      {
          const size_t count = StateText::mostAttributes;
          const auto value = std::string (bytes / count, 'x');
          std::string attributes;
          char name[16];

          for (size_t i = 0; i < count; ++i)
          {
              std::snprintf (name, sizeof (name), " a%07u=\"", static_cast<unsigned> (count - 1 - i));
              attributes += name + value + "\"";
          }

          return stateText (attributes);
      } },

    // Every element a parameter's, so that every value is read as a number.
    { "elements to the limit, long numbers",
      [] (size_t bytes)
      {
          const size_t extra = elementLimit - 7;
          const auto digits = std::string (bytes / extra, '0');
          std::string elements;

          for (size_t i = 0; i < extra; ++i)
              elements += std::string ("<PARAM id=\"") + ParameterIDs::inHostOrder[i % 6] + "\" value=\"-3.25"
                          + digits + "1\"/>";

          return stateText ("", elements);
      } },

    { "one long attribute value",
      [] (size_t bytes) { return stateText (" note=\"" + std::string (bytes, 'x') + "\""); } },

    // A thousand names that differ only in their last characters.
    { "long names",
      [] (size_t bytes)
      {
          const size_t count = 1000;
          const auto stem = std::string (bytes / count, 'n');
          std::string attributes;

          for (size_t i = 0; i < count; ++i)
              attributes += " " + stem + std::to_string (i) + "=\"1\"";

          return stateText (attributes);
      } },

    { "deep nesting, text at every level",
      [] (size_t bytes)
      {
          const size_t depth = elementLimit - 7;
          const auto text = std::string (bytes / depth, 't');
          return stateText ("", repeated ("<a>" + text, depth) + repeated ("</a>", depth));
      } },

    { "character references in a value",
      [] (size_t bytes) { return stateText (" note=\"" + repeated ("&#233;", bytes / 6) + "\""); } },

    // As many as a restore takes in one value, spread evenly over its length.
    { "the most references in a long value",
      [] (size_t bytes)
      {
          const size_t count = StateText::mostReferencesPerValue;
          const auto plain = std::string (bytes / count, 'x');
          return stateText (" note=\"" + repeated (plain + "&#233;", count) + "\"");
      } },

    { "character references in text",
      [] (size_t bytes) { return stateText ("", repeated ("&#233;", bytes / 6)); } },
};

double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

// The fastest of as many rounds as fit into the budget (at least one, at most ten).
double
    fastestRound (const std::function<void()>& prepare, const std::function<void()>& restore, double budget)
{
    double fastest = std::numeric_limits<double>::infinity();
    double spent = 0.0;

    for (int round = 0; round < 10 && (round == 0 || spent < budget); ++round)
    {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        restore();
        const double seconds = secondsSince (start);
        fastest = std::min (fastest, seconds);
        spent += seconds;
    }

    return fastest;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const double budget = argc > 1 ? std::max (0.0, std::atof (argv[1])) : 1.0;
    const size_t sizes[] = { 200000, 900000, 1800000 };

    CompressorAudioProcessor ours;
    CompressorAudioProcessor framework;
    ours.stopTimer();
    framework.stopTimer();

    const auto small = blobAround (stateText (""));
    const auto smallTree = juce::ValueTree::fromXml (*juce::parseXML (juce::String (stateText (""))));

    // Neither side keeps the names of a blob restored before.
    const auto prepare = [&]
    {
        ours.setStateInformation (small.data(), static_cast<int> (small.size()));
        framework.valueTreeState.replaceState (smallTree.createCopy());
        juce::StringPool::getGlobalPool().garbageCollect();
    };

    std::printf (
        "State restore, ms per MB of blob (fastest of up to 10 rounds, %.1f s per case and side)\n\n",
        budget);
    std::printf ("%-36s  %7s  %10s  %15s  %9s  %s\n",
                 "shape",
                 "MB",
                 "ours ms/MB",
                 "framework ms/MB",
                 "ratio",
                 "ours");

    for (const auto& shape : shapes)
    {
        for (const auto size : sizes)
        {
            const auto blob = blobAround (shape.text (size));
            const double megabytes = static_cast<double> (blob.size()) / 1.0e6;
            bool restored = false;

            const double oursSeconds = fastestRound (
                prepare,
                [&]
                {
                    const auto before = ours.valueTreeState.state;
                    ours.setStateInformation (blob.data(), static_cast<int> (blob.size()));
                    restored = ours.valueTreeState.state != before;
                },
                budget);

            const double frameworkSeconds = fastestRound (
                prepare,
                [&]
                {
                    const auto xml =
                        juce::AudioProcessor::getXmlFromBinary (blob.data(), static_cast<int> (blob.size()));

                    if (xml != nullptr && xml->hasTagName (ParameterIDs::stateType))
                        framework.valueTreeState.replaceState (juce::ValueTree::fromXml (*xml));
                },
                budget);

            std::printf ("%-36s  %7.2f  %10.1f  %15.1f  %9.2f  %s\n",
                         shape.name,
                         megabytes,
                         1000.0 * oursSeconds / megabytes,
                         1000.0 * frameworkSeconds / megabytes,
                         oursSeconds / frameworkSeconds,
                         restored ? "restored" : "ignored");
            std::fflush (stdout);
        }
    }

    return 0;
}
