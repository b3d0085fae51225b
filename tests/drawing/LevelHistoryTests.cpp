#include "DrawingFixture.h"

#include <algorithm>

using namespace drawing;

namespace
{
// Height of the bar in a column: the run of rows from the panel's bottom edge upwards
// whose pixels differ from the same window without bars. Every row above the run must
// match the bare window, or the column is reported as broken (-1).
int barHeight (const juce::Image& image, const juce::Image& bare, int column)
{
    int height = 0;
    while (height < panelSize
           && image.getPixelAt (column, panelY + panelSize - 1 - height)
                  != bare.getPixelAt (column, panelY + panelSize - 1 - height))
        ++height;

    for (int y = panelY; y < panelY + panelSize - height; ++y)
        if (image.getPixelAt (column, y) != bare.getPixelAt (column, y))
            return -1;

    return height;
}

// A row of the panels that no grid line touches (grid rows 159/160, 209/210, 259/260).
constexpr int plainRow = panelY + 190;
} // namespace

class LevelHistories : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        setSettings (-6.0f, -12.0f, 0.0f);
        bare = stillSnapshot();
    }

    void setLevels (float original, float compressed)
    {
        processor.originalLevel.store (original);
        processor.compressedLevel.store (compressed);
    }

    juce::Image bare; // the window before any scroll: every bar 0
};

TEST_F (LevelHistories, ANewEditorShowsEmptyPanelsWithTheirGrid)
{
    for (const int x : { originalX, compressedX })
    {
        SCOPED_TRACE ("panel at x " + std::to_string (x));
        const auto expected = reference (
            panel,
            [&] (juce::Graphics& g)
            {
                g.setColour (theme());
                for (const int b : { 100, 50, 150 })
                    g.drawLine (float (x), float (panelY + b), float (x + 200), float (panelY + b), 0.5f);
            });
        // The mapping lines' ends reach a pixel into the columns at x 259 and 300.
        std::string where;
        EXPECT_EQ (countDifferences (bare, expected, { x + 2, panelY, 197, 200 }, where), 0) << where;
    }

    EXPECT_EQ (editor->originalPhase, 0);
    EXPECT_EQ (editor->compressedPhase, 0);
}

// The newest value enters at the left edge. Its bar is level x 200 pixels (times the zoom
// for the compressed bars and the overlay), truncated and limited to the panel.
TEST_F (LevelHistories, BarHeightsFollowTheLevelsAndTheZoom)
{
    struct Case
    {
        float original, compressed, zoom;
        bool overlay;
        int originalHeight, compressedPanelHeight;
    };

    const Case cases[] {
        { 0.0f, 0.0f, 1.0f, false, 0, 0 },
        { 0.004f, 0.0045f, 1.0f, false, 0, 0 }, // below one pixel
        { 0.0051f, 0.011f, 1.0f, false, 1, 2 },
        { 0.5f, 0.25f, 1.0f, false, 100, 50 },
        { 1.0f, 1.0f, 1.0f, false, 200, 200 },
        { 1.7f, 3.0f, 1.0f, false, 200, 200 },
        { 1.0f / 12.0f, 1.0f / 12.0f, 12.0f, false, 16, 200 },
        { 0.1f, 0.1f, 2.5f, false, 20, 50 },
        { 0.1f, 0.3f, 12.0f, false, 20, 200 },
        // With the overlay the compressed panel shows the taller of bar and zoomed original.
        { 0.1f, 0.0f, 2.5f, true, 20, 50 },
        { 0.3f, 0.1f, 1.0f, true, 60, 60 },
        { 0.05f, 0.4f, 3.0f, true, 10, 200 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("levels " + std::to_string (c.original) + " / " + std::to_string (c.compressed)
                      + ", zoom " + std::to_string (c.zoom) + (c.overlay ? ", overlay" : ""));
        openEditor();
        setSettings (-6.0f, -12.0f, 0.0f);
        editor->zoom.store (c.zoom);
        editor->showOriginal = c.overlay;
        const auto empty = stillSnapshot();

        setLevels (c.original, c.compressed);
        scrollingSnapshot();
        const auto image = scrollingSnapshot(); // the first value has moved on one column

        // Columns 0 and 1 hold the value; the mapping lines' ends reach into column 0 of the
        // compressed panel, so there only column 1 is measured.
        EXPECT_EQ (barHeight (image, empty, originalX), c.originalHeight);
        EXPECT_EQ (barHeight (image, empty, originalX + 1), c.originalHeight);
        EXPECT_EQ (barHeight (image, empty, compressedX + 1), c.compressedPanelHeight);

        // Nothing above the panels: a bar never grows beyond 200 pixels.
        std::string where;
        EXPECT_EQ (countDifferences (image, empty, { 0, 0, 800, panelY }, where), 0) << where;

        // Nothing further right yet.
        EXPECT_EQ (barHeight (image, empty, originalX + 2), 0);
        EXPECT_EQ (barHeight (image, empty, compressedX + 2), 0);
    }
}

// Pairs of columns alternate between base and band colour, and the bands travel with
// the values: after the first scroll (phase 1) the columns from the left are base, band,
// band, base, base, ...; each further scroll moves the pattern one column to the right.
TEST_F (LevelHistories, BandsTravelWithTheValues)
{
    editor->originalHistory.fill (100.0f);
    editor->compressedHistory.fill (100.0f);
    setLevels (0.5f, 0.5f);

    const auto originalBase = over (panel, originalBar), originalBandColour = over (panel, originalBand);
    const auto compressedBase = over (panel, compressedBar),
               compressedBandColour = over (panel, compressedBand);

    for (int scroll = 1; scroll <= 4; ++scroll)
    {
        SCOPED_TRACE ("after scroll " + std::to_string (scroll));
        const auto image = scrollingSnapshot();
        EXPECT_EQ (editor->originalPhase, scroll);
        EXPECT_EQ (editor->compressedPhase, scroll);

        for (int column = 2; column < 200; ++column)
        {
            const bool band = (scroll + 199 - column) % 4 >= 2;
            EXPECT_EQ (image.getPixelAt (originalX + column, plainRow),
                       band ? originalBandColour : originalBase)
                << "original column " << column;
            EXPECT_EQ (image.getPixelAt (compressedX + column, plainRow),
                       band ? compressedBandColour : compressedBase)
                << "compressed column " << column;
        }

        // The newest column, at the left edge.
        const bool bandAtLeft = (scroll + 199) % 4 >= 2;
        EXPECT_EQ (image.getPixelAt (originalX, plainRow), bandAtLeft ? originalBandColour : originalBase);

        // The first eight columns of the original panel, spelled out: o base, B band.
        std::string pattern;
        for (int column = 0; column < 8; ++column)
            pattern += image.getPixelAt (originalX + column, plainRow) == originalBandColour ? 'B' : 'o';
        const char* const expected[] { "oBBooBBo", "ooBBooBB", "BooBBooB", "BBooBBoo" };
        EXPECT_EQ (pattern, expected[scroll - 1]);
    }
}

// The overlay repeats the original history over the compressed panel, column for column,
// with the original colours and the same travelling bands.
TEST_F (LevelHistories, TheOverlayLinesUpWithTheCompressedColumns)
{
    editor->showOriginal = true;
    editor->zoom.store (1.5f);
    const auto empty = stillSnapshot();
    editor->originalHistory.fill (100.0f);
    setLevels (0.5f, 0.0f);

    const auto base = over (panel, originalBar), band = over (panel, originalBand);

    for (int scroll = 1; scroll <= 2; ++scroll)
    {
        SCOPED_TRACE ("after scroll " + std::to_string (scroll));
        const auto image = scrollingSnapshot();

        for (int column = 0; column < 200; ++column)
        {
            const auto expected = (scroll + 199 - column) % 4 >= 2 ? band : base;
            EXPECT_EQ (image.getPixelAt (compressedX + column, plainRow), expected) << "column " << column;
            EXPECT_EQ (image.getPixelAt (compressedX + column, plainRow),
                       image.getPixelAt (originalX + column, plainRow));
            // Zoomed: 150 pixels high over the compressed panel, 100 in the original one.
            EXPECT_EQ (barHeight (image, empty, compressedX + column), 150) << "column " << column;
            EXPECT_EQ (barHeight (image, empty, originalX + column), 100) << "column " << column;
        }
    }

    // Switched off, the compressed panel shows its own (empty) history only.
    editor->showOriginal = false;
    const auto image = stillSnapshot();
    for (int column = 2; column < 200; ++column)
        EXPECT_EQ (barHeight (image, empty, compressedX + column), 0);
}

TEST_F (LevelHistories, NothingScrollsWhileTheNoScrollFlagIsSet)
{
    setLevels (0.3f, 0.2f);
    for (int i = 0; i < 5; ++i)
        scrollingSnapshot();
    const auto before = scrollingSnapshot();
    const auto historyBefore = editor->originalHistory;

    setLevels (0.9f, 0.8f);
    for (int i = 0; i < 3; ++i)
    {
        const auto image = stillSnapshot();
        std::string where;
        EXPECT_EQ (countDifferences (image, before, { originalX, panelY, 440, 200 }, where), 0) << where;
    }
    EXPECT_EQ (editor->originalPhase, 6);
    EXPECT_EQ (editor->compressedPhase, 6);
    EXPECT_EQ (editor->originalHistory, historyBefore);

    // A zoom change then rescales the compressed bars in place; the original bars stay.
    editor->zoom.store (2.0f);
    const auto zoomed = stillSnapshot();
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ (barHeight (zoomed, bare, originalX + column), 60) << "column " << column;
    for (int column = 1; column < 6; ++column)
        EXPECT_EQ (barHeight (zoomed, bare, compressedX + column), 80) << "column " << column;
    EXPECT_EQ (barHeight (zoomed, bare, originalX + 6), 0);
    EXPECT_EQ (barHeight (zoomed, bare, compressedX + 6), 0);

    // The next scrolling paint takes both histories on by one step, together.
    scrollingSnapshot();
    EXPECT_EQ (editor->originalPhase, 7);
    EXPECT_EQ (editor->compressedPhase, 7);
    EXPECT_FLOAT_EQ (editor->originalHistory[199], 0.9f * 200.0f);
    EXPECT_FLOAT_EQ (editor->compressedHistory[199], 0.8f * 200.0f);
    EXPECT_FLOAT_EQ (editor->originalHistory[198], 0.3f * 200.0f);
}

// A value travels one column per scroll and drops out after 200 scrolls.
TEST_F (LevelHistories, TheOldestValueDropsOutAtTheRightEdge)
{
    setLevels (0.5f, 0.5f);
    scrollingSnapshot();
    setLevels (0.0f, 0.0f);

    for (int i = 1; i < 200; ++i)
        scrollingSnapshot();
    EXPECT_EQ (editor->originalHistory[0], 100.0f);
    auto image = stillSnapshot();
    EXPECT_EQ (barHeight (image, bare, originalX + 199), 100);
    EXPECT_EQ (barHeight (image, bare, compressedX + 199), 100);

    image = scrollingSnapshot();
    EXPECT_EQ (barHeight (image, bare, originalX + 199), 0);
    EXPECT_EQ (barHeight (image, bare, compressedX + 199), 0);
    EXPECT_TRUE (std::all_of (editor->originalHistory.begin(),
                              editor->originalHistory.end(),
                              [] (float v) { return v == 0.0f; }));
}
