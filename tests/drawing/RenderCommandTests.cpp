/*
 * Checks the render command: its argument parsing, the pictures it draws and the PNG that the
 * built executable writes. A table of argument lists drives parseArguments, matching error
 * prefixes and, on success, the resulting options. A suite fixture renders one picture without and
 * one with the overlay, once for the whole suite, and the pixel tests compare regions of these
 * against each other, against a fresh render, against a drawn reference and against the file the
 * child process writes. The last test runs the command with a bad zoom and expects exit code 2 and
 * no file.
 */
#include "DrawingFixture.h"

#include "EditorRender.h"

using namespace drawing;

namespace
{
// Columns of a history panel whose bottom pixel carries a bar.
int columnsWithBars (const juce::Image& image, int panelX)
{
    // Reads only the panel's bottom row; a column counts when its pixel differs from the panel
    // colour, so a full history gives panelSize.
    int count = 0;
    for (int column = 0; column < panelSize; ++column)
        count += image.getPixelAt (panelX + column, panelY + panelSize - 1) != panel ? 1 : 0;
    return count;
}

// The area is half-open: getRight and getBottom are excluded, so { 0, 0, 800, 520 } compares
// exactly the 416000 pixels of a whole picture.
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

// Both pictures are static and rendered once in SetUpTestSuite, so every test in the suite reads
// the same two images.
struct RenderedPictures : public ::testing::Test
{
    static void SetUpTestSuite()
    {
        EditorRender::Options options;
        options.theme = 4;
        options.curveMode = 3;
        options.zoom = 2.5;
        picture = EditorRender::render (options);
        // Only the overlay flag differs between the two renders, so any pixel difference between
        // them comes from the overlay alone.
        options.overlay = true;
        overlaid = EditorRender::render (options);
    }

    static void TearDownTestSuite()
    {
        // Empties the images when the suite ends, not at static destruction.
        picture = {};
        overlaid = {};
    }

    static juce::Image picture;
    static juce::Image overlaid;
};

juce::Image RenderedPictures::picture;
juce::Image RenderedPictures::overlaid;
} // namespace

TEST (RenderCommand, ReadsItsOptions)
{
    struct Case
    {
        juce::StringArray arguments;
        // startsWith with an empty prefix matches any text, which is why the emptiness of both
        // strings is compared separately below.
        const char* error; // start of the error text, "" when accepted
        int theme, curveMode;
        double zoom;
        bool overlay;
    };

    // The first row gives the defaults: theme 1, curve mode 2, zoom 1.0, no overlay. Names such as
    // "tremolo" and "Linear" map to numbers, "--seconds 1" is accepted, zoom 12 passes while 0.5
    // and -3 fail.
    const Case cases[] {
        { {}, "", 1, 2, 1.0, false },
        { { "--theme", "tremolo", "--curve", "Linear" }, "", 5, 1, 1.0, false },
        { { "--theme", "6", "--curve", "3", "--zoom", "12", "--overlay" }, "", 6, 3, 12.0, true },
        { { "--zoom", "2.5", "--seconds", "1" }, "", 1, 2, 2.5, false },
        { { "--theme", "7" }, "unknown theme", 1, 2, 1.0, false },
        { { "--curve", "cubic" }, "unknown curve mode", 1, 2, 1.0, false },
        { { "--zoom", "0.5" }, "out of range", 1, 2, 1.0, false },
        { { "--zoom", "-3" }, "out of range", 1, 2, 1.0, false },
        { { "--zoom" }, "--zoom needs a value", 1, 2, 1.0, false },
        { { "--colour", "red" }, "unknown option", 1, 2, 1.0, false },
        { { "picture.png" }, "unexpected argument", 1, 2, 1.0, false },
        { { "--help" }, "help", 1, 2, 1.0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" ").toStdString());
        EditorRender::Options options;
        const auto error = EditorRender::parseArguments (c.arguments, options);
        EXPECT_TRUE (error.startsWith (c.error)) << error;
        EXPECT_EQ (error.isEmpty(), juce::String (c.error).isEmpty());

        // Options are compared only when parsing succeeded; after an error they are not checked.
        if (error.isEmpty())
        {
            EXPECT_EQ (options.theme, c.theme);
            EXPECT_EQ (options.curveMode, c.curveMode);
            EXPECT_EQ (options.zoom, c.zoom);
            EXPECT_EQ (options.overlay, c.overlay);
        }
    }
}

// After a few seconds of signal, with one paint per 16 ms tick, both histories are full and
// the chosen theme, zoom and curve show.
TEST_F (RenderedPictures, ShowTheWindowAfterAFewSecondsOfAudio)
{
    // Asserted so that the pixel reads below stay inside the image.
    ASSERT_EQ (picture.getWidth(), 800);
    ASSERT_EQ (picture.getHeight(), 520);

    EXPECT_EQ (picture.getPixelAt (10, 10).getARGB(), palette[4]);
    EXPECT_EQ (columnsWithBars (picture, originalX), panelSize);
    EXPECT_EQ (columnsWithBars (picture, compressedX), panelSize);

    // The detector has a level: the fill starts at the curve panel's bottom-left corner.
    EXPECT_EQ (picture.getPixelAt (curveX + 6, panelY + panelSize - 2), over (panel, originalBar));

    // The compressed heading carries the zoom.
    const auto heading = reference (
        juce::Colour (palette[4]),
        [] (juce::Graphics& g)
        {
            g.setFont (editorFontAt (15.0f));
            g.setColour (juce::Colours::black);
            g.drawFittedText ("Compressed 2.5 : 1", 300, 80, 200, 30, juce::Justification::centred, 1);
        });
    std::string where;
    // The compared area is 27 pixels high, 3 less than the box the reference text was drawn into.
    EXPECT_EQ (countDifferences (picture, heading, { 300, 80, 200, 27 }, where), 0) << where;
}

TEST_F (RenderedPictures, TheOverlayChangesOnlyTheCompressedPanel)
{
    // The toggle's tick and the compressed panel change; the rest stays as it was.
    EXPECT_GT (differingPixels (picture, overlaid, { compressedX + 2, panelY, 198, 200 }), 1000);
    // The whole band above the panels must be identical.
    EXPECT_EQ (differingPixels (picture, overlaid, { 0, 0, 800, panelY }), 0);
    EXPECT_EQ (differingPixels (picture, overlaid, { originalX, panelY, 198, 200 }), 0);
    EXPECT_EQ (differingPixels (picture, overlaid, { curveX, panelY, 200, 200 }), 0);
}

TEST_F (RenderedPictures, AreTheSameEveryTime)
{
    EditorRender::Options options;
    options.theme = 4;
    options.curveMode = 3;
    options.zoom = 2.5;
    // A fresh render with the same options must match pixel for pixel, so rendering depends on
    // nothing but the options.
    EXPECT_EQ (differingPixels (EditorRender::render (options), picture, { 0, 0, 800, 520 }), 0);
}

// The built command, run as a user runs it, writes the same picture as a PNG file.
TEST_F (RenderedPictures, TheCommandWritesThePictureAsPng)
{
    const juce::TemporaryFile temporary (".png");
    const auto& file = temporary.getFile();

    juce::ChildProcess command;
    // The output must equal the overlaid picture, so "staccato" and "bezier" must parse to theme 4
    // and curve mode 3.
    ASSERT_TRUE (command.start (juce::StringArray { VELMORA_RENDER_COMMAND,
                                                    "--theme",
                                                    "staccato",
                                                    "--curve",
                                                    "bezier",
                                                    "--zoom",
                                                    "2.5",
                                                    "--overlay",
                                                    "--output",
                                                    file.getFullPathName() }));
    // Reads until the child closes its output, so the child cannot stall on a full pipe before the
    // wait below.
    const auto output = command.readAllProcessOutput();
    ASSERT_TRUE (command.waitForProcessToFinish (60000));
    // The child's output is printed if the exit code is wrong.
    EXPECT_EQ (command.getExitCode(), 0u) << output;

    const auto written = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (written.isValid());
    ASSERT_EQ (written.getWidth(), 800);
    ASSERT_EQ (written.getHeight(), 520);
    EXPECT_EQ (differingPixels (written, overlaid, { 0, 0, 800, 520 }), 0);
}

TEST (RenderCommand, RefusesBadOptionsWithoutWritingAFile)
{
    const juce::TemporaryFile temporary (".png");
    const auto& file = temporary.getFile();

    juce::ChildProcess command;
    ASSERT_TRUE (command.start (
        juce::StringArray { VELMORA_RENDER_COMMAND, "--zoom", "40", "--output", file.getFullPathName() }));
    const auto output = command.readAllProcessOutput();
    ASSERT_TRUE (command.waitForProcessToFinish (60000));
    // A rejected option exits with 2 and prints the error followed by the usage text.
    EXPECT_EQ (command.getExitCode(), 2u);
    EXPECT_TRUE (output.contains ("out of range for --zoom")) << output;
    EXPECT_TRUE (output.contains ("Usage: velmora-render")) << output;
    // TemporaryFile only picks a name, so the file exists only if the command wrote it.
    EXPECT_FALSE (file.exists());
}
