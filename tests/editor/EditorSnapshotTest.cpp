// The whole editor rendered headless at its smallest, an in-between (1348 x
// 760) and its largest size in a dark, a light and a track theme and the
// default one, and once in portrait, written as PNG files into the build tree
// (editor-<theme>-<width>x<height>.png) for a person to look at, and probed
// where the painting must show a colour whatever the font draws: the
// background, the panels, the tabs, the black boxes and the Drive light; at
// the in-between size also the pan knob's body and the knobs' bases. Every
// text's contrast on what it is drawn on, measured in the rendered pixels
// in every theme, is written to editor-contrast.txt, and every mark's (the
// combo boxes' arrows, the knobs' values, the switches' outlines, the strip's
// icons) to editor-mark-contrast.txt.
#include "EditorFixture.h"
#include "../PixelProbe.h"
#include "../SnapshotPng.h"
#include "editor/ReadableColour.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace
{
void writePng(const juce::Image& image, const juce::String& name)
{
    const juce::File file = juce::File(QUELBAR_EDITOR_SNAPSHOT_DIR).getChildFile(name + ".png");
    EXPECT_TRUE(writeImagesOneAboveAnother(file, {image})) << file.getFullPathName();
}

struct Probes
{
    const juce::Image& image;
    float scale;

    ::testing::AssertionResult at(float designX, float designY, juce::Colour expected) const
    {
        return colourAt(image, {static_cast<int>(designX * scale), static_cast<int>(designY * scale)}, expected);
    }
};
} // namespace

TEST_F(EditorTest, SnapshotsInThreeThemesShowPanelsTabsAndTheDriveLight)
{
    processor = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    processor->updateTrackProperties({"Track", juce::Colour(0xff8a3c9e)});

    for (const char* theme : {"Dark", "Light", "Track Dark", "Valdorian"})
    {
        for (const int width : {940, 1348, 1880})
        {
            const juce::String name = juce::String("editor-") + juce::String(theme).replace(" ", "-").toLowerCase()
                                      + "-" + juce::String(width) + "x" + juce::String(width * 1060 / 1880);
            SCOPED_TRACE(name);
            processor->themeName.set(theme);
            GUI& gui = openIn(juce::PluginHostType::JUCEPluginHost);
            gui.setSize(width, width * 1060 / 1880);
            setHostValue(*processor, "Drive", 1.0f);

            const OtherLookAndFeel& lf = GUIProbe::lookAndFeel(gui);
            const juce::Colour background = lf.knobFillColour;
            const juce::Colour panel = lf.menuBackgroundColour;
            const juce::Colour black(0xff000000);
            ASSERT_NE(background, panel);

            const juce::Image lit = snapshot();
            writePng(lit, name);
            const Probes probe{lit, GUIProbe::scale(gui)};

            EXPECT_TRUE(probe.at(14.0f, 500.0f, background));
            EXPECT_TRUE(probe.at(220.0f, 300.0f, panel));  // oscillator panel, between knobs
            EXPECT_TRUE(probe.at(620.0f, 300.0f, panel));  // filter panel
            EXPECT_TRUE(probe.at(1150.0f, 600.0f, panel)); // envelope panel
            EXPECT_TRUE(probe.at(1090.0f, 900.0f, panel)); // high-pass panel
            EXPECT_TRUE(probe.at(996.0f, 300.0f, black));  // the box behind "L P"
            EXPECT_TRUE(probe.at(1336.0f, 460.0f, black)); // the box behind the upper amount

            // The shown tabs filled, the others only outlined (each under its
            // toggle's faint veil in the panel colour).
            const juce::Colour veil = panel.withAlpha(0.1f);
            EXPECT_TRUE(probe.at(60.0f, 130.0f, panel.overlaidWith(veil)));           // OSC 1
            EXPECT_TRUE(probe.at(240.0f, 130.0f, background.overlaidWith(veil)));     // OSC 2
            EXPECT_TRUE(probe.at(1160.0f, 130.0f, panel.overlaidWith(veil)));         // Filter / AMP
            EXPECT_TRUE(probe.at(1515.0f, 130.0f, background));                       // envelope pages

            // The Drive light: half the panel colour over its black box while
            // Drive is on, nothing while it is off.
            const juce::Colour toggleOn = lf.findColour(juce::ToggleButton::textColourId).withAlpha(0.3f);
            EXPECT_TRUE(probe.at(1347.0f, 925.0f, black.overlaidWith(panel.withAlpha(0.5f)).overlaidWith(toggleOn)));
            setHostValue(*processor, "Drive", 0.0f);
            const juce::Image unlit = snapshot();
            EXPECT_TRUE((Probes{unlit, probe.scale}.at(1347.0f, 925.0f, black.overlaidWith(veil))));
        }
    }
}

// A window higher than wide shows the envelopes under the other columns,
// 925 units to the left and 950 down.
TEST_F(EditorTest, PortraitSnapshotShowsTheEnvelopesBelow)
{
    GUI& gui = open();
    gui.setSize(600, 1042); // tall enough for the whole portrait canvas
    const juce::Image image = snapshot();
    writePng(image, "editor-valdorian-portrait-600x1042");

    const OtherLookAndFeel& lf = GUIProbe::lookAndFeel(gui);
    const Probes probe{image, GUIProbe::scale(gui)};
    EXPECT_TRUE(probe.at(14.0f, 500.0f, lf.knobFillColour));
    EXPECT_TRUE(probe.at(620.0f, 300.0f, lf.menuBackgroundColour));           // filter panel, not moved
    EXPECT_TRUE(probe.at(1150.0f - 925.0f, 1550.0f, lf.menuBackgroundColour)); // envelope panel
    EXPECT_TRUE(probe.at(1336.0f - 925.0f, 1410.0f, juce::Colour(0xff000000))); // upper amount box
    EXPECT_TRUE(probe.at(100.0f, 1500.0f, lf.knobFillColour));                 // beside it
}

// At a size between the smallest and the largest (1348 x 760, a scale that
// puts edges inside pixels), in a light, a dark and the default theme, the
// pan knob's body is one shape: no seam where two halves would meet, on the
// diagonal from its top left to its bottom right corner.
TEST_F(EditorTest, AtAnInBetweenSizeThePanBarHasNoSeam)
{
    for (const char* theme : {"Valdorian", "Light", "Dark"})
    {
        SCOPED_TRACE(theme);
        GUI& gui = openAt(theme, 1348);
        const juce::Image image = snapshot();

        juce::Slider& pan = GUIProbe::oscPanel(gui, 0).pan.slider;
        const juce::Colour body = pan.findColour(juce::PopupMenu::textColourId);
        const float left = 4.0f;
        const float top = 4.0f;
        const auto w = static_cast<float>(pan.getWidth() - 8);
        const auto h = static_cast<float>(pan.getHeight() - 8);
        int onTheDiagonal = 0;
        for (int i = 20; i <= 180; ++i)
        {
            const float t = static_cast<float>(i) / 200.0f;
            const juce::Point<float> p(left + 0.0375f * h + t * (w - 0.0375f * h), top + (0.65f + 0.3f * t) * h);
            if (p.y > top + 0.72f * h - 2.0f && p.y < top + 0.87f * h + 2.0f)
                continue; // the track bar across the body's middle
            EXPECT_TRUE(colourAt(image, gui.getLocalPoint(&pan, p).toInt(), body)) << "at " << t;
            ++onTheDiagonal;
        }
        EXPECT_GT(onTheDiagonal, 40);
    }
}

// At the in-between size, in the same three themes, every flat-based knob's
// base covers the body's bottom edge: the last row of pixels a knob reaches,
// under the middle of its base, is the base's colour, with no sliver of the
// body.
TEST_F(EditorTest, AtAnInBetweenSizeEveryKnobsBaseMeetsItsBody)
{
    for (const char* theme : {"Valdorian", "Light", "Dark"})
    {
        SCOPED_TRACE(theme);
        GUI& gui = openAt(theme, 1348);
        const juce::Image image = snapshot();

        const juce::Colour base = GUIProbe::lookAndFeel(gui).findColour(juce::PopupMenu::backgroundColourId);
        int flatBased = 0;
        for (juce::Component* child : gui.getChildren())
        {
            auto* knob = dynamic_cast<juce::Slider*>(child);
            if (knob == nullptr || knob->getWidth() == 0 || knob->getTextValueSuffix().contains("ROUND")
                || knob->getTextValueSuffix().contains("CROSS"))
                continue;
            const juce::Point<float> bottom(static_cast<float>(knob->getWidth()) / 2.0f,
                                            static_cast<float>(knob->getHeight()) - 0.01f);
            const juce::Point<int> pixel = gui.getLocalPoint(knob, bottom).toInt();
            const auto drawnOver = [&](juce::Component* other) {
                return other != knob && other->isVisible() && dynamic_cast<juce::Label*>(other) == nullptr
                       && other->getBoundsInParent().contains(pixel);
            };
            if (std::any_of(gui.getChildren().begin(), gui.getChildren().end(), drawnOver))
                continue; // a toggle lies over the bottom of the LFO speed knob
            for (int dx = -3; dx <= 3; ++dx)
                EXPECT_TRUE(colourAt(image, pixel.translated(dx, 0), base)) << knob->getBounds().toString();
            ++flatBased;
        }
        EXPECT_GE(flatBased, 20);
    }
}

// At the smallest, the in-between and the largest size, in three themes,
// each toggle's text stays inside its outline (the tabs' outlines are the
// shapes the editor paints under them): every pixel the text changes (the
// toggle drawn with and without it) is one that shows the toggle's plain
// inside without it, never one of the outline or of its smoothed edge.
TEST_F(EditorTest, EveryTogglesTextStaysInsideItsOutline)
{
    for (const char* theme : {"Valdorian", "Light", "Dark"})
    {
        for (const int width : {940, 1348, 1880})
        {
            GUI& gui = openAt(theme, width);
            const std::pair<const char*, juce::ToggleButton*> toggles[] = {
                {"OSC 1 tab", &GUIProbe::oscTab(gui, 0)},  {"OSC 2 tab", &GUIProbe::oscTab(gui, 1)},
                {"OSC 3 tab", &GUIProbe::oscTab(gui, 2)},  {"Filter / AMP tab", &GUIProbe::filterAmpTab(gui)},
                {"LFO Speed", &GUIProbe::oscPanel(gui, 0).lfoSync}, {"COMBO", &GUIProbe::comboToggle(gui)},
            };
            for (const auto& [label, toggle] : toggles)
            {
                SCOPED_TRACE(juce::String(theme) + ", " + juce::String(width) + " wide, " + label);
                const juce::Rectangle<int> area = toggle->getBoundsInParent();
                const juce::Image withText = editor->createComponentSnapshot(area, true, 1.0f);
                const juce::String text = toggle->getButtonText();
                toggle->setButtonText({});
                const juce::Image withoutText = editor->createComponentSnapshot(area, true, 1.0f);
                toggle->setButtonText(text);

                const juce::Colour inside = withoutText.getPixelAt(area.getWidth() / 2, area.getHeight() / 2);
                int changed = 0;
                int outside = 0;
                juce::Point<int> firstOutside;
                for (int y = 0; y < area.getHeight(); ++y)
                {
                    for (int x = 0; x < area.getWidth(); ++x)
                    {
                        if (withText.getPixelAt(x, y) == withoutText.getPixelAt(x, y))
                            continue;
                        ++changed;
                        if (withoutText.getPixelAt(x, y) != inside && outside++ == 0)
                            firstOutside = {x, y};
                    }
                }
                EXPECT_GT(changed, 20);
                EXPECT_EQ(outside, 0) << "first at " << firstOutside.toString() << " of " << area.toString();
            }
        }
    }
}

// At the three sizes, each caption's and title's text lies inside it:
// painted without the caption's own clip, none of it reaches past its edge
// (a clip would cut it there).
TEST_F(EditorTest, EveryCaptionsTextStaysInsideIt)
{
    for (const int width : {940, 1348, 1880})
    {
        SCOPED_TRACE(width);
        GUI& gui = openAt("Valdorian", width);
        const float scale = GUIProbe::scale(gui);
        int captions = 0;
        for (juce::Component* child : gui.getChildren())
        {
            auto* caption = dynamic_cast<juce::Label*>(child);
            if (caption == nullptr || caption->getWidth() == 0 || caption->getText().trim().isEmpty())
                continue;
            SCOPED_TRACE(caption->getText().replace("\n", " "));
            const int pad = 20;
            const auto w = static_cast<int>(std::ceil(static_cast<float>(caption->getWidth()) * scale));
            const auto h = static_cast<int>(std::ceil(static_cast<float>(caption->getHeight()) * scale));
            juce::Image image(juce::Image::ARGB, w + 2 * pad, h + 2 * pad, true);
            {
                juce::Graphics g(image);
                g.setOrigin(pad, pad);
                g.addTransform(juce::AffineTransform::scale(scale));
                static_cast<juce::Component*>(caption)->paint(g); // without the clip to its bounds
            }
            int inked = 0;
            int past = 0;
            for (int y = 0; y < image.getHeight(); ++y)
            {
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    if (image.getPixelAt(x, y).getAlpha() == 0)
                        continue;
                    ++inked;
                    past += x < pad || y < pad || x >= pad + w || y >= pad + h ? 1 : 0;
                }
            }
            EXPECT_GT(inked, 0);
            EXPECT_EQ(past, 0);
            ++captions;
        }
        EXPECT_GE(captions, 25);
    }
}

// The contrast of what the editor and its preset strip show, measured in the
// rendered pixels, in every theme and in the track styles on a white, a
// black, a mid-grey and a yellow track, with the switches off and on and with
// the other tab of each tab row shown: the component's area is rendered with
// the thing shown and without it, and of the pixels it changes the greatest
// contrast between what it drew and what lay there is its contrast. Texts and
// marks (the graphics that show what a control is or its state) alike reach
// 3:1; the measured ratios are written to editor-contrast.txt and
// editor-mark-contrast.txt in the build tree for a person to look at.
namespace
{
// The contrast of a thing as drawn: the greatest over the pixels it changes.
struct DrawnContrast
{
    double ratio = 1.0;
    int pixels = 0;
};

DrawnContrast contrastOfChange(const juce::Image& with, const juce::Image& without)
{
    DrawnContrast measured;
    for (int y = 0; y < with.getHeight(); ++y)
    {
        for (int x = 0; x < with.getWidth(); ++x)
        {
            const juce::Colour drawn = with.getPixelAt(x, y);
            const juce::Colour under = without.getPixelAt(x, y);
            if (drawn == under)
                continue;
            ++measured.pixels;
            measured.ratio = std::max(measured.ratio, contrastRatio(drawn, under));
        }
    }
    return measured;
}

// A thing a component shows, with what takes it away and what puts it back.
struct Shown
{
    juce::String what;
    std::function<void()> remove, restore;
};

// A component's text.
Shown shownTextOf(juce::Component& component)
{
    if (auto* label = dynamic_cast<juce::Label*>(&component))
    {
        const juce::String text = label->getText();
        return {text, [label] { label->setText(" ", juce::dontSendNotification); },
                [label, text] { label->setText(text, juce::dontSendNotification); }};
    }
    if (auto* icon = dynamic_cast<juce::ImageButton*>(&component))
    {
        // An icon of the preset strip ("INIT" is a word): it draws nothing else.
        return {"icon", [icon] { icon->setVisible(false); }, [icon] { icon->setVisible(true); }};
    }
    if (auto* button = dynamic_cast<juce::Button*>(&component))
    {
        const juce::String text = button->getButtonText();
        return {text, [button] { button->setButtonText({}); }, [button, text] { button->setButtonText(text); }};
    }
    if (auto* knob = dynamic_cast<juce::Slider*>(&component))
    {
        // The style words stay; a blank remainder takes the number's place.
        const juce::String suffix = knob->getTextValueSuffix();
        juce::StringArray words;
        for (const char* word : {"INVERT", "Dual", "CROSS", "ROUND"})
            if (suffix.contains(word))
                words.add(word);
        const juce::String blank = words.joinIntoString(", ") + " ";
        return {knobValueText(*knob), [knob, blank] { knob->setTextValueSuffix(blank); },
                [knob, suffix] { knob->setTextValueSuffix(suffix); }};
    }
    return {};
}

// A component's marks: a combo box's arrow (a box marked "_" draws none), a
// knob's value arc or bar (a disabled knob draws none), a switch's outline
// and an icon of the preset strip.
std::vector<Shown> marksOf(juce::Component& component)
{
    if (auto* box = dynamic_cast<juce::ComboBox*>(&component))
    {
        const juce::String marker = box->getTextWhenNothingSelected();
        if (marker == "hide" || marker == "_" || marker == "Who stole that name?")
            return {};
        return {{"arrow of " + box->getText().trim().quoted(), [box] { box->setTextWhenNothingSelected("_"); },
                 [box, marker] { box->setTextWhenNothingSelected(marker); }}};
    }
    if (auto* knob = dynamic_cast<juce::Slider*>(&component))
    {
        const juce::String suffix = knob->getTextValueSuffix();
        return {{"value" + (suffix.isEmpty() ? juce::String() : " " + suffix.quoted()),
                 [knob] { knob->setEnabled(false); }, [knob] { knob->setEnabled(true); }}};
    }
    if (auto* icon = dynamic_cast<juce::ImageButton*>(&component))
    {
        return {{"icon", [icon] { icon->setVisible(false); },
                 [icon] { icon->setVisible(true); }}};
    }
    if (auto* toggle = dynamic_cast<juce::ToggleButton*>(&component))
    {
        constexpr int outlineId = juce::Label::textColourId;
        const bool specified = toggle->isColourSpecified(outlineId);
        const juce::Colour outline = toggle->findColour(outlineId);
        return {{"outline of " + toggle->getButtonText().replace("\n", "").quoted(),
                 [toggle] { toggle->setColour(outlineId, juce::Colour(0x00000000)); },
                 [toggle, specified, outline] {
                     if (specified)
                         toggle->setColour(outlineId, outline);
                     else
                         toggle->removeColour(outlineId);
                 }}};
    }
    return {};
}

// The visible components under a component, children before their own
// children, in painting order.
void collectShown(juce::Component& parent, std::vector<juce::Component*>& shown)
{
    for (juce::Component* child : parent.getChildren())
    {
        if (!child->isVisible() || child->getWidth() == 0 || child->getHeight() == 0)
            continue;
        shown.push_back(child);
        collectShown(*child, shown);
    }
}

// The contrast of a thing a component of the editor shows, rendered with and
// without it in the component's area (one pixel around it too).
DrawnContrast contrastOfShown(GUI& gui, juce::Component& component, const Shown& shown)
{
    const juce::Rectangle<int> area =
        gui.getLocalArea(&component, component.getLocalBounds()).expanded(1).getIntersection(gui.getLocalBounds());
    const juce::Image with = gui.createComponentSnapshot(area, true, 1.0f);
    shown.remove();
    const juce::Image without = gui.createComponentSnapshot(area, true, 1.0f);
    shown.restore();
    return contrastOfChange(with, without);
}

struct ContrastConfig
{
    const char* theme;
    juce::uint32 trackColour;
};

// The themes the measures run in: every theme of a host without track
// styles, and the track styles on four track colours.
std::vector<ContrastConfig> contrastConfigs()
{
    std::vector<ContrastConfig> configs;
    for (const char* theme : {"Valdorian", "Light", "Dark", "Blue Light", "Blue Dark", "Nature", "Green Light",
                              "Green Dark", "Red Light", "Red Dark", "Royal", "Purple Light", "Purple Dark"})
        configs.push_back({theme, 0xff8a3c9e});
    for (const char* theme : {"Track Light", "Track Dark"})
        for (const juce::uint32 track : {0xffffffffu, 0xff000000u, 0xff808080u, 0xffffff00u})
            configs.push_back({theme, track});
    return configs;
}

juce::String nameOf(const ContrastConfig& config)
{
    const juce::String theme(config.theme);
    return theme + (theme.startsWith("Track") ? " on " + juce::Colour(config.trackColour).toDisplayString(false)
                                              : juce::String());
}

// Switches off; on; on, with the second oscillator and its envelopes shown.
const char* const contrastStates[] = {"unlit", "lit", "lit, other tabs"};

void showState(GUI& gui, TovkAudioProcessor& processor, int state)
{
    for (const char* id : {"Drive", "AAOscASync", "OscBSync", "AACombo"})
        setHostValue(processor, id, state == 0 ? 0.0f : 1.0f);
    if (state == 2)
    {
        GUIProbe::oscTab(gui, 1).triggerClick();
        dispatchPendingMessages();
        GUIProbe::envelopePageBox(gui).setSelectedId(3, juce::sendNotificationSync);
    }
    dispatchPendingMessages();
}

// The measured ratios, a row each, written to the build tree for a person to
// look at; each ratio below its minimum fails the test.
struct ContrastTable
{
    void note(const juce::String& theme, int state, const juce::String& what, double ratio, double minimum)
    {
        rows << theme << " | " << contrastStates[state] << " | " << what << " | " << juce::String(ratio, 2) << "\n";
        if (ratio < minimum)
            ++failing;
        EXPECT_GE(ratio, minimum) << theme << ", " << contrastStates[state] << ": " << what;
    }

    void write(const char* fileName) const
    {
        const juce::File file = juce::File(QUELBAR_EDITOR_SNAPSHOT_DIR).getChildFile(fileName);
        EXPECT_TRUE(file.replaceWithText(rows)) << file.getFullPathName();
        EXPECT_EQ(failing, 0);
    }

    juce::String rows;
    int failing = 0;
};
} // namespace

// Every text, the strip's icons too. The popup menus of the boxes are
// rendered from their look-and-feel the same way.
TEST_F(EditorTest, EveryTextReachesAContrastOfThreeInEveryThemeAndState)
{
    ContrastTable table;
    for (const ContrastConfig& config : contrastConfigs())
    {
        GUI& gui = openOnTrack(config.theme, juce::Colour(config.trackColour));
        const juce::String themeName = nameOf(config);

        for (int state = 0; state < 3; ++state)
        {
            showState(gui, *processor, state);

            std::vector<juce::Component*> shown;
            collectShown(gui, shown);
            int measuredTexts = 0;
            std::set<juce::LookAndFeel*> menuLooks;
            for (juce::Component* component : shown)
            {
                if (auto* box = dynamic_cast<juce::ComboBox*>(component))
                    menuLooks.insert(&box->getLookAndFeel());
                if (!component->isEnabled())
                    continue;
                const Shown text = shownTextOf(*component);
                if (text.what.trim().isEmpty())
                    continue;

                const DrawnContrast measured = contrastOfShown(gui, *component, text);
                if (measured.pixels == 0)
                    continue; // a text drawn in a transparent colour: the theme selector's face
                ++measuredTexts;
                table.note(themeName, state,
                           text.what.replace("\n", "") + " (" + component->getBounds().getPosition().toString() + ")",
                           measured.ratio, minimumTextContrast);
            }
            EXPECT_GE(measuredTexts, 40) << themeName << ", " << contrastStates[state];

            // The boxes' popup menus, an item plain and highlighted.
            for (juce::LookAndFeel* look : menuLooks)
            {
                for (const bool highlighted : {false, true})
                {
                    const auto render = [look, highlighted](const juce::String& text) {
                        juce::Image image(juce::Image::ARGB, 300, 40, true);
                        juce::Graphics g(image);
                        look->drawPopupMenuBackground(g, 300, 40);
                        look->drawPopupMenuItem(g, {0, 0, 300, 40}, false, true, highlighted, false, false, text, {},
                                                nullptr, nullptr);
                        return image;
                    };
                    const DrawnContrast measured = contrastOfChange(render("Loop 1/16"), render({}));
                    EXPECT_GT(measured.pixels, 20);
                    table.note(themeName, state, highlighted ? "highlighted menu item" : "menu item", measured.ratio,
                               minimumTextContrast);
                }
            }
        }
    }

    table.write("editor-contrast.txt");
}

// Every mark: the combo boxes' arrows on their faces, the knobs' values (each
// knob set to three quarters of its range) on their tracks and bodies, the
// switches' outlines on their fills, lit and unlit, and the strip's icons. The
// editor in "Dark", "Blue Light" and "Green Dark" with the switches off and on
// (one above the other) goes to editor-marks-<theme>-1880x1060.png.
TEST_F(EditorTest, EveryMarkReachesAContrastOfThreeInEveryThemeAndState)
{
    ContrastTable table;
    for (const ContrastConfig& config : contrastConfigs())
    {
        GUI& gui = openOnTrack(config.theme, juce::Colour(config.trackColour));
        const juce::String themeName = nameOf(config);
        const bool pictured = juce::StringArray{"Dark", "Blue Light", "Green Dark"}.contains(config.theme);
        std::vector<juce::Image> pictures;

        for (int state = 0; state < 3; ++state)
        {
            showState(gui, *processor, state);

            std::vector<juce::Component*> shown;
            collectShown(gui, shown);
            std::map<juce::String, int> measuredMarks; // by kind: arrow, value, outline, icon
            for (juce::Component* component : shown)
            {
                if (!component->isEnabled())
                    continue; // WCAG leaves inactive controls out
                if (auto* knob = dynamic_cast<juce::Slider*>(component))
                    knob->setValue(knob->proportionOfLengthToValue(0.75), juce::dontSendNotification);

                for (const Shown& mark : marksOf(*component))
                {
                    const DrawnContrast measured = contrastOfShown(gui, *component, mark);
                    if (measured.pixels == 0)
                        continue; // drawn in a transparent colour: the tabs' outlines, the editor paints their shapes
                    ++measuredMarks[mark.what.upToFirstOccurrenceOf(" ", false, false)];
                    table.note(themeName, state,
                               mark.what + " (" + component->getBounds().getPosition().toString() + ")",
                               measured.ratio, minimumMarkContrast);
                }
            }
            SCOPED_TRACE(themeName + ", " + contrastStates[state]);
            EXPECT_GE(measuredMarks["arrow"], 5); // the glide, legato, voices, loop and envelope page boxes
            EXPECT_GE(measuredMarks["value"], 20);
            EXPECT_GE(measuredMarks["outline"], 2); // COMBO, and Drive or the second oscillator's LFO Speed
            EXPECT_EQ(measuredMarks["icon"], 4);

            if (pictured && state < 2)
                pictures.push_back(snapshot());
        }

        if (pictured)
        {
            const juce::String theme = juce::String(config.theme).replace(" ", "-").toLowerCase();
            const juce::File file =
                juce::File(QUELBAR_EDITOR_SNAPSHOT_DIR).getChildFile("editor-marks-" + theme + "-1880x1060.png");
            EXPECT_TRUE(writeImagesOneAboveAnother(file, {pictures[0], pictures[1]})) << file.getFullPathName();
        }
    }

    table.write("editor-mark-contrast.txt");
}
