#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look and feel: the theme palette and display colours, the embedded font,
// and custom drawing of knobs, combo boxes, drop-down menus, text buttons and the knobs'
// value pop-ups. Everything else is the framework's dark LookAndFeel_V4.
class OtherLookAndFeel : public juce::LookAndFeel_V4
{
public:
    OtherLookAndFeel();

    // juce::Button::LookAndFeelMethods
    void drawButtonBackground (juce::Graphics&,
                               juce::Button&,
                               const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&,
                         juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    // juce::BubbleComponent::LookAndFeelMethods
    void drawBubble (juce::Graphics&,
                     juce::BubbleComponent&,
                     const juce::Point<float>& positionOfTip,
                     const juce::Rectangle<float>& body) override;

    // juce::PopupMenu::LookAndFeelMethods
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    // juce::ComboBox::LookAndFeelMethods
    void drawComboBox (juce::Graphics&,
                       int width,
                       int height,
                       bool isButtonDown,
                       int buttonX,
                       int buttonY,
                       int buttonW,
                       int buttonH,
                       juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    // juce::Slider::LookAndFeelMethods
    void drawRotarySlider (juce::Graphics&,
                           int x,
                           int y,
                           int width,
                           int height,
                           float sliderPosProportional,
                           float rotaryStartAngle,
                           float rotaryEndAngle,
                           juce::Slider&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;
    int getSliderPopupPlacement (juce::Slider&) override;

    //==============================================================================
    // The current theme colour: display grid lines, the 1:1 line and menu backgrounds.
    juce::Colour themeColour { 0xff4682b4 };

    // The theme palette, indexed by the theme menu's item ID (0 = nothing selected).
    // Read with the array's bounds-checked operator[]: outside 0 to 6 it gives 0x00000000.
    juce::Array<juce::Colour> themeColours;

    juce::Colour panelColour { 0xfff5f5f5 };      // display backgrounds (whitesmoke)
    juce::Colour originalColour { 0x6600008b };   // input history, curve and fill
    juce::Colour compressedColour { 0x808c0000 }; // compressed history

    // Text-button font, the embedded typeface at height 14.
    juce::Font buttonFont;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OtherLookAndFeel)
};
