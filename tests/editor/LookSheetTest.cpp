// The look-and-feel's drawing, seen in pixels: a sheet of knobs in every
// style word, combo boxes with each marker, toggles on and off and popup-menu
// items, rendered headless in a light and a track theme and probed where each
// word or marker makes a difference. The sheets are written one above the
// other to look-sheet.png in the build tree for a person to look at.
// Also: the text a knob shows, the slider layout and the knob text box.
#include "editor/OtherLookAndFeel.h"
#include "editor/ReadableColour.h"
#include "../SnapshotPng.h"
#include "../PixelProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
const juce::Colour sheetBackground{0xff404040};

struct KnobSetup
{
    const char* suffix;
    double minimum, maximum, value;
    bool enabled;
    int size;
};

// clang-format off
const KnobSetup knobSetups[] = {
    {"",       0.0, 1.0, 0.25, true, 120},  // 0 plain
    {"INVERT", 0.0, 1.0, 0.25, true, 120},  // 1
    {"Dual",   0.0, 1.0, 0.25, true, 120},  // 2
    {"ROUND",  0.0, 1.0, 0.25, true, 120},  // 3
    {"1/4",    0.0, 1.0, 0.25, true, 120},  // 4
    {"CROSS", -1.0, 1.0, 0.5,  true, 120},  // 5 a pan knob
    {"",       0.0, 1.0, 0.25, false, 120}, // 6 disabled
    {"",       0.0, 1.0, 0.25, true, 8},    // 7 too small for anything but its body
};
// clang-format on
enum Knob { plain, invert, dual, round, fraction, cross, disabled, tiny };

const char* const comboMarkers[] = {"Choose", "hide", "_", "Who stole that name?"};
enum Combo { normalBox, hideBox, noArrowBox, presetNameBox };

struct ItemSetup
{
    juce::Rectangle<int> area;
    bool separator, highlighted, ticked, subMenu;
};
// clang-format off
const ItemSetup itemSetups[] = {
    {{20, 300, 200, 30},  false, false, false, false}, // 0 plain
    {{240, 300, 200, 30}, false, true,  false, false}, // 1 highlighted
    {{460, 300, 200, 30}, false, false, true,  false}, // 2 ticked
    {{680, 300, 200, 11}, true,  false, false, false}, // 3 separator
    {{900, 300, 200, 30}, false, false, false, true},  // 4 with a sub-menu
};
// clang-format on
enum Item { plainItem, highlightedItem, tickedItem, separatorItem, subMenuItem };

// The sheet: its children take the look-and-feel from it.
class LookSheet : public juce::Component
{
public:
    explicit LookSheet(OtherLookAndFeel& lookAndFeel) : lf(lookAndFeel)
    {
        setLookAndFeel(&lf);
        setSize(1140, 340);

        int x = 20;
        for (const KnobSetup& setup : knobSetups)
        {
            auto knob = std::make_unique<juce::Slider>(juce::Slider::RotaryHorizontalVerticalDrag,
                                                       juce::Slider::NoTextBox);
            knob->setRange(setup.minimum, setup.maximum, 0.01);
            knob->setValue(setup.value, juce::dontSendNotification);
            knob->setTextValueSuffix(setup.suffix);
            knob->setEnabled(setup.enabled);
            // As the editor does: the body in the theme's menu background.
            knob->setColour(juce::PopupMenu::textColourId, lf.menuBackgroundColour);
            knob->setBounds(x, 20, setup.size, setup.size);
            addAndMakeVisible(*knob);
            knobs.push_back(std::move(knob));
            x += 140;
        }

        x = 20;
        for (const char* marker : comboMarkers)
        {
            auto box = std::make_unique<juce::ComboBox>();
            box->addItem("A", 1);
            box->setSelectedId(1, juce::dontSendNotification);
            box->setTextWhenNothingSelected(marker);
            box->setBounds(x, 170, 200, 40);
            addAndMakeVisible(*box);
            boxes.push_back(std::move(box));
            x += 220;
        }

        for (bool on : {true, false})
        {
            auto toggle = std::make_unique<juce::ToggleButton>(on ? "On" : "Off");
            toggle->setToggleState(on, juce::dontSendNotification);
            toggle->setBounds(on ? 20 : 200, 230, 160, 60);
            addAndMakeVisible(*toggle);
            toggles.push_back(std::move(toggle));
        }
    }

    ~LookSheet() override
    {
        setLookAndFeel(nullptr);
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(sheetBackground);
        for (const ItemSetup& item : itemSetups)
        {
            // A menu item draws inside its own component.
            const juce::Graphics::ScopedSaveState saved(g);
            g.reduceClipRegion(item.area);
            lf.drawPopupMenuItem(g, item.area, item.separator, true, item.highlighted, item.ticked, item.subMenu,
                                 "Item", {}, nullptr, nullptr);
        }
    }

    OtherLookAndFeel& lf;
    std::vector<std::unique_ptr<juce::Slider>> knobs;
    std::vector<std::unique_ptr<juce::ComboBox>> boxes;
    std::vector<std::unique_ptr<juce::ToggleButton>> toggles;
};

// Pixels of an area that are near a colour, or (differing) that are not.
int countNear(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, bool differing = false)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += isNear(image.getPixelAt(x, y), colour, 8) != differing ? 1 : 0;
    return count;
}

// The pixel on a knob's arc at a fraction of its rotary range.
juce::Point<int> onArc(const juce::Slider& knob, double fraction)
{
    const auto rotary = knob.getRotaryParameters();
    const double angle = rotary.startAngleRadians + fraction * (rotary.endAngleRadians - rotary.startAngleRadians);
    const double inner = (knob.getWidth() - 8) * 0.5;
    const double arcRadius = inner - inner * 0.24 * 0.5;
    const double centreX = knob.getX() + 4 + inner;
    const double centreY = knob.getY() + 4 + inner;
    return {static_cast<int>(centreX + arcRadius * std::sin(angle)),
            static_cast<int>(centreY - arcRadius * std::cos(angle))};
}

juce::Image render(LookSheet& sheet)
{
    return sheet.createComponentSnapshot(sheet.getLocalBounds(), true, 1.0f);
}

void probeSheet(LookSheet& sheet, const juce::Image& image)
{
    OtherLookAndFeel& lf = sheet.lf;
    const juce::Colour body = lf.menuBackgroundColour;
    const juce::Colour track = body.overlaidWith(lf.findColour(juce::Slider::backgroundColourId).withAlpha(0.7f));
    const juce::Colour blackTrack = body.overlaidWith(juce::Colours::black.withAlpha(0.7f));
    const juce::Colour themeValue =
        lf.isTrackStyle ? lf.trackColour : lf.findColour(juce::Slider::rotarySliderFillColourId);
    const auto& knobs = sheet.knobs;

    // The value stands out from the track it lies on: "Light"'s white as it
    // is, "Track Dark"'s orange track colour on its grey track (2.3:1) a
    // lighter orange; on the black track the orange stays.
    const juce::Colour value = readableMarkOn(themeValue, track);
    EXPECT_EQ(value == themeValue, !lf.isTrackStyle) << value.toDisplayString(true);
    EXPECT_EQ(readableMarkOn(themeValue, blackTrack), themeValue);

    // Value arcs from the start, translucent tracks; "INVERT" blackens the
    // track, "Dual" draws from the middle, a disabled knob draws no value.
    EXPECT_TRUE(colourAt(image, onArc(*knobs[plain], 0.1), value));
    EXPECT_TRUE(colourAt(image, onArc(*knobs[plain], 0.6), track));
    EXPECT_TRUE(colourAt(image, onArc(*knobs[invert], 0.1), themeValue));
    EXPECT_TRUE(colourAt(image, onArc(*knobs[invert], 0.6), blackTrack));
    EXPECT_TRUE(colourAt(image, onArc(*knobs[dual], 0.1), track));
    EXPECT_TRUE(colourAt(image, onArc(*knobs[dual], 0.4), value));
    EXPECT_TRUE(colourAt(image, onArc(*knobs[dual], 0.6), track));
    EXPECT_TRUE(colourAt(image, onArc(*knobs[disabled], 0.1), track));

    // The flat base below the body, left out by "ROUND".
    const juce::Point<int> baseCorner{6, 115};
    EXPECT_TRUE(colourAt(image, knobs[plain]->getPosition() + baseCorner,
                         lf.findColour(juce::PopupMenu::backgroundColourId)));
    EXPECT_TRUE(colourAt(image, knobs[round]->getPosition() + baseCorner, sheetBackground));

    // "CROSS": no round body and no text, a bar growing right from the
    // centre for a positive value, the track on its left.
    const juce::Slider& pan = *knobs[cross];
    EXPECT_EQ(countNear(image, pan.getBounds().withTrimmedTop(5).withHeight(70), sheetBackground, true), 0);
    const int barMiddle = pan.getY() + 4 + static_cast<int>(112 * (0.72 + 0.075));
    EXPECT_TRUE(colourAt(image, {pan.getX() + 70, barMiddle}, value));
    EXPECT_TRUE(colourAt(image, {pan.getX() + 40, barMiddle}, track));

    // A knob too small for an arc is its body.
    EXPECT_TRUE(colourAt(image, knobs[tiny]->getPosition() + juce::Point<int>(4, 4), body));

    // Combo boxes: "hide" draws nothing, "_" and "Who stole that name?" no
    // arrow (its stroke lies in the box's last 30 pixels).
    const juce::Colour boxFill = lf.findColour(juce::ComboBox::backgroundColourId);
    const auto arrowArea = [&](Combo which) {
        const juce::Rectangle<int> box = sheet.boxes[static_cast<size_t>(which)]->getBounds();
        return juce::Rectangle<int>(box.getRight() - 28, box.getCentreY() - 4, 16, 9);
    };
    const auto fillPoint = [&](Combo which) {
        return sheet.boxes[static_cast<size_t>(which)]->getBounds().getCentre().translated(50, 0);
    };
    EXPECT_TRUE(colourAt(image, fillPoint(normalBox), boxFill));
    EXPECT_GT(countNear(image, arrowArea(normalBox), boxFill, true), 8);
    EXPECT_EQ(countNear(image, sheet.boxes[hideBox]->getBounds().withTrimmedLeft(60), sheetBackground, true), 0);
    for (Combo which : {noArrowBox, presetNameBox})
    {
        EXPECT_TRUE(colourAt(image, fillPoint(which), boxFill));
        EXPECT_EQ(countNear(image, arrowArea(which), boxFill, true), 0);
    }

    // Toggles: the text colour at 0.3 when on, the menu background at 0.1
    // when off.
    const juce::Colour onFill =
        sheetBackground.overlaidWith(lf.findColour(juce::ToggleButton::textColourId).withAlpha(0.3f));
    const juce::Colour offFill =
        sheetBackground.overlaidWith(lf.findColour(juce::PopupMenu::backgroundColourId).withAlpha(0.1f));
    ASSERT_FALSE(isNear(onFill, offFill));
    EXPECT_TRUE(colourAt(image, sheet.toggles[0]->getPosition() + juce::Point<int>(80, 6), onFill));
    EXPECT_TRUE(colourAt(image, sheet.toggles[1]->getPosition() + juce::Point<int>(80, 6), offFill));

    // Popup items: no highlight box (the highlighted item only changes its
    // text colour), no tick, a white separator line in the middle and 5
    // pixels in, an arrow at the right of an item with a sub-menu. The texts
    // are readable on the menu's background: under "Track Dark" its black
    // menu text is not, and takes a light grey, and its grey highlighted text
    // would take the same and takes white.
    const auto area = [](Item which) { return itemSetups[which].area; };
    const juce::Colour menu = lf.findColour(juce::PopupMenu::backgroundColourId);
    const juce::Colour menuText = readableOn(lf.findColour(juce::PopupMenu::textColourId), menu);
    const juce::Colour highlightedText = lf.isTrackStyle && menu == juce::Colour(0xff555555)
                                             ? juce::Colours::white
                                             : lf.findColour(juce::PopupMenu::highlightedTextColourId);
    EXPECT_GE(contrastRatio(menuText, menu), minimumTextContrast);
    EXPECT_GE(contrastRatio(highlightedText, menu), minimumTextContrast);
    EXPECT_GE(contrastRatio(highlightedText, menuText), 1.5);
    EXPECT_TRUE(colourAt(image, area(highlightedItem).getPosition() + juce::Point<int>(2, 2), sheetBackground));
    EXPECT_GT(countNear(image, area(plainItem), menuText), 10);
    EXPECT_GT(countNear(image, area(highlightedItem), highlightedText), 10);
    EXPECT_EQ(countNear(image, area(plainItem), highlightedText), 0);
    if (!lf.isTrackStyle) // under "Track Dark" the white's smoothed edges pass through the plain items' grey
    {
        EXPECT_EQ(countNear(image, area(highlightedItem), menuText), 0);
    }

    int differing = 0;
    for (int y = 0; y < area(plainItem).getHeight(); ++y)
        for (int x = 0; x < area(plainItem).getWidth(); ++x)
            differing += image.getPixelAt(area(plainItem).getX() + x, area(plainItem).getY() + y)
                                 != image.getPixelAt(area(tickedItem).getX() + x, area(tickedItem).getY() + y)
                             ? 1
                             : 0;
    EXPECT_EQ(differing, 0) << "a ticked item looks like any other";

    const juce::Point<int> line = area(separatorItem).getPosition() + juce::Point<int>(100, 5);
    EXPECT_TRUE(colourAt(image, line, juce::Colours::white));
    EXPECT_TRUE(colourAt(image, line.translated(0, -1), sheetBackground));
    EXPECT_TRUE(colourAt(image, line.translated(0, 1), sheetBackground));
    EXPECT_TRUE(colourAt(image, line.withX(area(separatorItem).getX() + 5), juce::Colours::white));
    EXPECT_TRUE(colourAt(image, line.withX(area(separatorItem).getX() + 3), sheetBackground));
    EXPECT_TRUE(colourAt(image, line.withX(area(separatorItem).getRight() - 4), sheetBackground));

    const auto rightHalf = [&](Item which) { return area(which).withTrimmedLeft(110); };
    EXPECT_GT(countNear(image, rightHalf(subMenuItem), sheetBackground, true), 10);
    EXPECT_EQ(countNear(image, rightHalf(plainItem), sheetBackground, true), 0);
}
} // namespace

TEST(LookSheet, StyleWordsAndMarkersShowInThePixels)
{
    OtherLookAndFeel light;
    light.applyTheme("Light");
    OtherLookAndFeel track;
    track.trackColour = juce::Colour(0xffe07020);
    track.applyTheme("Track Dark");

    LookSheet lightSheet(light);
    LookSheet trackSheet(track);
    const juce::Image lightImage = render(lightSheet);
    const juce::Image trackImage = render(trackSheet);

    {
        SCOPED_TRACE("Light");
        probeSheet(lightSheet, lightImage);
    }
    {
        SCOPED_TRACE("Track Dark");
        probeSheet(trackSheet, trackImage);
    }

    EXPECT_TRUE(writeImagesOneAboveAnother(juce::File(QUELBAR_LOOK_SHEET_PNG), { lightImage, trackImage }));
}

TEST(LookSheet, KnobText)
{
    struct Case
    {
        double minimum, maximum;
        int decimalsShown;
        double value;
        const char* suffix;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {0, 1, 2, 0.5, "", "0.50"},
        {0, 1, 2, 1.0, "", "1"},              // the top of the range
        {0, 1, 2, 0.0, "", "0"},              // the bottom of the range
        {0, 1, 1, 0.26, "", "0.3"},           // no more decimals than the slider shows
        {0, 1, 0, 0.7, "", "1"},
        {30, 22000, 1, 100, "", "100"},       // from 100 up
        {30, 22000, 1, 99.5, "", "99.5"},
        {30, 22000, 2, 30, "", "30"},
        {-24, 24, 2, -12.5, "", "-12.5"},
        {-24, 24, 2, 5.678, "", "5.68"},
        {-24, 24, 2, -24, "", "-24"},
        {-200, 200, 2, -150, "", "-150"},     // from -100 down
        {-200, 200, 2, -99.99, "", "-100.0"},
        {0, 1, 2, 0.5, "1/4", "1/4"},         // a value text in place of the number
        {0, 1, 2, 0.5, "Key", "Key"},
        {0, 1, 2, 0.5, "INVERT, Dual, ROUND", "0.50"},
        {0, 1, 2, 0.5, "ROUND,INVERT", "0.50"},
        {0, 1, 2, 0.5, "Dual, ROUND, 0.30", "0.30"},
        {-1, 1, 2, 0.5, "CROSS", ""},         // a bar shows no text
    };
    // clang-format on
    for (const Case& c : cases)
    {
        juce::Slider knob;
        knob.setRange(c.minimum, c.maximum);
        knob.setNumDecimalPlacesToDisplay(c.decimalsShown);
        knob.setValue(c.value, juce::dontSendNotification);
        knob.setTextValueSuffix(c.suffix);
        EXPECT_EQ(knobValueText(knob), juce::String(c.text))
            << c.value << " in " << c.minimum << ".." << c.maximum << " with \"" << c.suffix << "\"";
    }
}

// A knob's text box lies over the middle of the knob, in red serif, and
// swallows the mouse wheel.
TEST(LookSheet, KnobTextBox)
{
    OtherLookAndFeel lf;
    lf.applyTheme("Blue Dark");

    struct Case
    {
        int width, height;
        juce::Rectangle<int> textBox;
    };
    for (const Case& c : {Case{200, 100, {40, 40, 120, 20}}, Case{203, 77, {40, 30, 121, 15}}})
    {
        juce::Slider knob(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
        knob.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 80, 20);
        knob.setLookAndFeel(&lf);
        knob.setBounds(0, 0, c.width, c.height);

        const juce::Slider::SliderLayout layout = lf.getSliderLayout(knob);
        EXPECT_EQ(layout.sliderBounds, juce::Rectangle<int>(0, 0, c.width, c.height));
        EXPECT_EQ(layout.textBoxBounds, c.textBox);

        juce::Label* label = nullptr;
        for (auto* child : knob.getChildren())
            if (auto* found = dynamic_cast<OtherLookAndFeel::SliderLabelComp*>(child))
                label = found;
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getBounds(), c.textBox);
        EXPECT_EQ(label->getFont().getTypefacePtr()->getName(), "DejaVu Serif");
        EXPECT_EQ(label->getFont().getHeight(), 40.0f);
        EXPECT_EQ(label->findColour(juce::Label::textColourId).getARGB(), 0xffff0000u);
        EXPECT_EQ(label->findColour(juce::TextEditor::highlightColourId), lf.menuBackgroundColour);
        knob.setLookAndFeel(nullptr);
    }

    juce::Slider bare(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    bare.setBounds(0, 0, 90, 90);
    EXPECT_TRUE(lf.getSliderLayout(bare).textBoxBounds.isEmpty());
    EXPECT_EQ(lf.getSliderLayout(bare).sliderBounds, juce::Rectangle<int>(0, 0, 90, 90));
}

TEST(LookSheet, KnobTextBoxSwallowsTheMouseWheel)
{
    OtherLookAndFeel lf;
    juce::Slider knob(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    knob.setRange(0.0, 1.0, 0.01);
    knob.setValue(0.5, juce::dontSendNotification);
    knob.setBounds(0, 0, 100, 100);

    const auto wheelOver = [&](juce::Component& target) {
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = 1.0f;
        const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, {}, 0.0f,
                                     0.0f, 0.0f, 0.0f, 0.0f, &target, &target, juce::Time::getCurrentTime(),
                                     {5.0f, 5.0f}, juce::Time::getCurrentTime(), 0, false);
        target.mouseWheelMove(event, wheel);
    };

    // The framework's own text box passes the wheel on to the knob...
    juce::Label plainLabel;
    knob.addChildComponent(plainLabel);
    wheelOver(plainLabel);
    ASSERT_NE(knob.getValue(), 0.5) << "a wheel movement passed on moves the knob";
    knob.removeChildComponent(&plainLabel);

    // ...the look-and-feel's does not.
    knob.setValue(0.5, juce::dontSendNotification);
    std::unique_ptr<juce::Label> box(lf.createSliderTextBox(knob));
    knob.addChildComponent(*box);
    wheelOver(*box);
    EXPECT_EQ(knob.getValue(), 0.5);
    knob.removeChildComponent(box.get());
}
