#pragma once

#include "editor/EmbeddedFont.h"
#include "editor/PluginEditor.h"
#include "editor/UpdateCheck.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

// Pixels of the really rendered editor. Every snapshot is one paint of the editor and its
// children, exactly as the framework paints the window, so every snapshot may also scroll
// the level histories by one step.
namespace drawing
{
// Corners of the three displays in the 800 x 520 window.
inline constexpr int originalX = 60;
inline constexpr int compressedX = 300;
inline constexpr int curveX = 540;
inline constexpr int panelY = 110;
inline constexpr int panelSize = 200;

// Colours as the window is meant to show them, written out as values.
inline const juce::Colour panel { 0xfff5f5f5 };
inline const juce::Colour originalBar { 0x6600008b };
inline const juce::Colour originalBand { 0x8000008b };
inline const juce::Colour compressedBar { 0x808c0000 };
inline const juce::Colour compressedBand { 0x998c0000 };
inline const juce::Colour faintWhite { 0x4cffffff };

// The six themes, plus entry 0 (no selection).
inline const juce::uint32 palette[7] { 0xff4682b4, 0xff4682b4, 0xff663399, 0xffa52a2a,
                                       0xffdaa520, 0xffff1493, 0xff5f9ea0 };

inline std::string describe (juce::Colour c)
{
    return c.toDisplayString (true).toStdString();
}

// What `above` looks like painted over an opaque `below`, blended by the framework.
inline juce::Colour over (juce::Colour below, juce::Colour above)
{
    juce::Image image (juce::Image::ARGB, 1, 1, true);
    juce::Graphics g (image);
    g.fillAll (below);
    g.fillAll (above);
    return image.getPixelAt (0, 0);
}

// A window-sized picture: `background` everywhere, then whatever `draw` draws, in the
// window's own coordinates. (The framework's antialiasing of a shape depends slightly on
// where it lies, so a reference must put it exactly where the window puts it.)
inline juce::Image reference (juce::Colour background, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, 800, 520, true);
    juce::Graphics g (image);
    g.fillAll (background);
    draw (g);
    return image;
}

// The editor's font (the embedded typeface) at a height.
inline juce::Font editorFontAt (float height)
{
    return juce::Font (EmbeddedFont::createTypeface()).withHeight (height);
}

// Number of pixels in the area whose colours differ between the two pictures; the first
// few are described.
inline int countDifferences (const juce::Image& actual,
                             const juce::Image& expected,
                             juce::Rectangle<int> area,
                             std::string& firstDifferences)
{
    int count = 0;
    std::ostringstream out;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto a = actual.getPixelAt (x, y);
            const auto e = expected.getPixelAt (x, y);

            if (a.getARGB() != e.getARGB())
            {
                if (count < 5)
                    out << " (" << x << ", " << y << "): " << describe (a) << " instead of " << describe (e)
                        << ";";
                ++count;
            }
        }
    }

    firstDifferences = out.str();
    return count;
}

// A processor and its editor, built as a host builds them, with the version check
// pointed at a closed port on this machine so that no test ever leaves it.
class EditorFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { UpdateCheck::setServerForTesting ("http://127.0.0.1:1"); }

    static void TearDownTestSuite() { UpdateCheck::setServerForTesting ({}); }

    void SetUp() override { openEditor(); }

    void openEditor()
    {
        editor.reset();
        editor.reset (dynamic_cast<CompressorAudioProcessorEditor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
        ASSERT_EQ (editor->getWidth(), 800);
        ASSERT_EQ (editor->getHeight(), 520);
    }

    // One paint of the whole window.
    juce::Image snapshot() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    // One paint that scrolls the histories, as after a new audio block.
    juce::Image scrollingSnapshot()
    {
        processor.noScrollFlag.store (false);
        return snapshot();
    }

    // One paint that leaves the histories where they are.
    juce::Image stillSnapshot()
    {
        processor.noScrollFlag.store (true);
        return snapshot();
    }

    juce::Colour theme() const { return juce::Colour (palette[processor.backColorId.load()]); }

    void setSettings (float ceilingDb, float thresholdDb, float downliftDb)
    {
        processor.ceilingDb.store (ceilingDb);
        processor.thresholdDb.store (thresholdDb);
        processor.downliftDb.store (downliftDb);
    }

    CompressorAudioProcessor processor;
    std::unique_ptr<CompressorAudioProcessorEditor> editor; // goes before the processor
};
} // namespace drawing
