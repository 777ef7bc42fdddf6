// The editor tests' fixture: a processor and its editor, opened and closed as
// a host does, headless; and the tests' view of the editor's controls.
#pragma once

#include "../MessagePump.h"
#include "../processor/ProcessorProbe.h" // setHostValue, hostValue
#include "editor/GUI.h"
#include "processor/TovkAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

// The editor's controls and page state, by their roles.
struct GUIProbe
{
    static auto& oscPanel(GUI& g, int oscillator) { return g.oscPanels[static_cast<size_t>(oscillator)]; }
    static auto& topRow(GUI& g, int oscillator) { return g.topRows[static_cast<size_t>(oscillator)]; }
    static juce::ToggleButton& oscTab(GUI& g, int oscillator) { return g.oscTabs[static_cast<size_t>(oscillator)]; }
    static juce::ToggleButton& filterAmpTab(GUI& g) { return g.filterAmpTab; }
    static juce::ComboBox& envelopePageBox(GUI& g) { return g.envelopePageBox; }
    static juce::ComboBox& themeSelector(GUI& g) { return g.themeSelector; }
    static juce::ComboBox& voicesBox(GUI& g) { return g.voicesBox; }
    static auto& cutoff(GUI& g) { return g.cutoff; }
    static juce::Slider& highPass(GUI& g) { return g.highPass.slider; }
    static juce::ToggleButton& comboToggle(GUI& g) { return g.comboToggle; }
    static juce::ToggleButton& driveToggle(GUI& g) { return g.driveToggle; }
    static juce::Label& driveCaption(GUI& g) { return g.driveCaption; }
    static auto& filterEnvelope(GUI& g) { return g.filterEnvelope; }
    static auto& ampEnvelope(GUI& g) { return g.ampEnvelope; }
    // OSC 1 volume, OSC 1 pitch, OSC 2 volume, ...
    static auto& oscEnvelope(GUI& g, int index) { return g.oscEnvelopes[static_cast<size_t>(index)]; }
    static juce::Label& oscTitle(GUI& g) { return g.oscPanelTitles[0]; }
    static juce::Label& envelopePageTitle(GUI& g) { return g.envelopePageTitle; }
    static juce::Label& filterTitle(GUI& g) { return g.filterTitle; }
    static juce::Label& ampTitle(GUI& g) { return g.ampTitle; }
    static juce::Component& presetPanel(GUI& g) { return g.presetPanel; }
    static juce::HyperlinkButton& titleLink(GUI& g) { return *g.titleLink; }
    static juce::HyperlinkButton& subtitleLink(GUI& g) { return *g.subtitleLink; }
    static const OtherLookAndFeel& lookAndFeel(const GUI& g) { return g.lookAndFeel; }

    static float scale(const GUI& g) { return g.scale; }
    static bool comboModeShown(const GUI& g) { return g.comboModeShown; }
    static const std::array<bool, 3>& showOscPanel(const GUI& g) { return g.showOscPanel; }
    static const std::array<bool, 3>& showOscEnvelopes(const GUI& g) { return g.showOscEnvelopes; }
    static bool showFilterAmpPage(const GUI& g) { return g.showFilterAmpPage; }
    static bool showOscEnvelopePage(const GUI& g) { return g.showOscEnvelopePage; }
};

// A processor made as a plug-in wrapper of that type makes it.
inline std::unique_ptr<TovkAudioProcessor> makeProcessor(
    juce::AudioProcessor::WrapperType wrapperType = juce::AudioProcessor::wrapperType_Undefined)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(wrapperType);
    auto processor = std::make_unique<TovkAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

class EditorTest : public testing::Test
{
protected:
    ~EditorTest() override { close(); }

    // The editor as the host opens it (the host this process is: none of the
    // hosts that show track styles).
    // The host's message loop runs on after it opened the window.
    GUI& open()
    {
        close();
        editor.reset(static_cast<GUI*>(processor->createEditorIfNeeded()));
        dispatchPendingMessages();
        return *editor;
    }

    // The editor as the host opens it, in a theme, at a width and the
    // design's ratio.
    GUI& openAt(const char* theme, int width)
    {
        processor->themeName.set(theme);
        GUI& gui = open();
        gui.setSize(width, width * 1060 / 1880);
        return gui;
    }

    // The editor as if it ran in that host.
    GUI& openIn(juce::PluginHostType::HostType hostType)
    {
        close();
        editor = std::make_unique<GUI>(*processor, hostType);
        dispatchPendingMessages();
        return *editor;
    }

    // A new processor's editor at its largest size, in a theme, as a host
    // that shows the track styles opens it on a track of that colour.
    GUI& openOnTrack(const char* theme, juce::Colour trackColour)
    {
        close(); // before its processor goes
        processor = makeProcessor(juce::AudioProcessor::wrapperType_VST3);
        processor->updateTrackProperties({"Track", trackColour});
        processor->themeName.set(theme);
        GUI& gui = openIn(juce::PluginHostType::JUCEPluginHost);
        gui.setSize(1880, 1060);
        return gui;
    }

    void close()
    {
        if (editor != nullptr)
        {
            processor->editorBeingDeleted(editor.get());
            editor.reset();
        }
        dispatchPendingMessages();
    }

    juce::Image snapshot() { return editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f); }

    std::unique_ptr<TovkAudioProcessor> processor = makeProcessor();
    std::unique_ptr<GUI> editor;
};
