#include "editor/OtherLookAndFeel.h"

#include "editor/EmbeddedFont.h"

OtherLookAndFeel::OtherLookAndFeel()
    : buttonFont (EmbeddedFont::createTypeface())
{
    themeColours.addArray ({ juce::Colour (0xff4682b4),
                             juce::Colour (0xff4682b4),
                             juce::Colour (0xff663399),
                             juce::Colour (0xffa52a2a),
                             juce::Colour (0xffdaa520),
                             juce::Colour (0xffff1493),
                             juce::Colour (0xff5f9ea0) });
    setColour (juce::Slider::thumbColourId, juce::Colour (0xfff0ffff));
}

void OtherLookAndFeel::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void OtherLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool h, bool d)
{
    juce::LookAndFeel_V4::drawButtonText (g, b, h, d);
}

void OtherLookAndFeel::drawBubble (juce::Graphics&,
                                   juce::BubbleComponent&,
                                   const juce::Point<float>&,
                                   const juce::Rectangle<float>&)
{
}

void OtherLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int w, int h)
{
    juce::LookAndFeel_V4::drawPopupMenuBackground (g, w, h);
}

juce::Font OtherLookAndFeel::getPopupMenuFont()
{
    return juce::LookAndFeel_V4::getPopupMenuFont();
}

void OtherLookAndFeel::drawComboBox (juce::Graphics& g,
                                     int w,
                                     int h,
                                     bool down,
                                     int bx,
                                     int by,
                                     int bw,
                                     int bh,
                                     juce::ComboBox& box)
{
    juce::LookAndFeel_V4::drawComboBox (g, w, h, down, bx, by, bw, bh, box);
}

juce::Font OtherLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return juce::LookAndFeel_V4::getComboBoxFont (box);
}

void OtherLookAndFeel::drawRotarySlider (juce::Graphics& g,
                                         int x,
                                         int y,
                                         int w,
                                         int h,
                                         float pos,
                                         float start,
                                         float end,
                                         juce::Slider& s)
{
    juce::LookAndFeel_V4::drawRotarySlider (g, x, y, w, h, pos, start, end, s);
}

juce::Font OtherLookAndFeel::getSliderPopupFont (juce::Slider& s)
{
    return juce::LookAndFeel_V4::getSliderPopupFont (s);
}

int OtherLookAndFeel::getSliderPopupPlacement (juce::Slider&)
{
    return juce::BubbleComponent::below;
}
