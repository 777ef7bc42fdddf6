// The editor window: the theme list per host, the stored theme, the window's
// size across reopening and resizing, and where the pages put the controls.
#include "EditorFixture.h"
#include "editor/EditorThemes.h"

#include <algorithm>
#include <limits>

namespace
{
using Wrapper = juce::AudioProcessor::WrapperType;
using Host = juce::PluginHostType;

// Design bounds of a control, and its scale.
::testing::AssertionResult placedAt(const juce::Component& c, juce::Rectangle<int> design, float scale)
{
    // Layout works by transform: each control keeps its bounds in design pixels and carries one
    // uniform scale as its transform. Both must match exactly, and the transform is compared as
    // floats without tolerance.
    if (c.getBounds() == design && c.getTransform() == juce::AffineTransform::scale(scale))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << c.getBounds().toString() << ", expected " << design.toString()
                                         << " scaled by " << scale;
}

::testing::AssertionResult hidden(const juce::Component& c)
{
    // A hidden control here is collapsed to empty bounds while still marked visible. A control
    // switched off with setVisible(false) fails this check, as does a visible one that keeps any
    // size.
    if (c.getBounds().isEmpty() && c.isVisible())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << c.getBounds().toString();
}
} // namespace

// Each case pairs a plugin wrapper and a host with whether the two track styles are offered. Both
// the yes/no query and the theme list must agree with that answer.
TEST(EditorThemes, TrackStylesOnlyForVst3InHostsThatSendTrackColours)
{
    struct Case
    {
        Wrapper wrapper;
        Host::HostType host;
        bool trackStyles;
    };
    // Neighbours of the listed hosts in JUCE's numbering are not listed.
    const Case cases[] = {
        {Wrapper::wrapperType_VST3, Host::JUCEPluginHost, true},
        {Wrapper::wrapperType_VST3, Host::AbletonLive6, true},
        {Wrapper::wrapperType_VST3, Host::AbletonLive11, true},
        {Wrapper::wrapperType_VST3, Host::AbletonLiveGeneric, true},
        {Wrapper::wrapperType_VST3, Host::SteinbergCubase4, true},
        {Wrapper::wrapperType_VST3, Host::SteinbergCubase10_5, true},
        {Wrapper::wrapperType_VST3, Host::SteinbergCubaseGeneric, true},
        {Wrapper::wrapperType_VST3, Host::UnknownHost, false},
        {Wrapper::wrapperType_VST3, Host::AdobeAudition, false},
        {Wrapper::wrapperType_VST3, Host::FruityLoops, false},
        {Wrapper::wrapperType_VST3, Host::MagixSamplitude, false},
        {Wrapper::wrapperType_VST3, Host::SADiE, false},
        {Wrapper::wrapperType_VST3, Host::SteinbergNuendo3, false},
        {Wrapper::wrapperType_VST3, Host::Reaper, false},
        {Wrapper::wrapperType_VST3, Host::BitwigStudio, false},
        {Wrapper::wrapperType_Undefined, Host::JUCEPluginHost, false},
        {Wrapper::wrapperType_VST, Host::SteinbergCubaseGeneric, false},
        {Wrapper::wrapperType_AudioUnit, Host::AbletonLive10, false},
    };

    // Order matters: StringArray equality compares element by element, so the list must match in
    // both content and position.
    const juce::StringArray thirteen{"Valdorian", "Light",    "Dark",      "Blue Light", "Blue Dark",
                                     "Nature",    "Green Light", "Green Dark", "Red Light", "Red Dark",
                                     "Royal",     "Purple Light", "Purple Dark"};
    juce::StringArray fifteen(thirteen);
    // The two track styles are appended after the thirteen common themes, giving fifteen names
    // with the common ones first.
    fifteen.addArray({"Track Light", "Track Dark"});

    for (const Case& c : cases)
    {
        // Wrapper and host are printed as their enum numbers, so a failing case can be traced back
        // to its row.
        SCOPED_TRACE(juce::String(static_cast<int>(c.wrapper)) + " in host " + juce::String(static_cast<int>(c.host)));
        EXPECT_EQ(hostShowsTrackStyles(c.wrapper, c.host), c.trackStyles);
        // The list is either exactly the thirteen or exactly the fifteen; no host gets only one of
        // the track styles.
        EXPECT_EQ(editorThemeNames(c.wrapper, c.host), c.trackStyles ? fifteen : thirteen);
    }
}

// A stored theme the host's list lacks becomes "Valdorian"; the editor shows
// the theme the instance keeps.
TEST_F(EditorTest, StoredThemeOutsideTheListBecomesValdorian)
{
    // Each case pairs a stored theme name with the wrapper and host, and the name the instance
    // must hold after the editor opens.
    struct Case
    {
        const char* stored;
        Wrapper wrapper;
        Host::HostType host;
        const char* shown;
    };
    const Case cases[] = {
        {"Track Dark", Wrapper::wrapperType_VST3, Host::JUCEPluginHost, "Track Dark"},
        {"Track Dark", Wrapper::wrapperType_VST3, Host::UnknownHost, "Valdorian"},
        {"Track Dark", Wrapper::wrapperType_Undefined, Host::JUCEPluginHost, "Valdorian"},
        {"Evil", Wrapper::wrapperType_VST3, Host::JUCEPluginHost, "Valdorian"},
        {"light", Wrapper::wrapperType_VST3, Host::JUCEPluginHost, "Valdorian"},
        {"", Wrapper::wrapperType_Undefined, Host::UnknownHost, "Valdorian"},
        {"Royal", Wrapper::wrapperType_Undefined, Host::UnknownHost, "Royal"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(juce::String(c.stored) + " in host " + juce::String(static_cast<int>(c.host)));
        close();
        // Each case builds a processor for its own wrapper type and stores the theme before
        // opening, so the check made on opening sees that stored value.
        processor = makeProcessor(c.wrapper);
        processor->themeName.set(c.stored);
        GUI& gui = openIn(c.host);

        // The stored name itself is rewritten, not just what is displayed. The match is
        // case-sensitive: "light" is not "Light" and becomes "Valdorian", and so does the empty
        // name. "Royal" is in the common thirteen, so it survives even in an unknown host.
        EXPECT_EQ(processor->themeName.get(), juce::String(c.shown));
        // One selector item per name in the host's list: 13 items, or 15 where track styles are
        // offered.
        EXPECT_EQ(GUIProbe::themeSelector(gui).getNumItems(), editorThemeNames(c.wrapper, c.host).size());
        EXPECT_EQ(GUIProbe::themeSelector(gui).getText(), " "); // the selector shows no text of its own
        // The look-and-feel switches to track style exactly when the kept name starts with
        // "Track".
        EXPECT_EQ(GUIProbe::lookAndFeel(gui).isTrackStyle, juce::String(c.shown).startsWith("Track"));
    }
}

TEST_F(EditorTest, OpensAtTheStoredScaleAndStaysWithinItsLimits)
{
    // A fresh editor opens at half the 1880 by 1060 design size.
    GUI& first = open();
    EXPECT_EQ(first.getWidth(), 940);
    EXPECT_EQ(first.getHeight(), 530);

    // Sizes whose scale, truncated back into pixels, would give one pixel
    // less (and one less again at every reopen).
    const juce::Point<int> sizes[] = {{1880, 1060}, {946, 534}, {966, 554}, {1024, 586}, {940, 530}};
    for (const juce::Point<int> size : sizes)
    {
        SCOPED_TRACE(size.toString());
        // Resizing stores the scale in the processor. Each later open must then rebuild the editor
        // at exactly the same pixel size, twice in a row, so no pixel is lost per reopen. For
        // example, 946 / 1880 is about 0.50319; a product landing just under 946 would truncate to
        // 945.
        open().setSize(size.x, size.y);
        for (int reopen = 0; reopen < 2; ++reopen)
        {
            GUI& gui = open();
            EXPECT_EQ(gui.getWidth(), size.x);
            EXPECT_EQ(gui.getHeight(), size.y);
        }
    }

    // Scales from outside the window's range still open within its limits.
    for (const float stored : {0.1f, 5.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        // Out-of-range scales are written straight into the processor, past the editor. Taken at
        // face value, 0.1 would give 188 pixels wide and 5.0 would give 9400, and NaN gives no
        // size at all. Each must still open within 940..1880 by 530..1060.
        processor->widthScale = stored;
        processor->heightScale = stored;
        GUI& gui = open();
        EXPECT_TRUE(gui.getWidth() >= 940 && gui.getWidth() <= 1880) << gui.getWidth();
        EXPECT_TRUE(gui.getHeight() >= 530 && gui.getHeight() <= 1060) << gui.getHeight();
    }

    // A host resizes through the constrainer: limits and the canvas' ratio,
    // so a square request gives a landscape window.
    GUI& gui = open();
    // A 1000 by 1000 request is bent to the design ratio of about 1.7736. The 0.002 tolerance
    // leaves room for integer rounding of the two sides.
    gui.setBoundsConstrained({0, 0, 1000, 1000});
    EXPECT_GT(gui.getWidth(), gui.getHeight());
    EXPECT_NEAR(gui.getWidth() / static_cast<double>(gui.getHeight()), 1880.0 / 1060.0, 0.002);
    // Too large a request is clamped to the maximum, 1880 by 1060, and the position stays at the
    // origin.
    gui.setBoundsConstrained({0, 0, 3000, 2000});
    EXPECT_EQ(gui.getBounds(), juce::Rectangle<int>(0, 0, 1880, 1060));
    // Too small a request is clamped to the minimum. The stored width and height scales then both
    // become 0.5, as does the editor scale.
    gui.setBoundsConstrained({0, 0, 100, 100});
    EXPECT_EQ(gui.getBounds(), juce::Rectangle<int>(0, 0, 940, 530));
    EXPECT_FLOAT_EQ(processor->widthScale, 940.0f / 1880.0f);
    EXPECT_FLOAT_EQ(processor->heightScale, 530.0f / 1060.0f);
    EXPECT_FLOAT_EQ(processor->editorScale, 0.5f);
}

TEST_F(EditorTest, ControlsSitAtTheirDesignPlacesUnderOneScale)
{
    for (const int width : {1880, 940, 950})
    {
        SCOPED_TRACE(width);
        GUI& gui = open();
        // Height follows the design ratio in integer maths. For 950 wide: 950 * 1060 / 1880 = 535
        // (from 535.6). The scale is then min(950/1880 ≈ 0.5053, 535/1060 ≈ 0.5047), so the height
        // side wins.
        gui.setSize(width, width * 1060 / 1880);
        const float s = GUIProbe::scale(gui);
        EXPECT_FLOAT_EQ(s, std::min(gui.getWidth() / 1880.0f, gui.getHeight() / 1060.0f));

        // The design bounds below stay fixed at every size; only the shared scale in each
        // transform changes.
        EXPECT_TRUE(placedAt(GUIProbe::cutoff(gui).slider, {730, 280, 250, 250}, s));
        EXPECT_TRUE(placedAt(GUIProbe::cutoff(gui).caption, {730, 520, 260, 50}, s));
        EXPECT_TRUE(placedAt(GUIProbe::oscTab(gui, 1), {223, 100, 164, 60}, s));
        EXPECT_TRUE(placedAt(GUIProbe::filterAmpTab(gui), {1140, 100, 340, 60}, s));
        EXPECT_TRUE(placedAt(GUIProbe::envelopePageBox(gui), {1520, 105, 300, 50}, s));
        EXPECT_TRUE(placedAt(GUIProbe::voicesBox(gui), {400, 840, 150, 50}, s));
        EXPECT_TRUE(placedAt(GUIProbe::filterEnvelope(gui).amount.slider, {1415, 319, 166, 166}, s));
        EXPECT_TRUE(placedAt(GUIProbe::ampEnvelope(gui).loop, {1160, 950, 150, 50}, s));
        EXPECT_TRUE(placedAt(GUIProbe::themeSelector(gui), {1793, 10, 49, 49}, s));
        EXPECT_TRUE(placedAt(GUIProbe::titleLink(gui), {610, 100, 490, 60}, s));
        // The strip spans the whole design width at every size.
        EXPECT_TRUE(placedAt(GUIProbe::presetPanel(gui), {0, 0, 1880, 70}, s));
    }
    editor->setSize(940, 530);
    // Measured in the parent, the transform is applied. At scale 0.5 the design rectangle 730,
    // 280, 250, 250 becomes 365, 140, 125, 125.
    EXPECT_EQ(GUIProbe::cutoff(*editor).slider.getBoundsInParent(), juce::Rectangle<int>(365, 140, 125, 125));
}

TEST_F(EditorTest, OscillatorTabsShowOnePanelAndLeaveTheEnvelopePage)
{
    GUI& gui = open();
    // JUCE's triggerClick posts the click as a message, so pending messages must be dispatched
    // before the result can be seen.
    GUIProbe::oscTab(gui, 1).triggerClick();
    dispatchPendingMessages();

    EXPECT_EQ(GUIProbe::showOscPanel(gui), (std::array<bool, 3>{false, true, false}));
    // The tab does not stay toggled after a click; only the panel flags record the choice.
    EXPECT_FALSE(GUIProbe::oscTab(gui, 1).getToggleState());
    EXPECT_TRUE(GUIProbe::showFilterAmpPage(gui));
    // Tabs and panels are indexed from zero, while titles count from one, so tab 1 shows "OSC 2".
    EXPECT_EQ(GUIProbe::oscTitle(gui).getText(), "OSC 2");

    for (int o = 0; o < 3; ++o)
    {
        SCOPED_TRACE(o);
        auto& panel = GUIProbe::oscPanel(gui, o);
        auto& row = GUIProbe::topRow(gui, o);
        // The sync switches and both rows of knobs with their captions are gathered for each
        // oscillator. Only the chosen oscillator's controls get bounds; the other two stay visible
        // but collapsed.
        std::vector<juce::Component*> controls{&panel.lfoSync, &row.glideSync, &row.legato};
        for (auto* knob : {&panel.pitch, &panel.fine, &panel.width, &panel.pulse, &panel.lfoAmount, &panel.lfoShape,
                           &panel.volume, &panel.pan, &row.detune, &row.glide})
        {
            controls.push_back(&knob->slider);
            controls.push_back(&knob->caption);
        }
        for (juce::Component* control : controls)
        {
            if (o == 1)
                EXPECT_FALSE(control->getBounds().isEmpty());
            else
                EXPECT_TRUE(hidden(*control));
        }
    }
    // The default window is 940 wide, so the shared scale is 0.5.
    EXPECT_TRUE(placedAt(GUIProbe::oscPanel(gui, 1).pan.slider, {400, 390, 150, 150}, 0.5f));
    EXPECT_EQ(GUIProbe::oscPanel(gui, 1).pan.slider.getTextValueSuffix(), "CROSS");
    EXPECT_TRUE(placedAt(GUIProbe::topRow(gui, 1).legato, {400, 955, 150, 50}, 0.5f));
}

TEST_F(EditorTest, LfoSyncSwitchSwapsTheSpeedKnobs)
{
    GUI& gui = open();
    auto& panel = GUIProbe::oscPanel(gui, 0);
    // The sync switch is checked on, off, then on again to cover both directions. No messages are
    // dispatched in between, so the swap must follow the host change directly.
    for (const bool synced : {true, false, true})
    {
        SCOPED_TRACE(synced);
        setHostValue(*processor, "AAOscASync", synced ? 1.0f : 0.0f);
        const juce::Slider& shown = synced ? panel.syncedSpeed.slider : panel.freeSpeed.slider;
        const juce::Slider& other = synced ? panel.freeSpeed.slider : panel.syncedSpeed.slider;
        // Both speed knobs share one design place: the active one sits there and the other
        // collapses.
        EXPECT_TRUE(placedAt(shown, {230, 580, 150, 150}, 0.5f));
        EXPECT_TRUE(hidden(other));
    }
}

TEST_F(EditorTest, EnvelopePageBoxAndFilterAmpTabSwitchTheRightColumn)
{
    GUI& gui = open();
    // Drive is switched on, so the later checks show its switch collapses with the page even while
    // active.
    setHostValue(*processor, "Drive", 1.0f);
    juce::ComboBox& pageBox = GUIProbe::envelopePageBox(gui);
    dispatchPendingMessages();
    // Before anything is picked, the box shows its "OSC Envelopes" heading.
    EXPECT_EQ(pageBox.getText(), "OSC Envelopes");

    // ComboBox::setSelectedId notifies asynchronously by default, hence the dispatch that follows.
    pageBox.setSelectedId(3); // "Pitch/Vol OSC 3", as a player picks it
    dispatchPendingMessages();
    EXPECT_EQ(pageBox.getText(), "Pitch/Vol OSC 3");
    EXPECT_FALSE(GUIProbe::showFilterAmpPage(gui));
    EXPECT_TRUE(GUIProbe::showOscEnvelopePage(gui));
    // Only the third oscillator's envelopes show, and the oscillator panel picked before stays as
    // it was.
    EXPECT_EQ(GUIProbe::showOscEnvelopes(gui), (std::array<bool, 3>{false, false, true}));
    EXPECT_EQ(GUIProbe::showOscPanel(gui), (std::array<bool, 3>{true, false, false})); // unchanged

    EXPECT_EQ(GUIProbe::envelopePageTitle(gui).getText(), "Envelopes: OSC 3");
    EXPECT_EQ(GUIProbe::filterTitle(gui).getText(), "Pitch");
    EXPECT_EQ(GUIProbe::ampTitle(gui).getText(), "Vol");
    // The third oscillator's two envelopes have indices 4 and 5: index 5 sits in the upper row,
    // index 4 in the lower.
    EXPECT_TRUE(placedAt(GUIProbe::oscEnvelope(gui, 5).attack.slider, {1160, 420, 150, 150}, 0.5f)); // pitch above
    EXPECT_TRUE(placedAt(GUIProbe::oscEnvelope(gui, 4).attack.slider, {1160, 770, 150, 150}, 0.5f)); // volume below
    EXPECT_TRUE(placedAt(GUIProbe::oscEnvelope(gui, 4).loop, {1160, 950, 150, 49}, 0.5f));
    EXPECT_TRUE(hidden(GUIProbe::oscEnvelope(gui, 0).attack.slider));
    for (auto* envelope : {&GUIProbe::filterEnvelope(gui), &GUIProbe::ampEnvelope(gui)})
        for (juce::Component* c : std::initializer_list<juce::Component*>{
                 &envelope->attack.slider, &envelope->sustain.slider, &envelope->amount.slider, &envelope->loop})
            EXPECT_TRUE(hidden(*c));
    EXPECT_TRUE(hidden(GUIProbe::driveToggle(gui)));
    EXPECT_TRUE(hidden(GUIProbe::driveCaption(gui)));
    // The shared captions: the headings stay, the lower one reads AMOUNT.
    EXPECT_TRUE(placedAt(GUIProbe::filterEnvelope(gui).attack.caption, {1160, 640, 150, 50}, 0.5f));
    // One caption label serves both pages. It reads AMOUNT vertically on the oscillator envelope
    // page and GAIN on the filter/amp page, at a 23-pixel font.
    const juce::Label& lowerCaption = GUIProbe::ampEnvelope(gui).amount.caption;
    EXPECT_EQ(lowerCaption.getText(), "A\nM\nO\nU\nN\nT");
    EXPECT_FLOAT_EQ(lowerCaption.getFont().getHeight(), 23.0f);

    // The filter/amp tab leaves the envelope page and resets the box to its heading text.
    GUIProbe::filterAmpTab(gui).triggerClick();
    dispatchPendingMessages();
    EXPECT_TRUE(GUIProbe::showFilterAmpPage(gui));
    EXPECT_FALSE(GUIProbe::showOscEnvelopePage(gui));
    EXPECT_EQ(GUIProbe::showOscEnvelopes(gui), (std::array<bool, 3>{false, false, false}));
    EXPECT_FALSE(GUIProbe::filterAmpTab(gui).getToggleState());
    EXPECT_EQ(pageBox.getText(), "OSC Envelopes");
    EXPECT_EQ(GUIProbe::envelopePageTitle(gui).getText(), "Envelopes: Filter / AMP");
    EXPECT_EQ(lowerCaption.getText(), "G\nA\nI\nN");
    // With its page back, the Drive switch regains its design place.
    EXPECT_TRUE(placedAt(GUIProbe::driveToggle(gui), {1340, 865, 65, 125}, 0.5f));
    EXPECT_TRUE(hidden(GUIProbe::oscEnvelope(gui, 5).attack.slider));

    // Picking the same page again after the tab is a change.
    pageBox.setSelectedId(3);
    dispatchPendingMessages();
    EXPECT_TRUE(GUIProbe::showOscEnvelopes(gui)[2]);
}

// A window not wider than high puts the right column under the others.
TEST_F(EditorTest, SquareWindowIsLaidOutInPortrait)
{
    GUI& gui = open();
    gui.setSize(1000, 1000);
    // In portrait the design width is 1135, so the scale is 1000 / 1135 ≈ 0.881. The stored height
    // scale still uses 1060: 1000 / 1060 ≈ 0.943.
    const float s = 1000.0f / 1135.0f;
    EXPECT_FLOAT_EQ(GUIProbe::scale(gui), s);
    EXPECT_FLOAT_EQ(processor->widthScale, s);
    EXPECT_FLOAT_EQ(processor->heightScale, 1000.0f / 1060.0f);

    // The filter/amp column moves from x 1140, y 100 to x 215, y 1050, under the other columns.
    EXPECT_TRUE(placedAt(GUIProbe::filterAmpTab(gui), {215, 1050, 340, 60}, s));
    EXPECT_TRUE(placedAt(GUIProbe::driveToggle(gui), {415, 1815, 65, 125}, s));
    EXPECT_TRUE(placedAt(GUIProbe::filterEnvelope(gui).attack.slider, {235, 1370, 150, 150}, s));
    EXPECT_TRUE(placedAt(GUIProbe::cutoff(gui).slider, {730, 280, 250, 250}, s));   // not moved
    EXPECT_TRUE(placedAt(GUIProbe::themeSelector(gui), {1793, 10, 49, 49}, s));     // not moved
    EXPECT_TRUE(placedAt(GUIProbe::presetPanel(gui), {0, 0, 1135, 70}, s));

    // At 1000 by 564 the window is wider than high again. The landscape layout returns at
    // min(1000/1880, 564/1060) = 1000/1880 ≈ 0.532.
    gui.setSize(1000, 564);
    EXPECT_TRUE(placedAt(GUIProbe::filterAmpTab(gui), {1140, 100, 340, 60}, 1000.0f / 1880.0f));
}

// The links: JUCE opens them through a shell on Linux.
TEST_F(EditorTest, LinksLeadToFixedPlaceholdersThatAShellTakesAsTheyAre)
{
    GUI& gui = open();
    for (const auto& [link, text] :
         {std::pair{&GUIProbe::titleLink(gui), "Quelbar"}, std::pair{&GUIProbe::subtitleLink(gui), "valdorian"}})
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(link->getButtonText(), text);
        // Both links draw their text in opaque black.
        EXPECT_EQ(link->findColour(juce::HyperlinkButton::textColourId), juce::Colour(0xff000000));
        // toString(false) leaves out any URL parameters, so the check covers the address itself.
        const juce::String target = link->getURL().toString(false);
        EXPECT_TRUE(target.startsWith("https://www.example.com/")) << target;
        // The target must contain no shell metacharacters, quotes or whitespace, so a shell passes
        // it on unchanged.
        EXPECT_FALSE(target.containsAnyOf("$`\"'\\;&|<>(){}*?![]~# \t\n")) << target;
        // The tooltip shows exactly the target the link opens.
        EXPECT_EQ(link->getTooltip(), target);
    }
}

// The Drive caption lies over its switch (its text over the switch's fill)
// and lets the mouse through to the switch.
TEST_F(EditorTest, TheDriveCaptionLetsTheMouseThroughToItsSwitch)
{
    GUI& gui = openAt("Dark", 1880);
    // JUCE's getComponentAt finds nothing in an invisible component, so the window is shown before
    // any hit test.
    gui.setVisible(true); // as a host shows it
    juce::ToggleButton& drive = GUIProbe::driveToggle(gui);
    juce::Label& caption = GUIProbe::driveCaption(gui);
    // Children later in the list paint on top and are hit-tested first. The caption sits above the
    // switch, so it must let clicks through for the switch to be found.
    EXPECT_GT(gui.getIndexOfChildComponent(&caption), gui.getIndexOfChildComponent(&drive));
    const juce::Rectangle<int> area = gui.getLocalArea(&drive, drive.getLocalBounds());
    // The centre and two points 3 pixels inside opposite corners must all reach the switch.
    for (const juce::Point<int> p :
         {area.getCentre(), area.getTopLeft().translated(3, 3), area.getBottomRight().translated(-3, -3)})
        EXPECT_EQ(gui.getComponentAt(p), &drive) << p.toString();
}
