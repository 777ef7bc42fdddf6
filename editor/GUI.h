// The instrument's editor window: 81 knobs with their captions, 17 combo
// boxes, 9 toggles, titles and marks, two links and the preset strip, laid
// out on a design canvas of 1880 x 1060 units that scales with the window.
//
// The left column shows one oscillator's panel (tabs "OSC 1" to "OSC 3"),
// the middle column the filter, the right column the filter and amp
// envelopes or one oscillator's pitch and volume envelopes. A window that is
// not wider than high puts the right column below the other two.
//
// 101 controls are attached to the host parameters, in the parameters'
// order: the k-th attached control is bound to parameter k. The editor's
// listener callbacks only write texts (value texts of knobs, faces of combo
// boxes) and page flags; parameter values travel through the attachments.
//
// The theme, the window's scale and the track colour live in the processor,
// so that every editor of an instance opens as the last one closed.
#pragma once

#include "editor/Caption.h"
#include "editor/OtherLookAndFeel.h"
#include "presets/PresetPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

class TovkAudioProcessor;

class GUI : public juce::AudioProcessorEditor,
            public juce::Button::Listener,
            public juce::ComboBox::Listener,
            public juce::Slider::Listener
{
public:
    // The editor of an instance, for the host this process runs in.
    explicit GUI(TovkAudioProcessor& processor);
    // The same, as if it ran in the given host (the theme list depends on it).
    GUI(TovkAudioProcessor& processor, juce::PluginHostType::HostType hostType);
    ~GUI() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Disables the LFO sync toggle of the first oscillator.
    virtual void disableOscOneSyncToggle();

    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void sliderValueChanged(juce::Slider* slider) override;

    // Makes a theme the instance's theme and recolours the editor and its
    // preset strip with it (the track styles with the host's track colour).
    void applyTheme(juce::String themeName);

    // The design canvas.
    static constexpr float designWidth = 1880.0f;
    static constexpr float designHeight = 1060.0f;
    static constexpr float portraitDesignWidth = 1135.0f;

private:
    friend struct GUIProbe; // the editor tests' view of the controls

    // A knob and its caption.
    struct Knob
    {
        juce::Slider slider;
        Caption caption;
    };

    // One oscillator's detune and glide row.
    struct TopRow
    {
        Knob detune, glide;
        juce::ComboBox glideSync, legato;
    };

    // One oscillator's panel.
    struct OscPanel
    {
        Knob pitch, fine, width, pulse, lfoAmount, freeSpeed, syncedSpeed;
        juce::ToggleButton lfoSync;
        Knob lfoShape, volume, pan;
    };

    // One envelope: its times and sustain, its loop choice and its amount
    // (the gain, for the amplifier).
    struct Envelope
    {
        Knob attack, decay, sustain, release;
        juce::ComboBox loop;
        Knob amount;
    };

    // An attachment of any kind, owned through one base.
    struct Attachment
    {
        virtual ~Attachment() = default;
    };
    template <typename Type>
    struct AttachmentOf;

    // Construction.
    void createControls();
    void setupSlider(Knob& knob, const juce::String& captionText, const char* parameterId);
    void setupComboBox(juce::ComboBox& box, const juce::StringArray& items, const char* parameterId);
    void setupButton(juce::ToggleButton& toggle, const char* parameterId, const juce::String& text);
    void setupLabel(juce::Label& label, const juce::String& text);
    template <typename Type, typename Control>
    void attach(Control& control, const char* parameterId);

    // Layout, in design units (GUI.cpp).
    void placeKnob(Knob& knob, bool withCaption, float x, float y, float size);
    void placeScaled(juce::Component& component, float x, float y, float w, float h);
    void placeComboBox(juce::ComboBox& box, float x, float y, float w, float h);
    void placeBoldCaption(juce::Label& label, float x, float y, float w, float h);
    void placeWithLookAndFeel(juce::Component& component, float x, float y, float w, float h);
    void setCaptionFont(juce::Label& label, float height, bool bold);
    void setFaceUnlessPicked(juce::ComboBox& box, const juce::String& face);
    void layOutTabs();
    void layOutOscPanel(OscPanel& panel, bool shown);
    void layOutFilter();
    void layOutEnvelope(Envelope& envelope, bool shown, bool upper);
    void layOutEnvelopeCaptions();
    void layOutTopRow(TopRow& row, bool shown);
    void layOutTitles();
    void setTextBackdrops();
    float rightX(float x) const;
    float rightY(float y) const;

    // Painting.
    void drawPanel(juce::Graphics& g, float x, float y, float w, float h);
    void drawTab(juce::Graphics& g, float x, float y, float w, float h, bool isOn);

    // Callbacks.
    void showOscPanelOf(int oscillator);
    void showFilterAmpEnvelopes();
    Envelope* envelopeOfLoopBox(const juce::ComboBox* box);
    Envelope* envelopeOfTimeKnob(const juce::Slider* slider);

    OtherLookAndFeel lookAndFeel;
    PresetPanel presetPanel;
    TovkAudioProcessor& processor;

    // The controls, in the order they are made.
    std::array<TopRow, 3> topRows;
    Caption envelopePageTitle;
    std::array<juce::ToggleButton, 3> oscTabs;
    juce::ToggleButton filterAmpTab;
    juce::ComboBox envelopePageBox;
    std::array<OscPanel, 3> oscPanels;
    std::array<Caption, 3> oscPanelTitles;
    Knob cutoff, resonance, character, keyTracking, highPass;
    juce::ToggleButton comboToggle;
    Caption filterTitle, lowPassMark, highPassMark;
    Envelope filterEnvelope;
    Envelope ampEnvelope; // its amount is the gain
    juce::ToggleButton driveToggle;
    Caption driveCaption, ampTitle;
    // OSC 1 volume, OSC 1 pitch, OSC 2 volume, OSC 2 pitch, OSC 3 volume, OSC 3 pitch.
    std::array<Envelope, 6> oscEnvelopes;
    std::array<Caption, 6> envelopeTitles;
    juce::ComboBox voicesBox;
    juce::ComboBox themeSelector;
    std::unique_ptr<juce::HyperlinkButton> titleLink, subtitleLink;
    // Declared after every control: they go first, the last made first.
    std::vector<std::unique_ptr<Attachment>> attachments;

    const juce::StringArray themeNames;
    const juce::StringArray envelopePageNames{"Pitch/Vol OSC 1", "Pitch/Vol OSC 2", "Pitch/Vol OSC 3"};
    const juce::StringArray loopNames{"Free",     "Sync",     "Loop 1",   "Loop 5/6", "Loop 3/4",
                                      "Loop 2/3", "Loop 1/2", "Loop 1/3", "Loop 1/4", "Loop 1/6",
                                      "Loop 1/8", "Loop 1/12", "Loop 1/16"};
    const juce::StringArray glideSyncNames{"Free", "2",   "1",   "5/6", "3/4", "2/3", "1/2",
                                           "1/3",  "1/4", "1/6", "1/8", "1/12", "1/16"};
    const juce::StringArray legatoNames{"Free", "Legato"};
    const juce::StringArray voiceNames{"mono",      "2 voices",  "3 voices",  "4 voices",  "5 voices",  "6 voices",
                                       "7 voices",  "8 voices",  "9 voices",  "10 voices", "11 voices", "12 voices",
                                       "13 voices", "14 voices", "15 voices", "16 voices"};
    const juce::StringArray lfoSyncNames{"Key", "2",   "1",   "5/6", "3/4", "2/3", "1/2",
                                         "1/3", "1/4", "1/6", "1/8", "1/12", "1/16"};

    bool comboModeShown = false;
    float widthScale = 0.5f;
    float heightScale = 0.5f;
    float portraitShiftX = 0.0f;
    float portraitShiftY = 0.0f;
    float scale = 0.5f;
    const float aspectRatio = static_cast<float>(1880.0 / 1060.0);
    int attachmentCounter = 0;
    bool isConstructed = false;
    std::array<bool, 3> showOscPanel{true, false, false};
    bool showOscEnvelopePage = false;
    std::array<bool, 3> showOscEnvelopes{false, false, false};
    bool showFilterAmpPage = true;
    const juce::PluginHostType::HostType hostType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GUI)
};
