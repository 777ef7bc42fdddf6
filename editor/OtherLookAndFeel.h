// The instrument's look: the colour themes and the drawing of its knobs,
// combo boxes, toggles, buttons and popup menus.
//
// A theme is one of sixteen named nine-colour schemes ("Light", "Dark", ...,
// "Track Light", "Track Dark"); applyTheme installs one and refreshes the
// colours that the editor and the preset strip read as plain members.
//
// Knobs take their style from words in their text-value suffix:
//   "INVERT"  the track is drawn black instead of in the scheme's colour;
//   "Dual"    the value is drawn from the middle of the range;
//   "CROSS"   a horizontal bar (a pan control) instead of a round knob;
//   "ROUND"   no flat base under the round body.
// What remains of the suffix without these words (a sync fraction such as
// "1/4", "Key", a formatted time) is shown in place of the knob's number.
//
// Combo boxes take markers from their text-when-nothing-selected: "hide"
// draws nothing at all, "_" and "Who stole that name?" draw the box without
// its arrow.
//
// Every text is drawn in its theme's colour where that reaches a contrast of
// 3:1 on what lies under it, else in the nearest colour of the same hue that
// does (readableOn): a knob's value on its body, a popup item on the menu, a
// combo box's face on its fill and a toggle's text on its fill, over the
// colour the parent paints under the box or toggle (backdropColourId) where
// the fill lets it show. The marks that show what a control is or its state
// follow the same rule, measured as they are drawn (readableMarkOn): a combo
// box's arrow on the box's face, a knob's value arc or bar on its track over
// its body, and a toggle's outline on its fill, lit and unlit.
//
// All text but the combo boxes' own font is set in the embedded serif face
// (serifFont). The look-and-feel is used on the message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class OtherLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // The framework's default dark scheme and the members below at their
    // first values; no theme is applied yet.
    OtherLookAndFeel();
    ~OtherLookAndFeel() override;

    // Installs the scheme of a theme name (an exact, case-sensitive match; an
    // unknown name keeps the installed scheme), then refreshes knobFillColour,
    // menuBackgroundColour, labelTextColour and isTrackStyle. Under "Track
    // Light" and "Track Dark" the knob fill is trackColour. Does not repaint.
    void applyTheme(juce::String themeName);

    // The slider text box: a label that swallows mouse-wheel movements, so
    // the wheel over a knob's number does not move the knob.
    class SliderLabelComp : public juce::Label
    {
    public:
        SliderLabelComp();
        void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    };

    // Buttons.
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&,
                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    // A toggle's translucent fill: its text colour at 0.3 when on, the menu
    // background at 0.1 when off. Its text and its outline are drawn readable
    // on this fill over the toggle's backdropColourId, when the toggle has one.
    juce::Colour toggleFillColour(const juce::ToggleButton&) const;

    // Popup menus.
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area,
                           bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                           const juce::String& text, const juce::String& shortcutKeyText,
                           const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    juce::Component* getParentComponentForMenuOptions(const juce::PopupMenu::Options&) override;

    // Combo boxes.
    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown,
                      int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;

    // Knobs.
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height,
                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                          juce::Slider&) override;
    juce::Label* createSliderTextBox(juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider&) override;

    // Font height of the toggle buttons' text; the editor's layout sets it.
    // A text too wide or too high for its toggle at that height is set
    // smaller, so that it keeps toggleTextMargin from the outline's inner
    // edge: two design units, which is still a whole pixel at the smallest
    // window (at one unit the text and the outline could share a pixel).
    float toggleFontHeight = 30.0f;
    static constexpr float toggleTextMargin = 2.0f;
    // The host's track colour, copied in by the editor before applyTheme;
    // under the track styles it fills the knobs' values.
    juce::Colour trackColour{0xff000000};
    // True after applyTheme with "Track Light" or "Track Dark".
    bool isTrackStyle = false;
    // The current theme's highlighted fill, or trackColour under a track
    // style: the editor's background and its unselected page tabs.
    juce::Colour knobFillColour{0x00000000};
    // The current theme's menu background: the editor's panels and captions.
    juce::Colour menuBackgroundColour{0x00000000};
    // The current theme's default text colour: the combo boxes' text.
    juce::Colour labelTextColour{0x00000000};
    // A fully transparent colour, for what must not show.
    const juce::Colour clearColour{0x0042a2c8};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OtherLookAndFeel)
};

// The text a knob shows in place of its number: the value with 0, 1 or 2
// decimals (fewer when the slider displays fewer), or what remains of the
// text-value suffix once the style words are taken out. Empty for a "CROSS"
// knob, which shows no text.
juce::String knobValueText(const juce::Slider& slider);
