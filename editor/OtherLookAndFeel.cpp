#include "editor/OtherLookAndFeel.h"

#include "editor/EmbeddedFont.h"

OtherLookAndFeel::OtherLookAndFeel()
    : buttonFont (EmbeddedFont::createTypeface())
{
    // Index = theme menu item ID; entry 0 stands for a box with nothing selected.
    themeColours.addArray ({ juce::Colour (0xff4682b4),    // steelblue
                             juce::Colour (0xff4682b4),    // steelblue, "Vibrato Background"
                             juce::Colour (0xff663399),    // rebeccapurple, "Crescendo Background"
                             juce::Colour (0xffa52a2a),    // brown, "Rhapsody Background"
                             juce::Colour (0xffdaa520),    // goldenrod, "Staccato Background"
                             juce::Colour (0xffff1493),    // deeppink, "Tremolo Background"
                             juce::Colour (0xff5f9ea0) }); // cadetblue, "Arpeggio Background"

    // Azure knob thumbs and pointers; through the base's linear slider also the zoom thumb.
    setColour (juce::Slider::thumbColourId, juce::Colour (0xfff0ffff));
}

void OtherLookAndFeel::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
    // Text buttons are bare text.
}

void OtherLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The member stays underlined from the first drawing on.
    buttonFont.setUnderline (true);
    g.setFont (buttonFont);

    // isOver is true while the mouse is over the button or presses it.
    g.setColour (juce::Colours::white.withAlpha (button.isOver() ? 0.5f : 0.3f));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

void OtherLookAndFeel::drawBubble (juce::Graphics&,
                                   juce::BubbleComponent&,
                                   const juce::Point<float>&,
                                   const juce::Rectangle<float>&)
{
    // A knob's value pop-up shows its text alone, with no bubble shape.
}

void OtherLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The theme colour as it is now, so a menu opened after a theme change shows the new one.
    g.fillAll (themeColour);
    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.6f));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height)),
                1.0f);
}

// Each of the three font operations keeps its own typeface for the whole process, made at
// its first call; afterwards a call only wraps it in a new font of the default height 14.
juce::Font OtherLookAndFeel::getPopupMenuFont()
{
    static const juce::Typeface::Ptr typeface = EmbeddedFont::createTypeface();
    return juce::Font (typeface);
}

void OtherLookAndFeel::drawComboBox (juce::Graphics& g,
                                     int width,
                                     int height,
                                     bool,
                                     int,
                                     int,
                                     int,
                                     int,
                                     juce::ComboBox& box)
{
    // Only the drop-down arrow, in a 20-pixel zone that ends 10 pixels from the right edge;
    // no background and no outline. The half pixel of an odd height is dropped.
    const auto midY = static_cast<float> (height / 2);

    juce::Path arrow;
    arrow.startNewSubPath (static_cast<float> (width - 30 + 3), midY - 2.0f);
    arrow.lineTo (static_cast<float> (width - 20), midY + 3.0f);
    arrow.lineTo (static_cast<float> (width - 10 - 3), midY - 2.0f);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (2.0f));
}

juce::Font OtherLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    static const juce::Typeface::Ptr typeface = EmbeddedFont::createTypeface();
    return juce::Font (typeface);
}

void OtherLookAndFeel::drawRotarySlider (juce::Graphics& g,
                                         int x,
                                         int y,
                                         int width,
                                         int height,
                                         float sliderPosProportional,
                                         float rotaryStartAngle,
                                         float rotaryEndAngle,
                                         juce::Slider& slider)
{
    // Angles in radians, 0 pointing up, positive clockwise on screen. The arcs lie inside
    // a 10-pixel margin; the stroked arc's outer edge is at radius.
    const auto innerWidth = juce::jmax (static_cast<float> (width) - 20.0f, 0.0f);
    const auto innerHeight = juce::jmax (static_cast<float> (height) - 20.0f, 0.0f);
    const auto radius = juce::jmin (innerWidth, innerHeight) * 0.5f;
    const auto centreX = static_cast<float> (x + 10) + innerWidth * 0.5f;
    const auto centreY = static_cast<float> (y + 10) + innerHeight * 0.5f;

    const auto toAngle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const auto lineW = juce::jmin (8.0f, radius * 0.5f);
    const auto arcRadius = radius - lineW * 0.5f;

    const juce::PathStrokeType stroke (lineW, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path backgroundArc;
    backgroundArc
        .addCentredArc (centreX, centreY, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.strokePath (backgroundArc, stroke);

    if (slider.isEnabled())
    {
        juce::Path valueArc;
        valueArc
            .addCentredArc (centreX, centreY, arcRadius, arcRadius, 0.0f, rotaryStartAngle, toAngle, true);
        g.setColour (juce::Colours::black);
        g.strokePath (valueArc, stroke);
    }

    // The thumb sits on the arc's centre line, slightly smaller than the base's 2 x lineW.
    constexpr float halfPi = 1.5707964f;
    const auto thumbSize = lineW * 1.8f;
    const juce::Point<float> thumbCentre (centreX + arcRadius * std::cos (toAngle - halfPi),
                                          centreY + arcRadius * std::sin (toAngle - halfPi));

    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillEllipse (juce::Rectangle<float> (thumbSize, thumbSize).withCentre (thumbCentre));

    // The pointer: a small triangle on the arc's outer edge, tip outwards, rotated about the
    // centre of the whole component area.
    const auto pointerWidth = thumbSize * 0.4f;

    juce::Path pointer;
    pointer.startNewSubPath (-pointerWidth * 0.5f, -radius);
    pointer.lineTo (pointerWidth * 0.5f, -radius);
    pointer.lineTo (0.0f, -radius - pointerWidth);
    pointer.closeSubPath();

    g.fillPath (pointer,
                juce::AffineTransform::rotation (toAngle).translated (
                    static_cast<float> (x) + static_cast<float> (width) * 0.5f,
                    static_cast<float> (y) + static_cast<float> (height) * 0.5f));
}

juce::Font OtherLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    static const juce::Typeface::Ptr typeface = EmbeddedFont::createTypeface();
    return juce::Font (typeface);
}

int OtherLookAndFeel::getSliderPopupPlacement (juce::Slider&)
{
    // Always below the knob (the base offers all four sides).
    return juce::BubbleComponent::below;
}
