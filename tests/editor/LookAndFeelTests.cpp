#include "EditorTestSupport.h"

#include "editor/EmbeddedFont.h"
#include "editor/OtherLookAndFeel.h"

#include <cmath>

using namespace EditorTestSupport;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

using LookAndFeelInEditor = EditorFixture;

juce::Image blankImage (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

bool isAzure (juce::Colour c)
{
    return c.getAlpha() >= 250 && c.getRed() >= 0xe8 && c.getGreen() >= 0xf8 && c.getBlue() >= 0xf8;
}

int maxAlpha (const juce::Image& image)
{
    int result = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            result = juce::jmax (result, (int) image.getPixelAt (x, y).getAlpha());

    return result;
}

bool imagesEqual (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// A 120 x 120 knob, the editor's size, drawn with its rotary travel from pointing right
// (pi/2) to pointing left (3 pi/2), so that both ends lie on the horizontal through the
// centre (60, 60) and pixel columns can be read as distances from it.
struct Knob
{
    OtherLookAndFeel lookAndFeel;
    juce::Slider slider { juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox };

    Knob() { slider.setLookAndFeel (&lookAndFeel); }
    ~Knob() { slider.setLookAndFeel (nullptr); }

    juce::Image draw (float position)
    {
        auto image = blankImage (120, 120);
        juce::Graphics g (image);
        lookAndFeel.drawRotarySlider (g, 0, 0, 120, 120, position, 0.5f * pi, 1.5f * pi, slider);
        return image;
    }
};
} // namespace

// Thumb: diameter 14.4 centred on the arc's centre line at radius 46, that is x = 60 +- 46,
// rows 52.8 to 67.2. Pointer: base on the outer edge (radius 50), tip at 55.76, so column
// 115 (115 to 116) holds the tip and column 116 is empty. At the far end of the travel
// everything is mirrored: column c becomes 119 - c.
TEST (LookAndFeel, KnobThumbAndPointerSitAtBothEndsOfTheTravel)
{
    Knob knob;

    for (const float position : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (position);
        const auto image = knob.draw (position);
        auto column = [position] (int c) { return position == 0.0f ? c : 119 - c; };

        // Across the thumb through its centre: 14 full rows, then the edge rows.
        EXPECT_TRUE (isAzure (image.getPixelAt (column (106), 53)));
        EXPECT_TRUE (isAzure (image.getPixelAt (column (106), 60)));
        EXPECT_TRUE (isAzure (image.getPixelAt (column (106), 66)));
        EXPECT_FALSE (isAzure (image.getPixelAt (column (106), 51)));
        EXPECT_FALSE (isAzure (image.getPixelAt (column (106), 68)));

        // Along the radius: the thumb's inner edge at 38.8 from the centre.
        EXPECT_TRUE (isAzure (image.getPixelAt (column (99), 60)));
        EXPECT_FALSE (isAzure (image.getPixelAt (column (97), 60)));

        // The pointer tip.
        EXPECT_TRUE (isAzure (image.getPixelAt (column (113), 60)));
        EXPECT_GT (image.getPixelAt (column (115), 60).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (column (116), 60).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (column (117), 60).getAlpha(), 0);
    }
}

// The value arc is black and runs from the start to the value; the background arc is white
// at alpha 0.2; a disabled knob draws no value arc.
TEST (LookAndFeel, KnobValueArcIsDrawnOnlyWhenEnabled)
{
    Knob knob;

    // The bottom of the arc (angle pi), on its centre line at radius 46.
    const int x = 60, y = 60 + 46;

    EXPECT_EQ (knob.draw (1.0f).getPixelAt (x, y), juce::Colour (0xff000000));
    EXPECT_EQ (knob.draw (0.25f).getPixelAt (x, y).getAlpha(), 0x33) << "past the value: background only";

    knob.slider.setEnabled (false);
    const auto disabled = knob.draw (1.0f);
    EXPECT_EQ (disabled.getPixelAt (x, y).getAlpha(), 0x33);
    EXPECT_TRUE (isAzure (disabled.getPixelAt (13, 60))) << "the thumb is still drawn";
    EXPECT_GT (disabled.getPixelAt (4, 60).getAlpha(), 0) << "the pointer is still drawn";
}

TEST (LookAndFeel, KnobUsesItsOwnThumbColourElseAzure)
{
    Knob knob;
    EXPECT_EQ (knob.lookAndFeel.findColour (juce::Slider::thumbColourId), juce::Colour (0xfff0ffff));

    knob.slider.setColour (juce::Slider::thumbColourId, juce::Colours::red);
    const auto image = knob.draw (0.0f);

    EXPECT_EQ (image.getPixelAt (106, 60), juce::Colours::red) << "thumb";
    EXPECT_EQ (image.getPixelAt (113, 60), juce::Colours::red) << "pointer";
}

// Below 52 pixels the line width is half the radius: 40 x 40 gives radius 10, line 5, arc
// radius 7.5 and thumb 9; at 20 pixels or less there is nothing left to draw.
TEST (LookAndFeel, SmallKnobsScaleDownAndVanish)
{
    Knob knob;
    auto& lookAndFeel = knob.lookAndFeel;
    auto& slider = knob.slider;

    auto small = blankImage (40, 40);
    {
        juce::Graphics g (small);
        lookAndFeel.drawRotarySlider (g, 0, 0, 40, 40, 0.0f, 0.5f * pi, 1.5f * pi, slider);
    }
    // Thumb from x 23 to 32 on row 20 (centre 27.5), pointer tip at 20 + 10 + 3.6 = 33.6.
    EXPECT_TRUE (isAzure (small.getPixelAt (24, 20)));
    EXPECT_TRUE (isAzure (small.getPixelAt (31, 20)));
    EXPECT_FALSE (isAzure (small.getPixelAt (22, 20)));
    EXPECT_GT (small.getPixelAt (33, 20).getAlpha(), 0);
    EXPECT_EQ (small.getPixelAt (34, 20).getAlpha(), 0);

    for (const int size : { 20, 12 })
    {
        auto tiny = blankImage (size, size);
        juce::Graphics g (tiny);
        lookAndFeel.drawRotarySlider (g, 0, 0, size, size, 0.5f, 0.5f * pi, 1.5f * pi, slider);
        EXPECT_EQ (maxAlpha (tiny), 0) << size;
    }
}

// The editor's own knob, through the slider's paint with its default travel (1.2 pi to
// 2.8 pi): at its minimum the thumb lies at angle 1.2 pi on the radius-46 circle.
TEST_F (LookAndFeelInEditor, EditorKnobsDrawWithTheLookAndFeel)
{
    auto& e = openSettledEditor();
    e.ceilingSlider.setBounds (0, 0, 120, 120);
    e.ceilingSlider.setValue (-33.0, juce::dontSendNotification);

    auto image = blankImage (120, 120);
    {
        juce::Graphics g (image);
        e.ceilingSlider.paintEntireComponent (g, false);
    }

    const auto angle = 1.2f * pi;
    const auto thumbX = 60.0f + 46.0f * std::sin (angle);
    const auto thumbY = 60.0f - 46.0f * std::cos (angle);

    EXPECT_TRUE (isAzure (image.getPixelAt ((int) thumbX, (int) thumbY)));

    // 9 pixels along the arc from the thumb's centre, past its 7.2 radius: the value arc
    // is empty at the minimum, so only the faint background arc is there.
    const auto along = angle + 9.0f / 46.0f;
    const auto alongX = 60.0f + 46.0f * std::sin (along);
    const auto alongY = 60.0f - 46.0f * std::cos (along);
    EXPECT_EQ (image.getPixelAt ((int) alongX, (int) alongY).getAlpha(), 0x33);
}

// The editor's combo boxes are 200 x 30: the arrow runs through (173, 13), (180, 18) and
// (187, 13), at alpha 0.9, with no background or outline; 31 pixels high draws the same.
TEST (LookAndFeel, ComboBoxDrawsOnlyItsArrow)
{
    OtherLookAndFeel lookAndFeel;
    juce::ComboBox box;

    auto draw = [&] (int height)
    {
        auto image = blankImage (200, height);
        juce::Graphics g (image);
        lookAndFeel.drawComboBox (g, 200, height, false, 0, 0, 200, height, box);
        return image;
    };

    const auto arrowColour = lookAndFeel.findColour (juce::ComboBox::arrowColourId);
    const auto image = draw (30);

    // The middle of each leg is fully covered by the 2-pixel stroke.
    for (const auto& legMiddle : { juce::Point<int> (176, 15), { 183, 15 } })
    {
        const auto pixel = image.getPixelAt (legMiddle.x, legMiddle.y);
        EXPECT_EQ (pixel.getAlpha(), 0xe6);
        EXPECT_NEAR (pixel.getRed(), arrowColour.getRed(), 2); // un-premultiplied
        EXPECT_NEAR (pixel.getGreen(), arrowColour.getGreen(), 2);
        EXPECT_NEAR (pixel.getBlue(), arrowColour.getBlue(), 2);
    }
    EXPECT_EQ (maxAlpha (image), 0xe6);

    // Through the three points, and nowhere far from them.
    EXPECT_GT (image.getPixelAt (173, 13).getAlpha(), 0x40);
    EXPECT_GT (image.getPixelAt (179, 17).getAlpha() + image.getPixelAt (180, 17).getAlpha(), 0x180);
    EXPECT_GT (image.getPixelAt (186, 13).getAlpha(), 0x40);
    EXPECT_EQ (image.getPixelAt (180, 14).getAlpha(), 0) << "inside the V";
    EXPECT_EQ (image.getPixelAt (180, 21).getAlpha(), 0) << "below the tip";
    EXPECT_EQ (image.getPixelAt (169, 11).getAlpha(), 0) << "left of the start";
    EXPECT_EQ (image.getPixelAt (191, 11).getAlpha(), 0) << "right of the end";
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "no outline";
    EXPECT_EQ (image.getPixelAt (100, 15).getAlpha(), 0) << "no background";

    EXPECT_TRUE (imagesEqual (image, draw (31).getClippedImage ({ 0, 0, 200, 30 })));

    box.setEnabled (false);
    const auto disabled = draw (30);
    EXPECT_EQ (disabled.getPixelAt (176, 15).getAlpha(), 0x33);
    EXPECT_EQ (maxAlpha (disabled), 0x33);
}

// A text button is underlined white text in the embedded font, alpha 0.3, or 0.5 while the
// mouse is over it or presses it, with no background.
TEST (LookAndFeel, TextButtonIsUnderlinedTextInTheEmbeddedFont)
{
    OtherLookAndFeel lookAndFeel;
    juce::TextButton button ("drennick-audio");
    button.setLookAndFeel (&lookAndFeel);
    button.setBounds (0, 0, 200, 30);

    auto render = [&] (juce::Button::ButtonState state)
    {
        button.setState (state);
        auto image = blankImage (200, 30);
        juce::Graphics g (image);
        button.paintEntireComponent (g, false);
        return image;
    };

    const auto normal = render (juce::Button::buttonNormal);
    EXPECT_EQ (maxAlpha (normal), 0x4c);
    EXPECT_EQ (maxAlpha (render (juce::Button::buttonOver)), 0x80);
    EXPECT_EQ (maxAlpha (render (juce::Button::buttonDown)), 0x80);
    EXPECT_EQ (normal.getPixelAt (1, 1).getAlpha(), 0) << "no background";
    EXPECT_TRUE (lookAndFeel.buttonFont.isUnderlined());

    // The same pixels as the text drawn by hand in the embedded font, underlined ...
    auto expected = blankImage (200, 30);
    {
        juce::Graphics g (expected);
        juce::Font font (EmbeddedFont::createTypeface());
        font.setUnderline (true);
        g.setFont (font);
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.drawFittedText ("drennick-audio", { 0, 0, 200, 30 }, juce::Justification::centred, 1);
    }
    EXPECT_TRUE (imagesEqual (normal, expected));

    // ... and not those of the framework's default font.
    auto fallback = blankImage (200, 30);
    {
        juce::Graphics g (fallback);
        g.setFont (juce::Font (14.0f, juce::Font::underlined));
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.drawFittedText ("drennick-audio", { 0, 0, 200, 30 }, juce::Justification::centred, 1);
    }
    EXPECT_FALSE (imagesEqual (normal, fallback));

    // The underline: one row that is covered all along the text.
    const auto width = juce::roundToInt (lookAndFeel.buttonFont.getStringWidthFloat ("drennick-audio"));
    bool underlined = false;

    for (int y = 15; y < 30 && !underlined; ++y)
    {
        bool covered = true;

        for (int x = 100 - width / 2 + 2; x < 100 + width / 2 - 2; ++x)
            covered = covered && normal.getPixelAt (x, y).getAlpha() > 0;

        underlined = covered;
    }

    EXPECT_TRUE (underlined);
    button.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, BubblesAndButtonBackgroundsDrawNothing)
{
    OtherLookAndFeel lookAndFeel;
    juce::TextButton button;
    struct Bubble : juce::BubbleComponent
    {
        void getContentSize (int& w, int& h) override { w = h = 0; }
        void paintContent (juce::Graphics&, int, int) override {}
    } bubble;

    auto image = blankImage (100, 60);
    juce::Graphics g (image);
    lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, true, true);
    lookAndFeel.drawBubble (g, bubble, { 50.0f, 0.0f }, { 10.0f, 10.0f, 80.0f, 40.0f });

    EXPECT_EQ (maxAlpha (image), 0);

    juce::Slider slider;
    EXPECT_EQ (lookAndFeel.getSliderPopupPlacement (slider), juce::BubbleComponent::below);
}

// The menu background is the theme colour current at drawing time, inside a one-pixel
// outline of the menu text colour at alpha 0.6.
TEST_F (LookAndFeelInEditor, MenuBackgroundTakesTheCurrentThemeColour)
{
    auto& e = openSettledEditor();
    auto& lookAndFeel = e.otherLookAndFeel;

    auto draw = [&]
    {
        auto image = blankImage (100, 60);
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuBackground (g, 100, 60);
        return image;
    };

    EXPECT_EQ (draw().getPixelAt (50, 30), juce::Colour (0xff4682b4));

    e.backColorBox.setSelectedId (2, juce::sendNotificationSync); // "Crescendo Background"
    const auto image = draw();
    const auto theme = juce::Colour (0xff663399);
    EXPECT_EQ (image.getPixelAt (50, 30), theme);
    EXPECT_EQ (image.getPixelAt (1, 30), theme);

    const auto outline =
        theme.overlaidWith (lookAndFeel.findColour (juce::PopupMenu::textColourId).withAlpha (0.6f));

    for (const auto& corner : { juce::Point<int> (0, 30), { 99, 30 }, { 50, 0 }, { 50, 59 } })
    {
        const auto pixel = image.getPixelAt (corner.x, corner.y);
        EXPECT_NEAR (pixel.getRed(), outline.getRed(), 1);
        EXPECT_NEAR (pixel.getGreen(), outline.getGreen(), 1);
        EXPECT_NEAR (pixel.getBlue(), outline.getBlue(), 1);
    }
}

// Entries 1 to 6 are the themes; entry 0 stands for no selection; any other index reads as
// zero-alpha black.
TEST (LookAndFeel, PaletteAndDisplayColours)
{
    OtherLookAndFeel lookAndFeel;
    const juce::uint32 palette[] { 0xff4682b4, 0xff4682b4, 0xff663399, 0xffa52a2a,
                                   0xffdaa520, 0xffff1493, 0xff5f9ea0 };

    ASSERT_EQ (lookAndFeel.themeColours.size(), 7);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (lookAndFeel.themeColours[i].getARGB(), palette[i]) << i;

    for (const int outside : { -1, 7, 100 })
        EXPECT_EQ (lookAndFeel.themeColours[outside].getARGB(), 0x00000000u) << outside;

    EXPECT_EQ (lookAndFeel.themeColour.getARGB(), 0xff4682b4u);
    EXPECT_EQ (lookAndFeel.panelColour.getARGB(), 0xfff5f5f5u);
    EXPECT_EQ (lookAndFeel.originalColour.getARGB(), 0x6600008bu);
    EXPECT_EQ (lookAndFeel.compressedColour.getARGB(), 0x808c0000u);
}

// Every font is the embedded "Sulphur Point" Bold at height 14. Each holder has its own
// typeface: the three font operations one each for the whole process, every look and
// feel and every editor one of its own.
TEST (LookAndFeel, FontsComeFromTheEmbeddedTypefaceOnePerHolder)
{
    OtherLookAndFeel first, second;
    juce::ComboBox box;
    juce::Slider slider;

    const juce::Font fonts[] { first.getComboBoxFont (box),
                               first.getPopupMenuFont(),
                               first.getSliderPopupFont (slider),
                               first.buttonFont,
                               second.buttonFont };

    // The framework names a typeface made from font data by the font's own name table:
    // family and style on Linux; on Windows the full name, with no style of its own.
#if JUCE_WINDOWS
    const juce::String name ("Sulphur Point Bold"), style;
#else
    const juce::String name ("Sulphur Point"), style ("Bold");
#endif

    for (const auto& font : fonts)
    {
        EXPECT_EQ (font.getTypefaceName(), name);
        EXPECT_EQ (font.getTypefaceStyle(), style);
        EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
    }

    for (size_t i = 0; i < std::size (fonts); ++i)
        for (size_t j = i + 1; j < std::size (fonts); ++j)
            EXPECT_NE (fonts[i].getTypefacePtr(), fonts[j].getTypefacePtr()) << i << " " << j;

    // The same typeface on every later call, from any instance, whatever the box's size.
    box.setSize (200, 60);
    EXPECT_EQ (second.getComboBoxFont (box).getTypefacePtr(), fonts[0].getTypefacePtr());
    EXPECT_FLOAT_EQ (second.getComboBoxFont (box).getHeight(), 14.0f);
    EXPECT_EQ (second.getPopupMenuFont().getTypefacePtr(), fonts[1].getTypefacePtr());
    EXPECT_EQ (second.getSliderPopupFont (slider).getTypefacePtr(), fonts[2].getTypefacePtr());
}
