#include "DrawingFixture.h"
#include "common/VersionLine.h"

#include <cmath>

using namespace drawing;

namespace
{
// Points of the window that nothing but the background covers.
const juce::Point<int> bareSpots[] { { 10, 10 }, { 400, 70 }, { 770, 200 }, { 790, 515 } };

const juce::Point<int> panelCorners[] { { originalX, panelY }, { compressedX, panelY }, { curveX, panelY } };

// One text of the window: what, how high, in which colour, in which area.
struct Text
{
    juce::String text;
    float height;
    juce::Colour colour;
    juce::Rectangle<int> area;
};

// The window with exactly these texts drawn on the theme colour, in their areas.
juce::Image withTexts (juce::Colour background, const std::vector<Text>& texts)
{
    return reference (background,
                      [&] (juce::Graphics& g)
                      {
                          for (const auto& t : texts)
                          {
                              g.setFont (editorFontAt (t.height));
                              g.setColour (t.colour);
                              g.drawFittedText (t.text, t.area, juce::Justification::centred, 1);
                          }
                      });
}

// Weighted centre of a white line's coverage along one row or column of the window,
// over a background whose red channel is backgroundRed (the line is opaque white).
double
    whiteCentre (const juce::Image& image, bool alongColumn, int fixed, int from, int to, int backgroundRed)
{
    double weight = 0.0;
    double moment = 0.0;

    for (int i = from; i < to; ++i)
    {
        const auto c = alongColumn ? image.getPixelAt (fixed, i) : image.getPixelAt (i, fixed);
        const double w = (c.getRed() - backgroundRed) / double (255 - backgroundRed);
        weight += w;
        moment += w * (i + 0.5);
    }

    return weight > 0.0 ? moment / weight : -1.0;
}

// Where a level in dB lies on the mapping lines: y = 311 - 200 * 10^(dB / 20).
double mappingY (double db)
{
    return 311.0 - 200.0 * std::pow (10.0, db / 20.0);
}
} // namespace

class EditorPaint : public EditorFixture
{
};

TEST_F (EditorPaint, EachThemeFillsTheBackgroundAndLeavesThePanelsWhitesmoke)
{
    for (int id = 0; id <= 6; ++id)
    {
        SCOPED_TRACE ("backColorId " + std::to_string (id));
        processor.backColorId.store (id);
        const auto image = snapshot();

        for (const auto& p : bareSpots)
            EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), palette[id]) << "at " << p.toString();

        for (const auto& p : panelCorners)
            EXPECT_EQ (image.getPixelAt (p.x, p.y), panel) << "at " << p.toString();
    }
}

TEST_F (EditorPaint, AThemeOutsideThePaletteLeavesTheBackgroundUnpaintedAndDrawsTheRest)
{
    for (const int id : { 7, -1, 1000 })
    {
        SCOPED_TRACE ("backColorId " + std::to_string (id));
        processor.backColorId.store (id);
        const auto image = snapshot();

        for (const auto& p : bareSpots)
            EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), 0x00000000u) << "at " << p.toString();

        for (const auto& p : panelCorners)
            EXPECT_EQ (image.getPixelAt (p.x, p.y), panel) << "at " << p.toString();

        // The headings are still there: black pixels, at least half covered by the glyphs,
        // in the "Original 1 : 1" area (on nothing, a pixel's opacity is its coverage).
        int black = 0;
        for (int y = 80; y < 110; ++y)
            for (int x = 60; x < 260; ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                black += pixel.withAlpha (1.0f) == juce::Colours::black && pixel.getAlpha() >= 0x80 ? 1 : 0;
            }
        EXPECT_GT (black, 100); // about 200 with either platform's glyph outlines
    }
}

// Every text at its height, colour and area, centred on one line, and nothing else in the
// bands of rows that hold them. The zoom text is the float as the framework prints it.
TEST_F (EditorPaint, DrawsEveryTextInItsAreaAndNothingBesideIt)
{
    struct Case
    {
        int theme;
        float zoom;
        float ceilingDb;
        const char* zoomText;
        bool notice;
    };

    const Case cases[] {
        { 1, 1.0f, -9.0f, "1", false },    { 2, 1.1f, 0.0f, "1.1", true }, { 5, 12.0f, -0.01f, "12", false },
        { 4, 2.5f, -33.0f, "2.5", false }, { 6, 3.7f, 0.0f, "3.7", true },
    };

    const auto black = juce::Colours::black;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("zoom ") + c.zoomText + ", ceiling " + juce::String (c.ceilingDb));
        processor.backColorId.store (c.theme);
        editor->zoom.store (c.zoom);
        processor.ceilingDb.store (c.ceilingDb);
        const auto image = snapshot();
        const auto background = theme();

        struct Band
        {
            const char* name;
            int top;
            int rows;
            int firstColumn;
            std::vector<Text> texts;
        };

        std::vector<Text> bottomTexts { { composedVersionLine, 15.0f, faintWhite, { 150, 490, 200, 30 } } };
        if (c.notice)
            bottomTexts.push_back (
                { "Max ceiling. No compression", 15.0f, faintWhite, { 300, 490, 300, 30 } });

        const Band bands[] {
            { "title",
              30,
              30,
              0,
              { { "V e l m o r a   C o m p r e s s o r", 24.0f, faintWhite, { 0, 30, 800, 30 } } } },
            // The 1:1 line of the curve display ends a fraction of a pixel above its panel.
            { "headings",
              80,
              27,
              0,
              { { "Original 1 : 1", 15.0f, black, { 60, 80, 200, 30 } },
                { juce::String ("Compressed ") + c.zoomText + " : 1", 15.0f, black, { 300, 80, 200, 30 } },
                { "Zoom", 15.0f, black, { 480, 80, 80, 30 } },
                { "Curve 1 : 1", 15.0f, black, { 540, 80, 200, 30 } } } },
            // The knobs reach down to row 455; the labels' glyphs lie below.
            { "knob labels",
              456,
              24,
              0,
              { { "Ceiling", 15.0f, black, { 80, 450, 120, 30 } },
                { "Threshold", 15.0f, black, { 220, 450, 120, 30 } },
                { "Downlift", 15.0f, black, { 360, 450, 120, 30 } },
                { "Gain", 15.0f, black, { 580, 450, 120, 30 } } } },
            // The web-site button owns the columns left of 190.
            { "version line", 490, 30, 190, bottomTexts },
        };

        for (const auto& band : bands)
        {
            SCOPED_TRACE (band.name);
            const auto expected = withTexts (background, band.texts);
            std::string where;
            const auto differences =
                countDifferences (image,
                                  expected,
                                  { band.firstColumn, band.top, 800 - band.firstColumn, band.rows },
                                  where);
            EXPECT_EQ (differences, 0) << where;
        }
    }
}

// The lines join the original panel's right edge (x 260) to the compressed panel's left
// edge (x 300): full scale to the ceiling, threshold minus downlift to the threshold.
TEST_F (EditorPaint, MappingLinesJoinTheTwoHistoriesAtZoomOne)
{
    struct Case
    {
        float ceilingDb, thresholdDb, downliftDb;
    };

    const Case cases[] { { -6.0f, -12.0f, 0.0f }, { -6.0f, -12.0f, 6.0f }, { -20.0f, -30.0f, 3.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("ceiling " + std::to_string (c.ceilingDb) + ", downlift "
                      + std::to_string (c.downliftDb));
        setSettings (c.ceilingDb, c.thresholdDb, c.downliftDb);
        const auto image = snapshot();
        const int backgroundRed = theme().getRed();

        // Ceiling line: from (260, 111) down to (300, y of the ceiling), measured row by row.
        const double ceilingEnd = mappingY (c.ceilingDb);
        for (int row = 116; row < int (ceilingEnd) - 4; row += 7)
        {
            const double expectedX = 260.0 + 40.0 * (row + 0.5 - 111.0) / (ceilingEnd - 111.0);
            EXPECT_NEAR (whiteCentre (image, false, row, 260, 300, backgroundRed), expectedX, 0.12)
                << "row " << row;
        }

        // Threshold line: level threshold - downlift on the left, threshold on the right.
        const double left = mappingY (c.thresholdDb - c.downliftDb);
        const double right = mappingY (c.thresholdDb);
        for (int column = 262; column < 299; column += 6)
        {
            const double expectedY = left + (right - left) * (column + 0.5 - 260.0) / 40.0;
            EXPECT_NEAR (whiteCentre (image, true, column, int (right) - 12, int (left) + 12, backgroundRed),
                         expectedY,
                         0.12)
                << "column " << column;
        }
    }

    // The numbers of the default layout.
    EXPECT_NEAR (mappingY (-6.0), 210.76, 0.005);
    EXPECT_NEAR (mappingY (-12.0), 260.76, 0.005);
    EXPECT_NEAR (mappingY (-18.0), 285.82, 0.005);
}

TEST_F (EditorPaint, AtAnyOtherZoomTheGapBetweenTheHistoriesStaysBare)
{
    setSettings (-6.0f, 0.0f, 6.0f);

    for (const float zoom : { 1.1f, 2.5f, 12.0f })
    {
        SCOPED_TRACE ("zoom " + std::to_string (zoom));
        editor->zoom.store (zoom);
        const auto image = snapshot();

        int touched = 0;
        for (int y = 100; y < 320; ++y)
            for (int x = 261; x < 299; ++x)
                touched += image.getPixelAt (x, y) != theme() ? 1 : 0;
        EXPECT_EQ (touched, 0);

        // No clamp either: the threshold setting keeps its out-of-range 0 dB.
        EXPECT_EQ (processor.thresholdDb.load(), 0.0f);
    }
}

// The editor writes 0 dB into the threshold setting while it is built; the first paint at
// zoom 1 brings it down to the knob's top, -3 dB, and leaves lower values alone.
TEST_F (EditorPaint, PaintingAtZoomOneClampsTheThresholdSettingToMinusThree)
{
    struct Case
    {
        float zoom;
        float before;
        float after;
    };

    const Case cases[] {
        { 1.0f, 0.0f, -3.0f },    { 1.0f, -2.99f, -3.0f }, { 1.0f, -3.0f, -3.0f },
        { 1.0f, -12.0f, -12.0f }, { 1.1f, 0.0f, 0.0f },    { 12.0f, -1.0f, -1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("zoom " + std::to_string (c.zoom) + ", threshold " + std::to_string (c.before));
        editor->zoom.store (c.zoom);
        processor.thresholdDb.store (c.before);
        snapshot();
        EXPECT_EQ (processor.thresholdDb.load(), c.after);
    }

    // The knob and the parameter are not touched by the clamp.
    const auto knob = editor->thresholdSlider.getValue();
    const auto parameter = processor.valueTreeState.getRawParameterValue ("midValue")->load();
    editor->zoom.store (1.0f);
    processor.thresholdDb.store (0.0f);
    snapshot();
    EXPECT_EQ (editor->thresholdSlider.getValue(), knob);
    EXPECT_EQ (processor.valueTreeState.getRawParameterValue ("midValue")->load(), parameter);
}

TEST_F (EditorPaint, PlacesTheChildrenAtTheFirstPaint)
{
    struct Child
    {
        const char* name;
        juce::Component* component;
        juce::Rectangle<int> bounds;
        bool carriesLookAndFeel;
    };

    const Child children[] {
        { "showOriginalButton", &editor->showOriginalButton, { 340, 310, 200, 30 }, false },
        { "ceilingSlider", &editor->ceilingSlider, { 80, 345, 120, 120 }, false },
        { "thresholdSlider", &editor->thresholdSlider, { 220, 345, 120, 120 }, false },
        { "downliftSlider", &editor->downliftSlider, { 360, 345, 120, 120 }, false },
        { "gainSlider", &editor->gainSlider, { 580, 345, 120, 120 }, false },
        { "zoomSlider", &editor->zoomSlider, { 510, 110, 20, 200 }, false },
        { "backColorBox", &editor->backColorBox, { 60, 310, 200, 30 }, true },
        { "curveModeBox", &editor->curveModeBox, { 540, 310, 200, 30 }, true },
        { "webLinkButton", &editor->webLinkButton, { -10, 490, 200, 30 }, false },
    };

    for (const auto& child : children)
        EXPECT_TRUE (child.component->getBounds().isEmpty()) << child.name << " placed before any paint";

    snapshot();

    for (const auto& child : children)
    {
        SCOPED_TRACE (child.name);
        EXPECT_EQ (child.component->getBounds(), child.bounds);

        // Taken out of the window, a child shows which look and feel it carries itself.
        const int index = editor->getIndexOfChildComponent (child.component);
        editor->removeChildComponent (child.component);
        EXPECT_EQ (&child.component->getLookAndFeel() == &editor->otherLookAndFeel, child.carriesLookAndFeel);
        editor->addChildComponent (child.component, index);
    }

    // Resizing places nothing.
    editor->showOriginalButton.setBounds ({});
    editor->resized();
    EXPECT_TRUE (editor->showOriginalButton.getBounds().isEmpty());
}
