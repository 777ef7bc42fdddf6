#include "editor/OtherLookAndFeel.h"

#include "editor/FittedText.h"
#include "editor/FormatFixed.h"
#include "editor/ReadableColour.h"
#include "editor/SerifFont.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace
{
struct Theme
{
    const char* name;
    juce::uint32 windowBackground, widgetBackground, menuBackground, outline, defaultText,
        defaultFill, highlightedText, highlightedFill, menuText;
};

// clang-format off
constexpr std::array<Theme, 16> themes{{
    {"Light",        0xffffffff, 0xff006580, 0xff006580, 0xffffffff, 0xffffffff, 0x0042a2c8, 0xffffffff, 0xffffffff, 0xff000000},
    {"Dark",         0xff808080, 0xff006580, 0xff006580, 0xff808080, 0xff808080, 0x0042a2c8, 0xff808080, 0xff808080, 0xff000000},
    {"Blue Light",   0xffffffff, 0xff00bfff, 0xff00bfff, 0xffffffff, 0xffffffff, 0x0042a2c8, 0xffffffff, 0xffffffff, 0xff000000},
    {"Blue Dark",    0xff808080, 0xff171988, 0xff171988, 0xff808080, 0xff808080, 0x0042a2c8, 0xff808080, 0xff808080, 0xff000000},
    {"Red Light",    0xffffffff, 0xffff0000, 0xffff0000, 0xffffffff, 0xffffffff, 0x0042a2c8, 0xffffffff, 0xffffffff, 0xff000000},
    {"Red Dark",     0xff000000, 0xff851313, 0xff851313, 0xff000000, 0xff000000, 0x0042a2c8, 0xff323e44, 0xff323e44, 0xff000000},
    {"Green Light",  0xffffffff, 0xff5f9ea0, 0xff5f9ea0, 0xffffffff, 0xffffffff, 0x0042a2c8, 0xffffffff, 0xffffffff, 0xff000000},
    {"Green Dark",   0xff808080, 0xff008000, 0xff008000, 0xff808080, 0xff808080, 0x0042a2c8, 0xff808080, 0xff808080, 0xff000000},
    {"Purple Light", 0xffffffff, 0xff9370db, 0xff9370db, 0xffffffff, 0xffffffff, 0x0042a2c8, 0xffffffff, 0xffffffff, 0xff000000},
    {"Purple Dark",  0xff808080, 0xff663399, 0xff663399, 0xff808080, 0xff808080, 0x0042a2c8, 0xff808080, 0xff808080, 0xff000000},
    {"Royal",        0xff000000, 0xfff1ac12, 0xfff1ac12, 0xff851313, 0xff851313, 0x0042a2c8, 0xff851313, 0xff851313, 0xff000000},
    {"Valdorian",    0xff006580, 0xffffffff, 0xffffffff, 0xff006580, 0xff006580, 0x0042a2c8, 0xff006580, 0xff006580, 0xff000000},
    {"Nature",       0xff000000, 0xff008000, 0xff008000, 0xff000000, 0xff000000, 0x0042a2c8, 0xff006580, 0xff006580, 0xff000000},
    {"Evil",         0xff000000, 0xff851313, 0xff851313, 0xff000000, 0xff000000, 0x0042a2c8, 0xff323e44, 0xff323e44, 0xff000000},
    {"Track Light",  0xff808080, 0xffffffff, 0xffffffff, 0xff808080, 0xff000000, 0x0042a2c8, 0xff808080, 0xff808080, 0xff000000},
    {"Track Dark",   0xff808080, 0xff555555, 0xff555555, 0xff808080, 0xff000000, 0x0042a2c8, 0xff808080, 0xff808080, 0xff000000},
}};
// clang-format on

juce::LookAndFeel_V4::ColourScheme schemeOf(const Theme& theme)
{
    return {juce::Colour(theme.windowBackground), juce::Colour(theme.widgetBackground),
            juce::Colour(theme.menuBackground),   juce::Colour(theme.outline),
            juce::Colour(theme.defaultText),      juce::Colour(theme.defaultFill),
            juce::Colour(theme.highlightedText),  juce::Colour(theme.highlightedFill),
            juce::Colour(theme.menuText)};
}

// The style words of a knob's text-value suffix.
struct KnobStyle
{
    bool invert = false;
    bool dual = false;
    bool cross = false;
    bool round = false;
    juce::String remainder; // the suffix without the words and their separators
};

KnobStyle knobStyleOf(const juce::String& suffix)
{
    KnobStyle style;
    style.invert = suffix.contains("INVERT");
    style.dual = suffix.contains("Dual");
    style.cross = suffix.contains("CROSS");
    style.round = suffix.contains("ROUND");
    style.remainder = suffix;
    for (const char* word : {"CROSS", "INVERT", "Dual", "ROUND", ", ", ","})
        style.remainder = style.remainder.replace(word, "");
    return style;
}

// The knob's number: no decimals at the top (or from 100 up), at the bottom
// of the range and from -100 down, one from a magnitude of 10, else two; never
// more than the slider displays.
juce::String knobNumber(const juce::Slider& slider)
{
    const double value = slider.getValue();
    int decimals = 2;
    if (value >= std::min(slider.getMaximum(), 100.0) || value == slider.getMinimum() || value <= -100.0)
        decimals = 0;
    else if (std::abs(value) >= 10.0)
        decimals = 1;
    return formatFixed(value, std::min(decimals, slider.getNumDecimalPlacesToDisplay()));
}

juce::Path arcPath(float centreX, float centreY, float radius, float fromAngle, float toAngle)
{
    juce::Path arc;
    arc.addCentredArc(centreX, centreY, radius, radius, 0.0f, fromAngle, toAngle, true);
    return arc;
}

void strokeArc(juce::Graphics& g, float centreX, float centreY, float radius, float fromAngle, float toAngle,
               float thickness)
{
    g.strokePath(arcPath(centreX, centreY, radius, fromAngle, toAngle),
                 juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

// What a knob shows: the remainder of its suffix, else its number.
juce::String shownText(const juce::Slider& slider, const KnobStyle& style)
{
    return style.remainder.isNotEmpty() ? style.remainder : knobNumber(slider);
}

// What a combo box's face and arrow lie on: its fill where that is opaque,
// else its fill over what the box lies on where that is known; none
// otherwise.
std::optional<juce::Colour> groundOf(const juce::ComboBox& box)
{
    const juce::Colour fill = box.findColour(juce::ComboBox::backgroundColourId);
    if (fill.isOpaque())
        return fill;
    if (box.isColourSpecified(backdropColourId))
        return box.findColour(backdropColourId).overlaidWith(fill);
    return std::nullopt;
}

// Combo-box markers, set as a box's text-when-nothing-selected.
constexpr const char* hideMarker = "hide";
constexpr const char* noArrowMarker = "_";
constexpr const char* presetNameMarker = "Who stole that name?";
} // namespace

OtherLookAndFeel::OtherLookAndFeel() = default;

OtherLookAndFeel::~OtherLookAndFeel() = default;

void OtherLookAndFeel::applyTheme(juce::String themeName)
{
    for (const Theme& theme : themes)
    {
        if (themeName == theme.name)
        {
            setColourScheme(schemeOf(theme));
            break;
        }
    }

    isTrackStyle = themeName == "Track Light" || themeName == "Track Dark";
    knobFillColour = isTrackStyle ? trackColour : findColour(juce::Slider::rotarySliderFillColourId);
    menuBackgroundColour = findColour(juce::PopupMenu::backgroundColourId);
    labelTextColour = findColour(juce::Label::textColourId);
}

OtherLookAndFeel::SliderLabelComp::SliderLabelComp() : juce::Label({}, {})
{
}

void OtherLookAndFeel::SliderLabelComp::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
}

//==============================================================================
void OtherLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                            const juce::Colour& backgroundColour,
                                            bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The framework's rounded button, unchanged.
    juce::LookAndFeel_V4::drawButtonBackground(g, button, backgroundColour, shouldDrawButtonAsHighlighted,
                                               shouldDrawButtonAsDown);
}

juce::Font OtherLookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    return serifFont(static_cast<float>(buttonHeight) * 0.65f);
}

juce::Colour OtherLookAndFeel::toggleFillColour(const juce::ToggleButton& button) const
{
    return button.getToggleState() ? button.findColour(juce::ToggleButton::textColourId).withAlpha(0.3f)
                                   : findColour(juce::PopupMenu::backgroundColourId).withAlpha(0.1f);
}

void OtherLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // A translucent rounded box: the text colour when on, a trace of the menu
    // background when off; no tick box.
    const float width = static_cast<float>(button.getWidth());
    const float height = static_cast<float>(button.getHeight());
    const float corner = 0.25f * std::min(width, height);
    const float outlineThickness = std::max(1.5f, 0.03f * std::min(width, height));
    const juce::Rectangle<float> outline(1.0f, 1.0f, std::max(width - 2.0f, 0.0f), std::max(height - 2.0f, 0.0f));
    const juce::Colour fill = toggleFillColour(button);

    g.setColour(fill);
    g.fillRoundedRectangle(0.5f, 0.5f, std::max(width - 1.0f, 0.0f), std::max(height - 1.0f, 0.0f), corner);

    // The text inside the outline, toggleTextMargin from its inner edge,
    // smaller than toggleFontHeight where the serif face needs it; readable
    // on the fill over what the toggle lies on, where that is known.
    juce::Colour textColour = button.findColour(juce::ToggleButton::textColourId);
    if (button.isColourSpecified(backdropColourId))
        textColour = readableOn(textColour, button.findColour(backdropColourId).overlaidWith(fill));
    g.setColour(textColour);
    fittedText(button.getButtonText(), serifFont(toggleFontHeight), outline.reduced(outlineThickness / 2.0f),
               corner - outlineThickness / 2.0f, toggleTextMargin, juce::Justification::centred)
        .draw(g);

    // The outline, which shows the switch lit or unlit, stands out from the
    // fill over what the toggle lies on, as the text does.
    juce::Colour outlineColour = button.findColour(juce::Label::textColourId);
    if (button.isColourSpecified(backdropColourId))
        outlineColour = readableMarkOn(outlineColour, button.findColour(backdropColourId).overlaidWith(fill));
    g.setColour(outlineColour);
    g.drawRoundedRectangle(outline, corner, outlineThickness);
}

//==============================================================================
void OtherLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                         bool isActive, bool isHighlighted, bool, bool hasSubMenu,
                                         const juce::String& text, const juce::String& shortcutKeyText,
                                         const juce::Drawable*, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        auto r = area.reduced(5, 0);
        const auto drop = static_cast<int>(std::nearbyint(static_cast<float>(r.getHeight()) * 0.5f - 0.5f));
        r.removeFromTop(drop);
        g.setColour(juce::Colour(0xffffffff));
        g.fillRect(r.removeFromTop(1));
        return;
    }

    // Plain items: no highlight box, no tick and no icon column; the texts
    // readable on the menu's background. Where that brings the
    // highlighted text to look like the others (under "Track Dark" its grey
    // and the black of the others take the same lighter grey), it goes on to
    // white or black, whichever stands out more on the menu, so that the item
    // under the mouse still shows.
    const juce::Colour menuBackground = findColour(juce::PopupMenu::backgroundColourId);
    const juce::Colour colour = readableOn(textColour != nullptr ? *textColour
                                                                 : findColour(juce::PopupMenu::textColourId),
                                           menuBackground);
    auto r = area.reduced(1);
    if (isHighlighted && isActive)
    {
        juce::Colour highlighted = readableOn(findColour(juce::PopupMenu::highlightedTextColourId), menuBackground);
        if (contrastRatio(highlighted, colour) < 1.5)
            highlighted = blackOrWhiteOn(menuBackground);
        g.setColour(highlighted);
    }
    else
    {
        g.setColour(colour.withMultipliedAlpha(isActive ? 1.0f : 0.5f));
    }

    r.reduce(std::min(5, area.getWidth() / 20), 0);

    juce::Font font = getPopupMenuFont();
    const float maxHeight = static_cast<float>(r.getHeight()) / 1.3f;
    if (font.getHeight() > maxHeight)
        font.setHeight(maxHeight);
    g.setFont(font);

    if (hasSubMenu)
    {
        const float arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto x = static_cast<float>(r.removeFromRight(static_cast<int>(arrowH)).getX());
        const auto centreY = static_cast<float>(r.getY() + r.getHeight() / 2);

        juce::Path arrow;
        arrow.startNewSubPath(x, centreY - arrowH * 0.5f);
        arrow.lineTo(x + arrowH * 0.6f, centreY);
        arrow.lineTo(x, centreY + arrowH * 0.5f);
        g.strokePath(arrow, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    r.removeFromRight(3);
    g.drawFittedText(text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        r.removeFromLeft(juce::roundToInt(maxHeight));
        juce::Font shortcutFont = font;
        shortcutFont.setHeight(font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale(0.95f);
        g.setFont(shortcutFont);
        g.drawText(shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

juce::Font OtherLookAndFeel::getPopupMenuFont()
{
    return serifFont(100.0f);
}

juce::Component* OtherLookAndFeel::getParentComponentForMenuOptions(const juce::PopupMenu::Options& options)
{
    return options.getParentComponent();
}

//==============================================================================
void OtherLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                    juce::ComboBox& box)
{
    const juce::String marker = box.getTextWhenNothingSelected();
    if (marker == hideMarker)
        return;

    const float corner = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;
    g.setColour(box.findColour(juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), corner);
    g.setColour(box.findColour(juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle(0.5f, 0.5f, static_cast<float>(std::max(width - 1, 0)),
                           static_cast<float>(std::max(height - 1, 0)), corner, 1.0f);

    if (marker == presetNameMarker || marker == noArrowMarker)
        return;

    const auto arrowX = static_cast<float>(width - 30);
    const auto centreY = static_cast<float>(height / 2);
    juce::Path arrow;
    arrow.startNewSubPath(arrowX + 3.0f, centreY - 2.0f);
    arrow.lineTo(arrowX + 10.0f, centreY + 3.0f);
    arrow.lineTo(arrowX + 17.0f, centreY - 2.0f);
    // The arrow of an enabled box stands out from its fill as the face does
    // (drawn at 0.9, it is made to reach that as drawn); a disabled box's
    // arrow is a faint trace of the text colour.
    juce::Colour arrowColour = box.findColour(juce::ComboBox::textColourId).withAlpha(box.isEnabled() ? 0.9f : 0.2f);
    if (const auto ground = groundOf(box); ground && box.isEnabled())
        arrowColour = readableMarkOn(arrowColour, *ground);
    g.setColour(arrowColour);
    g.strokePath(arrow, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Font OtherLookAndFeel::getComboBoxFont(juce::ComboBox& box)
{
    // The framework's default face: this font reaches the framework only.
    return juce::Font(static_cast<float>(box.getHeight()) * 0.65f, juce::Font::plain);
}

void OtherLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    label.setBounds(1, 1, box.getWidth() - 2, box.getHeight() - 2);
    const juce::Font boxFont = getComboBoxFont(box);
    label.setFont(serifFont(boxFont.getHeight(), boxFont.isBold()));

    // The face readable on the box's fill, or on its fill over what the box
    // lies on where that is known. The box gives its label its text colour
    // whenever one of its colours changes, and lays it out again after.
    if (const auto ground = groundOf(box))
        label.setColour(juce::Label::textColourId, readableOn(box.findColour(juce::ComboBox::textColourId), *ground));
}

//==============================================================================
void OtherLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                        juce::Slider& slider)
{
    // Colours: the body from the slider alone (falling back to this
    // look-and-feel, never to a parent), the value from the slider or, under
    // a track style, the host's track colour.
    const juce::Colour bodyColour = slider.findColour(juce::PopupMenu::textColourId, false);
    const juce::Colour valueColour =
        isTrackStyle ? trackColour : slider.findColour(juce::Slider::rotarySliderFillColourId);

    // Geometry.
    const float left = static_cast<float>(x) + 4.0f;
    const float top = static_cast<float>(y) + 4.0f;
    const float w = static_cast<float>(std::max(width - 8, 0));
    const float h = static_cast<float>(std::max(height - 8, 0));
    const float radius = std::min(w, h) * 0.5f;
    const float toAngle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const auto midAngle = static_cast<float>(static_cast<double>(rotaryStartAngle)
                                             + (static_cast<double>(rotaryEndAngle) - rotaryStartAngle) * 0.5);
    const float lineW = radius * 0.24f;
    const float arcRadius = radius - lineW * 0.5f;
    const float textHeight = h * 0.2f;
    const float centreX = left + w * 0.5f;
    const float centreY = top + h * 0.5f;

    const KnobStyle style = knobStyleOf(slider.getTextValueSuffix());

    // Body.
    g.setColour(bodyColour);
    if (style.cross)
    {
        // A trapezoid, narrower at the top, filled as one shape: two
        // triangles sharing its diagonal would leave their smoothed common
        // edge as a faint seam across it.
        juce::Path body;
        body.startNewSubPath(left, top + 0.95f * h);
        body.lineTo(left + w, top + 0.95f * h);
        body.lineTo(left + w - 0.0375f * h, top + 0.65f * h);
        body.lineTo(left + 0.0375f * h, top + 0.65f * h);
        body.closeSubPath();
        g.fillPath(body);
    }
    else
    {
        const int side = std::min(width, height);
        g.fillEllipse(static_cast<float>((width - side) / 2), static_cast<float>((height - side) / 2),
                      static_cast<float>(side), static_cast<float>(side));

        if (!style.round)
        {
            // The flat base reaches a whole pixel past the body's bottom
            // (the knob's bounds clip it there): ending with the body, it
            // would leave a sliver of the body's smoothed bottom edge under
            // it at scales that put that edge inside a pixel.
            const float onePixel = 1.0f / std::max(g.getInternalContext().getPhysicalPixelScaleFactor(), 0.01f);
            g.setColour(findColour(juce::PopupMenu::backgroundColourId));
            g.fillRect(left, 0.92f * static_cast<float>(height), w, 0.08f * static_cast<float>(height) + onePixel);
        }

        g.setColour(readableOn(valueColour, bodyColour));
        g.setFont(serifFont(textHeight, true));
        g.drawFittedText(shownText(slider, style),
                         juce::Rectangle<int>(static_cast<int>(left), static_cast<int>(top), static_cast<int>(w),
                                              static_cast<int>(h)),
                         juce::Justification::centred, 1);
    }

    // Track, translucent.
    const juce::Colour knobTrack =
        (style.invert ? juce::Colour(0xff000000) : findColour(juce::Slider::backgroundColourId)).withAlpha(0.7f);
    g.setColour(knobTrack);
    const juce::Rectangle<float> bar(left + 0.1f * w, top + 0.72f * h, 0.8f * w, 0.15f * h);
    if (style.cross)
        g.fillRect(bar);
    else
        strokeArc(g, centreX, centreY, arcRadius, rotaryStartAngle - 0.07f, rotaryEndAngle + 0.07f, lineW);

    // Value, only while the knob is enabled, standing out from the track
    // over the body that it lies on.
    if (slider.isEnabled())
    {
        g.setColour(bodyColour.isOpaque() ? readableMarkOn(valueColour, bodyColour.overlaidWith(knobTrack))
                                          : valueColour);
        if (style.cross)
        {
            // A bar from the centre, as long as the value (the pan knobs run
            // from -1 to 1) says, and the centre tick.
            const auto value = static_cast<float>(slider.getValue());
            juce::Path valueBar;
            valueBar.addRectangle(bar.getX() + bar.getWidth() / 2.0f, bar.getY() + bar.getHeight() / 4.0f,
                                  (bar.getWidth() / 2.0f - bar.getHeight() / 4.0f) * value, bar.getHeight() / 2.0f);
            g.fillPath(valueBar);
            valueBar.addRectangle(bar.getX() + 0.485f * bar.getWidth(), bar.getY(), 0.03f * bar.getWidth(),
                                  bar.getHeight());
            g.fillPath(valueBar);
        }
        else if (style.dual)
        {
            strokeArc(g, centreX, centreY, arcRadius, midAngle - 0.03f, midAngle + 0.03f, 0.8f * lineW);
            strokeArc(g, centreX, centreY, arcRadius, midAngle, toAngle, 0.4f * lineW);
        }
        else
        {
            strokeArc(g, centreX, centreY, arcRadius, rotaryStartAngle, toAngle, 0.4f * lineW);
        }
    }

    // Thumb, in the slider's thumb colour (transparent in every theme).
    const float thumbAngle = toAngle - juce::MathConstants<float>::halfPi;
    g.setColour(slider.findColour(juce::Slider::thumbColourId));
    g.fillEllipse(juce::Rectangle<float>(2.0f * lineW, 2.0f * lineW)
                      .withCentre({centreX + arcRadius * std::cos(thumbAngle),
                                   centreY + arcRadius * std::sin(thumbAngle)}));
}

juce::Label* OtherLookAndFeel::createSliderTextBox(juce::Slider& slider)
{
    auto* label = new SliderLabelComp();
    label->setJustificationType(juce::Justification::centred);
    label->setKeyboardType(juce::TextInputTarget::decimalKeyboard);
    label->setFont(serifFont(2.0f * static_cast<float>(slider.getTextBoxHeight())));

    label->setColour(juce::Label::textColourId, juce::Colour(0xffff0000));
    label->setColour(juce::Label::backgroundColourId, clearColour);
    label->setColour(juce::Label::outlineColourId, clearColour);
    label->setColour(juce::TextEditor::textColourId, slider.findColour(juce::Slider::textBoxTextColourId));
    label->setColour(juce::TextEditor::backgroundColourId, clearColour);
    label->setColour(juce::TextEditor::outlineColourId, slider.findColour(juce::Slider::textBoxOutlineColourId));
    label->setColour(juce::TextEditor::highlightColourId, menuBackgroundColour);
    return label;
}

juce::Slider::SliderLayout OtherLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    // The knob takes the whole slider; a text box lies over its middle.
    juce::Slider::SliderLayout layout;
    const int width = slider.getWidth();
    const int height = slider.getHeight();
    layout.sliderBounds = {0, 0, width, height};

    if (slider.getTextBoxPosition() != juce::Slider::NoTextBox)
    {
        const auto boxWidth = static_cast<float>(0.6 * width);
        const auto boxHeight = static_cast<float>(0.2 * height);
        layout.textBoxBounds = {static_cast<int>((width - static_cast<double>(boxWidth)) * 0.5),
                                static_cast<int>((height - static_cast<double>(boxHeight)) * 0.5),
                                static_cast<int>(boxWidth), static_cast<int>(boxHeight)};
    }
    return layout;
}

//==============================================================================
juce::String knobValueText(const juce::Slider& slider)
{
    const KnobStyle style = knobStyleOf(slider.getTextValueSuffix());
    if (style.cross)
        return {};
    return shownText(slider, style);
}
