// What the editor writes when its controls move: the faces of its combo
// boxes, the texts its knobs show in place of their numbers, the theme, and
// the host's track colour under the track styles. None of it may change a
// parameter.
#include "EditorFixture.h"
#include "../PixelProbe.h"
#include "processor/StateBlock.h"

#include <thread>

namespace
{
// A box picked by a player: the change arrives from the message loop.
void pick(juce::ComboBox& box, int itemId)
{
    box.setSelectedId(itemId, juce::sendNotificationAsync);
    dispatchPendingMessages();
}
} // namespace

TEST_F(EditorTest, GlideSyncShowsItsFractionOnTheGlideKnob)
{
    GUI& gui = open();
    for (int o : {0, 1})
    {
        SCOPED_TRACE(o);
        const char* id = o == 0 ? "AAGlideSync" : "GlideSyncB";
        auto& row = GUIProbe::topRow(gui, o);
        GUIProbe::oscTab(gui, o).triggerClick();
        dispatchPendingMessages();
        setHostValue(*processor, o == 0 ? "AAGlide" : "GlideB", 120.0f);
        EXPECT_EQ(row.glideSync.getText(), "Glide");

        struct Step
        {
            int item;
            const char* shown;
            float parameter;
        };
        // "1/4" twice: the face "Glide" selects nothing, so the same pick is a change.
        for (const Step step : {Step{9, "1/4", 8.0f}, Step{1, "120", 0.0f}, Step{9, "1/4", 8.0f}, Step{13, "1/16", 12.0f}})
        {
            pick(row.glideSync, step.item);
            EXPECT_EQ(knobValueText(row.glide.slider), step.shown);
            EXPECT_EQ(row.glideSync.getText(), "Glide");
            EXPECT_EQ(hostValue(*processor, id), step.parameter);
        }
    }
}

TEST_F(EditorTest, VoicesBoxShowsTheCountWithoutTheWord)
{
    GUI& gui = open();
    juce::ComboBox& box = GUIProbe::voicesBox(gui);
    EXPECT_EQ(box.getText(), "mono");

    pick(box, 16);
    EXPECT_EQ(box.getText(), "16 ");
    EXPECT_EQ(hostValue(*processor, "AAPolo"), 15.0f);

    setHostValue(*processor, "AAPolo", 2.0f); // the host
    EXPECT_EQ(box.getText(), "3 ");

    pick(box, 1);
    EXPECT_EQ(box.getText(), "mono");
    EXPECT_EQ(hostValue(*processor, "AAPolo"), 0.0f);
}

// A looping envelope shows its times as a share of the loop, 0.00 to 0.30.
TEST_F(EditorTest, LoopBoxesShowShortFractionsAndEnvelopeTimesFollowTheLoop)
{
    GUI& gui = open();
    auto& amp = GUIProbe::ampEnvelope(gui);
    struct Case
    {
        float loop;
        const char* face;
        bool looping;
    };
    const Case cases[] = {{6.0f, "1/2", true}, {1.0f, "Sync", true}, {12.0f, "1/16", true}, {0.0f, "Free", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.face);
        setHostValue(*processor, "AAAmpLoop", c.loop);
        EXPECT_EQ(amp.loop.getText(), c.face);
        EXPECT_EQ(hostValue(*processor, "AAAmpLoop"), c.loop);

        const std::pair<float, const char*> times[] = {{5.0f, "0.00"}, {250.0f, "0.07"}, {500.0f, "0.15"}, {1000.0f, "0.30"}};
        for (const auto& [ms, share] : times)
        {
            for (const char* id : {"AAAmpAttack", "AAAmpDecay", "AAAmpRelease"})
                setHostValue(*processor, id, ms);
            for (juce::Slider* knob : {&amp.attack.slider, &amp.decay.slider, &amp.release.slider})
                EXPECT_EQ(knob->getTextValueSuffix(), c.looping ? share : "") << ms;
        }
    }
    // The sustain is no time.
    EXPECT_EQ(amp.sustain.slider.getTextValueSuffix(), "");

    // A player's pick of a loop changes the box's face too.
    pick(amp.loop, 10);
    EXPECT_EQ(amp.loop.getText(), "1/6");
    EXPECT_EQ(hostValue(*processor, "AAAmpLoop"), 9.0f);
}

TEST_F(EditorTest, HighPassReadsZeroToHundredInComboMode)
{
    setHostValue(*processor, "AACombo", 1.0f);
    GUI& gui = open(); // opened with combo on
    EXPECT_TRUE(GUIProbe::comboModeShown(gui));
    EXPECT_TRUE(GUIProbe::comboToggle(gui).getToggleState());

    juce::Slider& highPass = GUIProbe::highPass(gui);
    const std::pair<float, const char*> cases[] = {{30.0f, "0.00"}, {2227.0f, "10.0"}, {2226.0f, "10.00"},
                                                   {11015.0f, "50.0"}, {22000.0f, "100"}};
    for (const auto& [hz, shown] : cases)
    {
        setHostValue(*processor, "AAHighpass", hz);
        EXPECT_EQ(knobValueText(highPass), shown) << hz;
    }

    setHostValue(*processor, "AACombo", 0.0f); // the host turns it off
    EXPECT_FALSE(GUIProbe::comboModeShown(gui));
    EXPECT_EQ(highPass.getTextValueSuffix(), "");
    EXPECT_EQ(knobValueText(highPass), "22000");
}

TEST_F(EditorTest, SyncedLfoSpeedShowsItsFraction)
{
    GUI& gui = open();
    auto& panel = GUIProbe::oscPanel(gui, 2);
    setHostValue(*processor, "OscCSync", 1.0f);
    const std::pair<float, const char*> cases[] = {{0.0f, "Key"}, {12.0f, "1/16"}, {1.0f, "2"}, {5.0f, "2/3"}};
    for (const auto& [index, shown] : cases)
    {
        setHostValue(*processor, "OscCspeedSync", index);
        EXPECT_EQ(knobValueText(panel.syncedSpeed.slider), shown);
    }
    setHostValue(*processor, "OscCspeed", 7.5f);
    EXPECT_EQ(knobValueText(panel.freeSpeed.slider), "7.50");
}

// A picked theme reaches the instance (its saved state carries it), the
// editor's look and the preset strip.
TEST_F(EditorTest, PickedThemeReachesTheInstanceAndTheStrip)
{
    GUI& gui = open();
    juce::ComboBox& selector = GUIProbe::themeSelector(gui);
    const juce::Point<int> stripBar{300, 17}; // the strip's bar, at scale 0.5

    for (const auto& [item, theme, strip] :
         {std::tuple{3, "Dark", juce::Colour(0xff555555)}, std::tuple{2, "Light", juce::Colour(0xffffffff)}})
    {
        SCOPED_TRACE(theme);
        pick(selector, item);
        EXPECT_EQ(selector.getText(), " ");
        EXPECT_EQ(processor->themeName.get(), theme);
        EXPECT_EQ(GUIProbe::lookAndFeel(gui).menuBackgroundColour, juce::Colour(0xff006580));
        EXPECT_TRUE(colourAt(snapshot(), stripBar, strip));

        juce::MemoryBlock state;
        processor->getStateInformation(state);
        const auto document = state_block::read(state.getData(), static_cast<int>(state.getSize()));
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->getStringAttribute("Theme"), theme);
    }

    // The same theme picked again is applied again.
    processor->themeName.set("Royal");
    pick(selector, 2);
    EXPECT_EQ(processor->themeName.get(), "Light");
}

// The window relaid out between a player's pick and its message (the host
// resizing it): the pick still arrives, as picked.
TEST_F(EditorTest, RelayoutWhileAPickIsOnItsWayKeepsThePick)
{
    GUI& gui = open();
    juce::ComboBox& glide = GUIProbe::topRow(gui, 0).glideSync;
    juce::ComboBox& selector = GUIProbe::themeSelector(gui);
    glide.setSelectedId(9, juce::sendNotificationAsync);    // "1/4"
    selector.setSelectedId(3, juce::sendNotificationAsync); // "Dark"
    gui.setSize(1200, 677);
    dispatchPendingMessages();

    EXPECT_EQ(hostValue(*processor, "AAGlideSync"), 8.0f);
    EXPECT_EQ(glide.getText(), "Glide");
    EXPECT_EQ(processor->themeName.get(), "Dark");
    EXPECT_EQ(selector.getText(), " ");
}

// Under a track style the background and the knobs' values take the host's
// track colour; a host that knows no colour sends a transparent one, which
// would leave the background unpainted and the values invisible.
TEST_F(EditorTest, TrackColourRepaintsTrackStylesAndTransparentColoursAreIgnored)
{
    processor = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
    processor->themeName.set("Track Dark");
    GUI& gui = openIn(juce::PluginHostType::JUCEPluginHost);
    const juce::Point<int> background{7, 250}; // left of the oscillator panel

    EXPECT_TRUE(colourAt(snapshot(), background, juce::Colour(0xff006580)));

    const juce::Colour red(0xffc02020);
    processor->updateTrackProperties({"Track 1", red});
    EXPECT_TRUE(colourAt(snapshot(), background, red));
    EXPECT_EQ(GUIProbe::lookAndFeel(gui).trackColour, red);
    EXPECT_EQ(GUIProbe::lookAndFeel(gui).knobFillColour, red);

    processor->updateTrackProperties({"Track 1", juce::Colour(0x00000000)});
    EXPECT_EQ(processor->trackColour.get(), red);
    EXPECT_TRUE(colourAt(snapshot(), background, red));

    // Without an editor the colour is kept for the next one.
    close();
    const juce::Colour green(0xff20a040);
    processor->updateTrackProperties({"Track 1", green});
    openIn(juce::PluginHostType::JUCEPluginHost);
    EXPECT_TRUE(colourAt(snapshot(), background, green));
}

// The editor goes while messages for it are still on their way: an
// asynchronous change of its page box, a click, a parameter changed on
// another thread.
TEST_F(EditorTest, ClosingWithMessagesPendingIsSafe)
{
    for (int round = 0; round < 3; ++round)
    {
        close();
        editor.reset(static_cast<GUI*>(processor->createEditorIfNeeded())); // posts the page box's first change
        GUI& gui = *editor;
        GUIProbe::filterAmpTab(gui).triggerClick();
        GUIProbe::oscTab(gui, 2).triggerClick();
        std::thread host([this] { setHostValue(*processor, "AAAmpLoop", 4.0f); });
        host.join();
        close();
    }
    EXPECT_EQ(hostValue(*processor, "AAAmpLoop"), 4.0f);
}
