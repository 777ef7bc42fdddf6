#include "editor/GUI.h"

#include "editor/EditorThemes.h"
#include "editor/FormatFixed.h"
#include "editor/ReadableColour.h"
#include "editor/SerifFont.h"
#include "processor/TovkAudioProcessor.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>

namespace
{
using Slider = juce::AudioProcessorValueTreeState::SliderAttachment;
using ComboBox = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
using Button = juce::AudioProcessorValueTreeState::ButtonAttachment;

// The window's size limits; its ratio is that of the design canvas.
constexpr int minimumWidth = 940;
constexpr int minimumHeight = 530;
constexpr int maximumWidth = 1880;
constexpr int maximumHeight = 1060;

// Where the two links lead. They are opened through a shell on Linux: the
// addresses are fixed and hold no character that a shell would interpret.
constexpr const char* titleLinkTarget = "https://www.example.com/quelbar";
constexpr const char* subtitleLinkTarget = "https://www.example.com/valdorian";

// The parameters of one oscillator's controls.
struct OscillatorIds
{
    const char *detune, *glide, *glideSync, *legato;
    const char *pitch, *fine, *width, *pulse, *lfoAmount, *freeSpeed, *syncedSpeed, *lfoSync, *lfoShape, *volume,
        *pan;
};

// clang-format off
constexpr OscillatorIds oscillatorIds[3] = {
    {"AADetune", "AAGlide", "AAGlideSync", "AALegato",
     "AAOscApitch", "AAOscAfine", "AAOscAwidth", "AAOscApulse", "AAOscAamount", "AAOscAspeed", "AAOscAspeedSync",
     "AAOscASync", "AAOscAlfoShape", "AAOscAvol", "OscApan"},
    {"DetuneB", "GlideB", "GlideSyncB", "LegatoB",
     "OscBpitch", "OscBfine", "OscBwidth", "OscBpulse", "OscBamount", "OscBspeed", "OscBspeedSync",
     "OscBSync", "OscBlfoShape", "OscBvol", "OscBpan"},
    {"DetuneC", "GlideC", "GlideSyncC", "LegatoC",
     "OscCpitch", "OscCfine", "OscCwidth", "OscCpulse", "OscCamount", "OscCspeed", "OscCspeedSync",
     "OscCSync", "OscClfoShape", "OscCvol", "OscCpan"},
};
// clang-format on

// The parameters of one envelope's controls.
struct EnvelopeIds
{
    const char *attack, *decay, *sustain, *release, *loop, *amount;
};

// clang-format off
constexpr EnvelopeIds filterEnvelopeIds{"AAFilterAttack", "AAFilterDecay", "AAFilterSustain", "AAFilterRelease",
                                        "AAFilterLoop", "AAFilterAmount"};
constexpr EnvelopeIds ampEnvelopeIds{"AAAmpAttack", "AAAmpDecay", "AAAmpSustain", "AAAmpRelease",
                                     "AAAmpLoop", "AAGain"};
// OSC 1 volume, OSC 1 pitch, OSC 2 volume, ...
constexpr EnvelopeIds oscEnvelopeIds[6] = {
    {"OscAvolAttack", "OscAvolDecay", "OscAvolSustain", "OscAvolRelease", "OscAvolLoop", "OscAvolAmount"},
    {"OscApitchAttack", "OscApitchDecay", "OscApitchSustain", "OscApitchRelease", "OscApitchLoop", "OscApitchAmount"},
    {"OscBvolAttack", "OscBvolDecay", "OscBvolSustain", "OscBvolRelease", "OscBvolLoop", "OscBvolAmount"},
    {"OscBpitchAttack", "OscBpitchDecay", "OscBpitchSustain", "OscBpitchRelease", "OscBpitchLoop", "OscBpitchAmount"},
    {"OscCvolAttack", "OscCvolDecay", "OscCvolSustain", "OscCvolRelease", "OscCvolLoop", "OscCvolAmount"},
    {"OscCpitchAttack", "OscCpitchDecay", "OscCpitchSustain", "OscCpitchRelease", "OscCpitchLoop", "OscCpitchAmount"},
};
// clang-format on

// The size a stored scale gives on the design canvas: rounded (a truncated
// product would reopen a window a pixel smaller, and smaller on every reopen)
// and within the window's limits.
int openingSize(float storedScale, float design, int minimum, int maximum)
{
    const double size = static_cast<double>(storedScale) * design;
    if (!(size >= minimum)) // also a scale that is not a number
        return minimum;
    if (size >= maximum)
        return maximum;
    return static_cast<int>(std::lround(size));
}

juce::String oscillatorName(int oscillator)
{
    return "OSC " + juce::String(oscillator + 1);
}
} // namespace

template <typename Type>
struct GUI::AttachmentOf : GUI::Attachment
{
    template <typename Control>
    AttachmentOf(juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, Control& control)
        : attachment(state, parameterId, control)
    {
    }

    Type attachment;
};

//==============================================================================
GUI::GUI(TovkAudioProcessor& p) : GUI(p, juce::PluginHostType().type) {}

GUI::GUI(TovkAudioProcessor& p, juce::PluginHostType::HostType host)
    : juce::AudioProcessorEditor(p),
      presetPanel(p),
      processor(p),
      themeNames(editorThemeNames(p.wrapperType, host)),
      hostType(host)
{
    // A stored theme this host's list lacks becomes the list's first.
    if (!themeNames.contains(processor.themeName.get()))
        processor.themeName.set(themeNames[0]);
    applyTheme(processor.themeName.get());

    createControls();

    addAndMakeVisible(presetPanel);

    // The theme selector shows no text of its own; it lies over the strip's corner.
    setupComboBox(themeSelector, themeNames, nullptr);
    themeSelector.setJustificationType(juce::Justification::left);
    themeSelector.setText(processor.themeName.get(), juce::dontSendNotification);
    themeSelector.setColour(juce::ComboBox::textColourId, juce::Colour(0x00000000));

    titleLink = std::make_unique<juce::HyperlinkButton>("Quelbar", juce::URL(titleLinkTarget));
    subtitleLink = std::make_unique<juce::HyperlinkButton>("valdorian", juce::URL(subtitleLinkTarget));
    for (auto [link, target] : {std::pair{titleLink.get(), titleLinkTarget}, {subtitleLink.get(), subtitleLinkTarget}})
    {
        addAndMakeVisible(*link);
        link->setFont(serifFont(15.0f), true, juce::Justification::horizontallyCentred);
        link->setColour(juce::HyperlinkButton::textColourId, juce::Colour(0xff000000));
        link->setTooltip(target);
    }

    // The window: resizable within its limits at the canvas' ratio, opening
    // at the size the instance's last editor had.
    setResizable(true, true);
    widthScale = processor.widthScale.load();
    heightScale = processor.heightScale.load();
    scale = processor.editorScale.load();
    setResizeLimits(minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    getConstrainer()->setFixedAspectRatio(aspectRatio);
    setSize(openingSize(widthScale, designWidth, minimumWidth, maximumWidth),
            openingSize(heightScale, designHeight, minimumHeight, maximumHeight));

    isConstructed = true;
    resized();
    themeSelector.setText(" ", juce::dontSendNotification); // the stored theme selected above
    repaint();
}

GUI::~GUI()
{
    // The attachments go before the controls they are attached to, the last
    // made first.
    while (!attachments.empty())
        attachments.pop_back();
}

// The controls, in the parameters' order: each attached control names the
// parameter it is made for, which is also the one at its position.
void GUI::createControls()
{
    for (int o = 0; o < 3; ++o)
    {
        const OscillatorIds& ids = oscillatorIds[o];
        TopRow& row = topRows[static_cast<size_t>(o)];
        setupSlider(row.detune, "Detune", ids.detune);
        setupSlider(row.glide, "", ids.glide);
        setupComboBox(row.glideSync, glideSyncNames, ids.glideSync);
        setupComboBox(row.legato, legatoNames, ids.legato);
    }

    setupLabel(envelopePageTitle, " Filter / AMP ");
    for (int o = 0; o < 3; ++o)
        setupButton(oscTabs[static_cast<size_t>(o)], nullptr, oscillatorName(o));
    setupButton(filterAmpTab, nullptr, "Filter / AMP");

    // Nothing selected: the box reads "OSC Envelopes" now and, through the
    // change posted here, once more after construction.
    setupComboBox(envelopePageBox, envelopePageNames, nullptr);
    envelopePageBox.setSelectedId(-1, juce::sendNotificationAsync);
    envelopePageBox.setTextWhenNothingSelected("OSC Envelopes");
    envelopePageBox.setText("OSC Envelopes", juce::dontSendNotification);

    for (int o = 0; o < 3; ++o)
    {
        const OscillatorIds& ids = oscillatorIds[o];
        OscPanel& panel = oscPanels[static_cast<size_t>(o)];
        juce::Label& title = oscPanelTitles[static_cast<size_t>(o)];
        setupSlider(panel.pitch, "Pitch", ids.pitch);
        setupSlider(panel.fine, "Fine", ids.fine);
        setupSlider(panel.width, "Width", ids.width);
        setupSlider(panel.pulse, "Pulse", ids.pulse);
        setupSlider(panel.lfoAmount, "LFO Amount", ids.lfoAmount);
        setupSlider(panel.freeSpeed, " ", ids.freeSpeed);
        setupSlider(panel.syncedSpeed, " ", ids.syncedSpeed);
        setupButton(panel.lfoSync, ids.lfoSync, "LFO Speed");
        setupSlider(panel.lfoShape, "LFO Shape", ids.lfoShape);
        setupSlider(panel.volume, "Volume", ids.volume);
        if (o == 0)
            setupLabel(title, oscillatorName(o));
        setupSlider(panel.pan, "Pan", ids.pan);
        if (o != 0)
            setupLabel(title, oscillatorName(o));
    }

    setupSlider(cutoff, "Cutoff", "AACutoff");
    setupSlider(resonance, "Res", "AARes");
    setupSlider(character, "Character", "AASlope");
    setupSlider(keyTracking, "Key", "AAKey");
    setupSlider(highPass, "HP", "AAHighpass");
    setupButton(comboToggle, "AACombo", "C\nO\nM\nB\nO");
    setupLabel(filterTitle, "Filter");

    const auto setupEnvelope = [this](Envelope& envelope, const EnvelopeIds& ids, const char* const captions[5],
                                      const juce::String& amountCaption) {
        setupSlider(envelope.attack, captions[0], ids.attack);
        setupSlider(envelope.decay, captions[1], ids.decay);
        setupSlider(envelope.sustain, captions[2], ids.sustain);
        setupSlider(envelope.release, captions[3], ids.release);
        setupComboBox(envelope.loop, loopNames, ids.loop);
        setupSlider(envelope.amount, amountCaption, ids.amount);
    };
    const char* const envelopeCaptions[5] = {"Attack", "Decay", "Sustain", "Release"};
    const char* const noCaptions[5] = {"", "", "", ""};

    setupEnvelope(filterEnvelope, filterEnvelopeIds, envelopeCaptions, "A\nM\nO\nU\nN\nT");
    setupLabel(lowPassMark, "L\nP");
    setupLabel(highPassMark, "H\nP");

    setupEnvelope(ampEnvelope, ampEnvelopeIds, noCaptions, "G\nA\nI\nN");
    setupLabel(ampTitle, "AMP");
    setupButton(driveToggle, "Drive", "");
    // The caption lies over its switch, the switch's fill under its text;
    // clicks go through it to the switch.
    setupLabel(driveCaption, "D\nr\ni\nv\ne\n");
    driveCaption.setInterceptsMouseClicks(false, false);

    for (size_t e = 0; e < oscEnvelopes.size(); ++e)
    {
        setupEnvelope(oscEnvelopes[e], oscEnvelopeIds[e], envelopeCaptions, "G\nA\nI\nN");
        setupLabel(envelopeTitles[e], e % 2 == 0 ? "Vol" : "Pitch");
    }

    setupComboBox(voicesBox, voiceNames, "AAPolo");
}

template <typename Type, typename Control>
void GUI::attach(Control& control, const char* parameterId)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    const juce::String id = processor.getParameterID(attachmentCounter);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    // Controls are bound by position: one control made out of turn would
    // shift every later binding. A debug build stops here at once.
    assert(id == parameterId);
    juce::ignoreUnused(parameterId);

    attachments.push_back(std::make_unique<AttachmentOf<Type>>(processor.valueTreeState, id, control));
    ++attachmentCounter;
}

// The editor listens before the attachment exists, so the attachment's first
// value already reaches the editor's callbacks, and a user's pick reaches the
// attachment (the last listener added hears first) before the editor
// rewrites the box's face.
void GUI::setupSlider(Knob& knob, const juce::String& captionText, const char* parameterId)
{
    addAndMakeVisible(knob.slider);
    knob.slider.setLookAndFeel(&lookAndFeel);
    knob.slider.addListener(this);
    knob.slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 20, 20);
    knob.slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    attach<Slider>(knob.slider, parameterId);

    addAndMakeVisible(knob.caption);
    knob.caption.setText(captionText, juce::dontSendNotification);
    knob.caption.setJustificationType(juce::Justification::centred);
    knob.caption.setLookAndFeel(&lookAndFeel);
}

void GUI::setupComboBox(juce::ComboBox& box, const juce::StringArray& items, const char* parameterId)
{
    box.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(box);
    box.addListener(this);
    for (int i = 0; i < items.size(); ++i)
        box.addItem(items[i], i + 1);

    if (parameterId == nullptr)
        box.setText(items[0], juce::dontSendNotification);
    else
        attach<ComboBox>(box, parameterId);
}

void GUI::setupButton(juce::ToggleButton& toggle, const char* parameterId, const juce::String& text)
{
    addAndMakeVisible(toggle);
    toggle.setButtonText(text);
    toggle.addListener(this);
    if (parameterId != nullptr)
        attach<Button>(toggle, parameterId);
}

void GUI::setupLabel(juce::Label& label, const juce::String& text)
{
    addAndMakeVisible(label);
    label.setText(text, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
}

void GUI::applyTheme(juce::String themeName)
{
    processor.themeName.set(themeName);
    // Before the theme: a track style takes its knob fill from this colour.
    lookAndFeel.trackColour = processor.trackColour.get();
    presetPanel.applyTheme(themeName);
    lookAndFeel.applyTheme(themeName);
    repaint();
    resized(); // the controls take the new theme's colours
}

void GUI::disableOscOneSyncToggle()
{
    oscPanels[0].lfoSync.setEnabled(false);
}

//==============================================================================
// Layout. Everything is placed in design units, truncated to whole units,
// and shown through one scale transform per control.

float GUI::rightX(float x) const
{
    return x - portraitShiftX;
}

float GUI::rightY(float y) const
{
    return y + portraitShiftY;
}

void GUI::placeScaled(juce::Component& component, float x, float y, float w, float h)
{
    component.setBounds(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
    component.setTransform(juce::AffineTransform::scale(scale));
}

void GUI::placeKnob(Knob& knob, bool withCaption, float x, float y, float size)
{
    placeScaled(knob.slider, x, y, size, size);
    if (withCaption)
    {
        knob.caption.setFont(serifFont(30.0f));
        placeScaled(knob.caption, x, y + size, size, size / 6.0f);
    }
}

void GUI::placeComboBox(juce::ComboBox& box, float x, float y, float w, float h)
{
    box.setBounds(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
    addAndMakeVisible(box);
    box.setTransform(juce::AffineTransform::scale(scale));
    if (&box.getLookAndFeel() != &lookAndFeel)
        box.setLookAndFeel(&lookAndFeel);
    box.setColour(juce::ComboBox::textColourId, lookAndFeel.labelTextColour);
}

void GUI::placeBoldCaption(juce::Label& label, float x, float y, float w, float h)
{
    label.setBounds(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
    label.setFont(serifFont(55.0f, true));
    label.setTransform(juce::AffineTransform::scale(scale));
}

void GUI::placeWithLookAndFeel(juce::Component& component, float x, float y, float w, float h)
{
    component.setBounds(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
    if (&component.getLookAndFeel() != &lookAndFeel)
        component.setLookAndFeel(&lookAndFeel);
    component.setTransform(juce::AffineTransform::scale(scale));
}

void GUI::setCaptionFont(juce::Label& label, float height, bool bold)
{
    label.setFont(serifFont(height, bold));
    label.setTransform(juce::AffineTransform::scale(scale));
}

void GUI::resized()
{
    if (!isConstructed)
        return;

    // A window that is not wider than high shows the right column below the
    // others, on a canvas 1135 units wide.
    const int w = getWidth();
    const int h = getHeight();
    const bool landscape = w > h;
    portraitShiftX = landscape ? 0.0f : 925.0f;
    portraitShiftY = landscape ? 0.0f : 950.0f;
    heightScale = static_cast<float>(h) / designHeight;
    widthScale = static_cast<float>(w) / (landscape ? designWidth : portraitDesignWidth);
    scale = std::min(widthScale, heightScale);
    processor.widthScale = widthScale;
    processor.heightScale = heightScale;
    processor.editorScale = scale;
    lookAndFeel.toggleFontHeight = 30.0f;

    layOutTabs();
    for (size_t o = 0; o < oscPanels.size(); ++o)
        layOutOscPanel(oscPanels[o], showOscPanel[o]);
    layOutFilter();

    // The right column: the filter and amp envelopes, or one oscillator's
    // pitch (above) and volume (below) envelopes.
    if (showFilterAmpPage)
        envelopePageTitle.setText("Envelopes: Filter / AMP", juce::dontSendNotification);
    layOutEnvelope(filterEnvelope, showFilterAmpPage, true);
    layOutEnvelope(ampEnvelope, showFilterAmpPage, false);
    for (size_t o = 0; o < showOscEnvelopes.size(); ++o)
    {
        if (showOscEnvelopes[o])
            envelopePageTitle.setText("Envelopes: " + oscillatorName(static_cast<int>(o)), juce::dontSendNotification);
        layOutEnvelope(oscEnvelopes[2 * o + 1], showOscEnvelopes[o], true);
        layOutEnvelope(oscEnvelopes[2 * o], showOscEnvelopes[o], false);
    }
    layOutEnvelopeCaptions();

    for (size_t o = 0; o < topRows.size(); ++o)
        layOutTopRow(topRows[o], showOscPanel[o]);

    placeScaled(*titleLink, 610.0f, 100.0f, 490.0f, 60.0f);
    placeScaled(*subtitleLink, 610.0f, 160.0f, 490.0f, 60.0f);

    // The first glide box is titled "Glide" (no item has that text, so the
    // parameter is untouched).
    setFaceUnlessPicked(topRows[0].glideSync, "Glide");
    placeComboBox(voicesBox, 400.0f, 840.0f, 150.0f, 50.0f);

    // The envelope amounts and the gain draw from the middle of their range,
    // with a black track and no base, their bodies in the panel colour.
    for (Envelope* envelope : {&filterEnvelope, &ampEnvelope, &oscEnvelopes[0], &oscEnvelopes[1], &oscEnvelopes[2],
                               &oscEnvelopes[3], &oscEnvelopes[4], &oscEnvelopes[5]})
    {
        juce::Slider& amount = envelope->amount.slider;
        amount.setColour(juce::PopupMenu::textColourId, lookAndFeel.menuBackgroundColour);
        amount.setTextValueSuffix(envelope == &ampEnvelope ? "INVERT, ROUND" : "INVERT, Dual, ROUND");
    }

    layOutTitles();

    // The strip spans the design width whatever the window's size.
    presetPanel.setBounds(0, 0, static_cast<int>(landscape ? designWidth : portraitDesignWidth), 70);
    presetPanel.setTransform(juce::AffineTransform::scale(scale));

    placeComboBox(themeSelector, 1793.0f, 10.5f, 49.0f, 49.0f);
    setFaceUnlessPicked(themeSelector, " ");
    themeSelector.setTextWhenNothingSelected("_");

    setTextBackdrops();
}

// What each text lies on, where the editor paints it, so that the text is
// drawn readable on it (the combo boxes with a fill of their own need none):
// the captions on the panels, the titles and the vertical captions on their
// black boxes, the Drive caption on its box under the Drive light and its
// switch's fill, the tabs' texts on the tabs' shapes, the switches on the
// panels. The switches' outlines are drawn readable on the same ground, the
// Drive switch's on its box under the light. The links are drawn by the
// framework: their colour is made readable here.
void GUI::setTextBackdrops()
{
    if (!isConstructed)
        return; // the first layout sets them

    const juce::Colour panel = lookAndFeel.menuBackgroundColour;
    const juce::Colour black(0xff000000);
    const auto tab = [this, panel](bool isOn) { return isOn ? panel : lookAndFeel.knobFillColour; };

    for (juce::Component* child : getChildren())
        if (auto* caption = dynamic_cast<Caption*>(child))
            caption->setColour(backdropColourId, panel);
    for (Caption* onBlack : {&lowPassMark, &highPassMark, &envelopePageTitle, &filterTitle, &ampTitle,
                             &oscPanelTitles[0], &filterEnvelope.amount.caption, &ampEnvelope.amount.caption})
        onBlack->setColour(backdropColourId, black);

    const juce::Colour driveLight =
        driveToggle.getToggleState() && showFilterAmpPage ? panel.withAlpha(0.5f) : juce::Colour(0x00000000);
    driveToggle.setColour(backdropColourId, black.overlaidWith(driveLight));
    driveCaption.setColour(backdropColourId,
                           black.overlaidWith(driveLight).overlaidWith(lookAndFeel.toggleFillColour(driveToggle)));

    for (size_t o = 0; o < oscTabs.size(); ++o)
    {
        oscTabs[o].setColour(backdropColourId, tab(showOscPanel[o]));
        oscPanels[o].lfoSync.setColour(backdropColourId, panel);
    }
    filterAmpTab.setColour(backdropColourId, tab(showFilterAmpPage));
    envelopePageBox.setColour(backdropColourId, tab(showOscEnvelopePage));
    comboToggle.setColour(backdropColourId, panel);

    for (juce::HyperlinkButton* link : {titleLink.get(), subtitleLink.get()})
        link->setColour(juce::HyperlinkButton::textColourId, readableOn(black, panel));
}

// A box whose face is a text of its own shows it with nothing selected. An
// item is selected only while a player's pick is on its way to the box's
// listeners: a face written then would take the pick away (the glide box's
// attachment would read no item and store "Free"; the theme selector would
// apply its face as a theme), so the box keeps it and its listeners write
// the face.
void GUI::setFaceUnlessPicked(juce::ComboBox& box, const juce::String& face)
{
    if (box.getSelectedId() == 0)
        box.setText(face, juce::dontSendNotification);
}

void GUI::layOutTabs()
{
    const float tabX[3] = {40.0f, 223.0f, 407.0f};
    const float tabW[3] = {163.0f, 164.0f, 163.0f};
    for (size_t o = 0; o < oscTabs.size(); ++o)
        placeWithLookAndFeel(oscTabs[o], tabX[o], 100.0f, tabW[o], 60.0f);
    placeWithLookAndFeel(filterAmpTab, rightX(1140.0f), rightY(100.0f), 340.0f, 60.0f);

    // The tabs' shapes are painted by the editor: no outline of their own.
    for (juce::ToggleButton* tab : {&oscTabs[0], &oscTabs[1], &oscTabs[2], &filterAmpTab})
    {
        tab->setColour(juce::ToggleButton::textColourId, juce::Colour(0xff000000));
        tab->setColour(juce::Label::textColourId, juce::Colour(0x00000000));
    }

    placeComboBox(envelopePageBox, rightX(1520.0f), rightY(105.0f), 300.0f, 50.0f);
    envelopePageBox.setColour(juce::ComboBox::backgroundColourId, lookAndFeel.clearColour);
    envelopePageBox.setColour(juce::ComboBox::textColourId, juce::Colour(0xff000000));
    envelopePageBox.setColour(juce::ComboBox::outlineColourId, lookAndFeel.clearColour);
}

void GUI::layOutOscPanel(OscPanel& panel, bool shown)
{
    const auto knob = [this, shown](Knob& k, float x, float y, const char* styleWords) {
        if (!shown)
        {
            placeKnob(k, true, 0.0f, 0.0f, 0.0f);
            return;
        }
        placeKnob(k, true, x, y, 150.0f);
        if (styleWords != nullptr)
            k.slider.setTextValueSuffix(styleWords);
    };

    knob(panel.pitch, 60.0f, 200.0f, "Dual");
    knob(panel.fine, 230.0f, 200.0f, "Dual");
    knob(panel.volume, 400.0f, 200.0f, nullptr);
    knob(panel.width, 60.0f, 390.0f, nullptr);
    knob(panel.pulse, 230.0f, 390.0f, nullptr);
    knob(panel.pan, 400.0f, 390.0f, "CROSS");
    knob(panel.lfoShape, 60.0f, 580.0f, nullptr);
    if (shown)
        placeWithLookAndFeel(panel.lfoSync, 230.0f, 720.0f, 150.0f, 40.0f);
    else
        placeWithLookAndFeel(panel.lfoSync, 0.0f, 0.0f, 0.0f, 0.0f);
    knob(panel.lfoAmount, 400.0f, 580.0f, nullptr);

    // The free and the synced speed share one place; the sync switch decides.
    const bool synced = panel.lfoSync.getToggleState();
    if (shown && !synced)
        knob(panel.freeSpeed, 230.0f, 580.0f, nullptr);
    else
        placeKnob(panel.freeSpeed, true, 0.0f, 0.0f, 0.0f);
    if (shown && synced)
        knob(panel.syncedSpeed, 230.0f, 580.0f, nullptr);
    else
        placeKnob(panel.syncedSpeed, true, 0.0f, 0.0f, 0.0f);

    if (shown)
    {
        const auto oscillator = static_cast<int>(&panel - oscPanels.data());
        oscPanelTitles[0].setText(juce::translate(oscillatorName(oscillator)), juce::dontSendNotification);
    }
}

void GUI::layOutFilter()
{
    placeKnob(cutoff, true, 730.0f, 280.0f, 250.0f);
    setCaptionFont(cutoff.caption, 35.0f, false);
    placeScaled(cutoff.caption, 730.0f, 520.0f, 260.0f, 50.0f);
    placeKnob(resonance, true, 630.0f, 480.0f, 150.0f);
    placeKnob(keyTracking, true, 930.0f, 480.0f, 150.0f);
    placeKnob(character, true, 780.0f, 580.0f, 150.0f);
    placeKnob(highPass, true, 780.0f, 830.0f, 150.0f);
    placeWithLookAndFeel(comboToggle, 640.0f, 830.0f, 120.0f, 175.0f);
    placeBoldCaption(lowPassMark, 990.0f, 280.0f, 90.0f, 190.0f);
    placeBoldCaption(highPassMark, 1000.0f, 830.0f, 80.0f, 170.0f);
}

// One envelope of the right column: the upper one with its loop box at the
// top right, the lower one mirrored with its loop box at the bottom left.
void GUI::layOutEnvelope(Envelope& envelope, bool shown, bool upper)
{
    if (!shown)
    {
        for (Knob* knob : {&envelope.attack, &envelope.decay, &envelope.sustain, &envelope.release, &envelope.amount})
            placeKnob(*knob, false, 0.0f, 0.0f, 0.0f);
        placeComboBox(envelope.loop, 0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }

    const float outerY = upper ? 420.0f : 770.0f; // attack and release
    const float innerY = upper ? 490.0f : 700.0f; // decay and sustain
    placeKnob(envelope.attack, false, rightX(1160.0f), rightY(outerY), 150.0f);
    placeKnob(envelope.decay, false, rightX(1330.0f), rightY(innerY), 150.0f);
    placeKnob(envelope.sustain, false, rightX(1500.0f), rightY(innerY), 150.0f);
    placeKnob(envelope.release, false, rightX(1670.0f), rightY(outerY), 150.0f);
    placeKnob(envelope.amount, false, rightX(1415.0f), rightY(upper ? 319.0f : 849.0f), 166.0f);
    if (upper)
        placeComboBox(envelope.loop, rightX(1670.0f), rightY(320.0f), 150.0f, 49.0f);
    else
        placeComboBox(envelope.loop, rightX(1160.0f), rightY(950.0f), 150.0f, &envelope == &ampEnvelope ? 50.0f : 49.0f);
}

// The captions the envelope pages share: the column headings, the vertical
// captions of the two amounts and the Drive switch.
void GUI::layOutEnvelopeCaptions()
{
    const float headingX[4] = {1160.0f, 1330.0f, 1500.0f, 1670.0f};
    Knob* headed[4] = {&filterEnvelope.attack, &filterEnvelope.decay, &filterEnvelope.sustain, &filterEnvelope.release};
    for (size_t i = 0; i < 4; ++i)
    {
        setCaptionFont(headed[i]->caption, 35.0f, false);
        placeScaled(headed[i]->caption, rightX(headingX[i]), rightY(640.0f), 150.0f, 50.0f);
    }

    juce::Label& lowerCaption = ampEnvelope.amount.caption;
    placeScaled(lowerCaption, rightX(1565.0f), rightY(850.0f), 85.0f, 150.0f);
    lowerCaption.setColour(juce::Label::textColourId, lookAndFeel.menuBackgroundColour);
    if (showFilterAmpPage)
    {
        setCaptionFont(lowerCaption, 35.0f, false);
        lowerCaption.setText(juce::translate("G\nA\nI\nN"), juce::dontSendNotification);
    }
    else
    {
        setCaptionFont(lowerCaption, 23.0f, false);
        lowerCaption.setText(juce::translate("A\nM\nO\nU\nN\nT"), juce::dontSendNotification);
    }

    if (showFilterAmpPage)
    {
        placeBoldCaption(driveCaption, rightX(1340.0f), rightY(865.0f), 65.0f, 125.0f);
        setCaptionFont(driveCaption, 23.0f, false);
        driveCaption.setColour(juce::Label::textColourId, lookAndFeel.menuBackgroundColour);
        placeWithLookAndFeel(driveToggle, rightX(1340.0f), rightY(865.0f), 65.0f, 125.0f);
        driveToggle.setColour(juce::Label::textColourId, lookAndFeel.menuBackgroundColour);
    }
    else
    {
        placeBoldCaption(driveCaption, 0.0f, 0.0f, 0.0f, 0.0f);
        placeWithLookAndFeel(driveToggle, 0.0f, 0.0f, 0.0f, 0.0f);
    }

    juce::Label& upperCaption = filterEnvelope.amount.caption;
    placeScaled(upperCaption, rightX(1330.0f), rightY(320.0f), 85.0f, 150.0f);
    upperCaption.setColour(juce::Label::textColourId, lookAndFeel.menuBackgroundColour);
    setCaptionFont(upperCaption, 23.0f, false);
}

void GUI::layOutTopRow(TopRow& row, bool shown)
{
    if (shown)
    {
        placeKnob(row.detune, true, 60.0f, 830.0f, 150.0f);
        placeKnob(row.glide, true, 230.0f, 830.0f, 150.0f);
        placeComboBox(row.glideSync, 230.0f, 970.0f, 150.0f, 45.0f);
        placeComboBox(row.legato, 400.0f, 955.0f, 150.0f, 50.0f);
    }
    else
    {
        placeKnob(row.detune, true, 0.0f, 0.0f, 0.0f);
        placeKnob(row.glide, true, 0.0f, 0.0f, 0.0f);
        placeComboBox(row.glideSync, 0.0f, 0.0f, 0.0f, 0.0f);
        placeComboBox(row.legato, 0.0f, 0.0f, 0.0f, 0.0f);
    }
}

// The titles and marks, bold in the panel colour on the black boxes the
// editor paints behind them.
void GUI::layOutTitles()
{
    const auto title = [this](juce::Label& label, float x, float y, float w, float h) {
        placeBoldCaption(label, x, y, w, h);
        label.setColour(juce::Label::textColourId, lookAndFeel.menuBackgroundColour);
    };

    title(lowPassMark, 990.0f, 280.0f, 90.0f, 190.0f);
    title(highPassMark, 1000.0f, 830.0f, 80.0f, 170.0f);
    title(envelopePageTitle, rightX(1160.0f), rightY(200.0f), 660.0f, 100.0f);
    filterTitle.setText(juce::translate(showFilterAmpPage ? "Filter" : "Pitch"), juce::dontSendNotification);
    title(filterTitle, rightX(1160.0f), rightY(320.0f), 150.0f, 80.0f);
    ampTitle.setText(juce::translate(showFilterAmpPage ? "AMP" : "Vol"), juce::dontSendNotification);
    title(ampTitle, rightX(1670.0f), rightY(920.0f), 150.0f, 80.0f);

    for (TopRow& row : topRows)
        row.glideSync.setColour(juce::ComboBox::outlineColourId, lookAndFeel.clearColour);

    title(oscPanelTitles[0], 400.0f, 345.0f, 150.0f, 170.0f);
}

//==============================================================================
// Painting: the background, the panels, the tabs' shapes and the black
// boxes behind titles and captions, in design units.

void GUI::drawPanel(juce::Graphics& g, float x, float y, float w, float h)
{
    g.setColour(lookAndFeel.menuBackgroundColour);
    g.fillRoundedRectangle(x, y, w, h, 20.0f);
    g.setColour(juce::Colour(0xff000000));
    g.drawRoundedRectangle(x, y, w, h, 20.0f, 10.0f);
}

void GUI::drawTab(juce::Graphics& g, float x, float y, float w, float h, bool isOn)
{
    g.setColour(isOn ? lookAndFeel.menuBackgroundColour : lookAndFeel.knobFillColour);
    g.fillRoundedRectangle(x, y, w, h, h / 2.0f);
    g.setColour(juce::Colour(0xff000000));
    g.drawRoundedRectangle(x, y, w, h, h / 2.0f, 10.0f);
}

void GUI::paint(juce::Graphics& g)
{
    // A track colour the host reported since the theme was applied: apply it again.
    if (processor.trackColour.get().getARGB() != lookAndFeel.trackColour.getARGB())
        applyTheme(processor.themeName.get());

    g.fillAll(lookAndFeel.knobFillColour);
    g.addTransform(juce::AffineTransform::scale(scale));

    drawPanel(g, 40.0f, 180.0f, 530.0f, 590.0f);   // the oscillator's panel
    drawPanel(g, 40.0f, 810.0f, 530.0f, 210.0f);   // its top row and the voices
    drawPanel(g, 610.0f, 100.0f, 490.0f, 120.0f);  // the links
    drawPanel(g, 610.0f, 260.0f, 490.0f, 510.0f);  // the filter
    drawPanel(g, 610.0f, 810.0f, 490.0f, 210.0f);  // the high-pass
    drawPanel(g, rightX(1140.0f), rightY(180.0f), 700.0f, 840.0f); // the envelopes

    drawTab(g, 40.0f, 100.0f, 163.0f, 60.0f, showOscPanel[0]);
    drawTab(g, 223.0f, 100.0f, 164.0f, 60.0f, showOscPanel[1]);
    drawTab(g, 407.0f, 100.0f, 163.0f, 60.0f, showOscPanel[2]);
    drawTab(g, rightX(1140.0f), rightY(100.0f), 340.0f, 60.0f, showFilterAmpPage);
    drawTab(g, rightX(1500.0f), rightY(100.0f), 340.0f, 60.0f, showOscEnvelopePage);

    g.setColour(juce::Colour(0xff000000));
    g.fillRoundedRectangle(400.0f, 390.0f, 150.0f, 80.0f, 10.0f);                 // oscillator title
    g.fillRoundedRectangle(rightX(1160.0f), rightY(200.0f), 660.0f, 100.0f, 10.0f); // envelope page title
    g.fillRoundedRectangle(990.0f, 280.0f, 90.0f, 190.0f, 10.0f);                 // "L P"
    g.fillRoundedRectangle(1000.0f, 830.0f, 80.0f, 170.0f, 10.0f);                // "H P"
    g.fillRoundedRectangle(rightX(1330.0f), rightY(320.0f), 320.0f, 150.0f, 20.0f); // upper amount
    g.fillRoundedRectangle(rightX(1330.0f), rightY(850.0f), 320.0f, 150.0f, 20.0f); // lower amount
    g.fillRoundedRectangle(rightX(1160.0f), rightY(320.0f), 150.0f, 80.0f, 10.0f);  // upper envelope's name
    g.fillRoundedRectangle(rightX(1670.0f), rightY(920.0f), 150.0f, 80.0f, 10.0f);  // lower envelope's name

    // The Drive switch lit while it is on and shown.
    g.setColour(lookAndFeel.menuBackgroundColour);
    g.setOpacity(driveToggle.getToggleState() && showFilterAmpPage ? 0.5f : 0.0f);
    g.fillRoundedRectangle(rightX(1340.0f), rightY(865.0f), 62.0f, 122.0f, 15.0f);
}

//==============================================================================
// Callbacks: page flags, combo-box faces and the knobs' value texts.

void GUI::showOscPanelOf(int oscillator)
{
    for (size_t o = 0; o < showOscPanel.size(); ++o)
        showOscPanel[o] = static_cast<int>(o) == oscillator;
    oscTabs[static_cast<size_t>(oscillator)].setToggleState(false, juce::dontSendNotification);
    repaint();
    resized();
}

void GUI::showFilterAmpEnvelopes()
{
    showOscEnvelopePage = false;
    showOscEnvelopes.fill(false);
    showFilterAmpPage = true;
    filterAmpTab.setToggleState(false, juce::dontSendNotification);
    // The box's own callback gives it the face "OSC Envelopes", later.
    envelopePageBox.setSelectedId(-1, juce::sendNotificationAsync);
    repaint();
    resized();
}

void GUI::buttonClicked(juce::Button* button)
{
    for (size_t o = 0; o < oscPanels.size(); ++o)
    {
        OscPanel& panel = oscPanels[o];
        if (button == &panel.lfoSync)
        {
            sliderValueChanged(&panel.freeSpeed.slider);
            sliderValueChanged(&panel.syncedSpeed.slider);
            resized();
            repaint();
            return;
        }
        if (button == &oscTabs[o])
        {
            showOscPanelOf(static_cast<int>(o));
            return;
        }
    }

    if (button == &comboToggle)
    {
        // Flipped, not read: every change of the toggle makes exactly one call.
        comboModeShown = !comboModeShown;
        sliderValueChanged(&highPass.slider);
        repaint();
    }
    else if (button == &filterAmpTab)
    {
        showFilterAmpEnvelopes();
    }
    else if (button == &driveToggle)
    {
        setTextBackdrops(); // the Drive light under its caption and its outline
        repaint();
    }
}

void GUI::comboBoxChanged(juce::ComboBox* box)
{
    for (TopRow& row : topRows)
    {
        if (box == &row.glideSync)
        {
            // A synced glide shows its bar fraction on the glide knob.
            const int id = box->getSelectedId();
            row.glide.slider.setTextValueSuffix(id == 1 ? juce::String() : glideSyncNames[id - 1]);
            box->setText("Glide", juce::dontSendNotification);
            repaint();
            return;
        }
    }

    if (box == &themeSelector)
    {
        const juce::String name = box->getText();
        box->setText(" ", juce::dontSendNotification);
        applyTheme(name);
    }
    else if (box == &voicesBox)
    {
        const juce::String text = box->getText();
        if (text != "mono")
            box->setText(text.replace("voices", ""), juce::dontSendNotification);
    }
    else if (Envelope* envelope = envelopeOfLoopBox(box))
    {
        for (Knob* knob : {&envelope->attack, &envelope->decay, &envelope->release})
            sliderValueChanged(&knob->slider);

        // A loop shows its bar fraction alone.
        const int k = box->getSelectedItemIndex();
        if (k >= 2 && k < loopNames.size())
            box->setText(loopNames[k].fromFirstOccurrenceOf("Loop ", false, false), juce::dontSendNotification);
        repaint();
    }
    else if (box == &envelopePageBox)
    {
        if (box->getSelectedId() == 0)
        {
            box->setText("OSC Envelopes", juce::dontSendNotification);
        }
        else
        {
            const int k = box->getSelectedItemIndex();
            if (k >= 0 && k < static_cast<int>(showOscEnvelopes.size()))
            {
                for (size_t o = 0; o < showOscEnvelopes.size(); ++o)
                    showOscEnvelopes[o] = static_cast<int>(o) == k;
                showFilterAmpPage = false;
                showOscEnvelopePage = true;
            }
        }
        resized();
        repaint();
    }
}

void GUI::sliderValueChanged(juce::Slider* slider)
{
    for (OscPanel& panel : oscPanels)
    {
        if (slider == &panel.syncedSpeed.slider)
        {
            slider->setTextValueSuffix(lfoSyncNames[static_cast<int>(slider->getValue())]);
            return;
        }
        if (slider == &panel.freeSpeed.slider)
        {
            slider->setTextValueSuffix({});
            return;
        }
    }

    if (const Envelope* envelope = envelopeOfTimeKnob(slider))
    {
        // Looping envelopes show their times as a share of the loop.
        const bool free = envelope->loop.getSelectedId() == 1;
        slider->setTextValueSuffix(free ? juce::String() : formatFixed(((slider->getValue() - 5.0) / 995.0) * 0.3, 2));
    }
    else if (slider == &highPass.slider)
    {
        // In combo mode the high-pass reads 0 to 100.
        if (!comboModeShown)
        {
            slider->setTextValueSuffix({});
            return;
        }
        const double amount = (slider->getValue() - 30.0) / 219.7;
        const int decimals = amount == 100.0 ? 0 : amount < 10.0 ? 2 : 1;
        slider->setTextValueSuffix(formatFixed(amount, decimals));
    }
}

GUI::Envelope* GUI::envelopeOfLoopBox(const juce::ComboBox* box)
{
    for (Envelope* envelope : {&filterEnvelope, &ampEnvelope})
        if (box == &envelope->loop)
            return envelope;
    for (Envelope& envelope : oscEnvelopes)
        if (box == &envelope.loop)
            return &envelope;
    return nullptr;
}

GUI::Envelope* GUI::envelopeOfTimeKnob(const juce::Slider* slider)
{
    const auto isTimeKnob = [slider](const Envelope& envelope) {
        return slider == &envelope.attack.slider || slider == &envelope.decay.slider
               || slider == &envelope.release.slider;
    };
    for (Envelope* envelope : {&filterEnvelope, &ampEnvelope})
        if (isTimeKnob(*envelope))
            return envelope;
    for (Envelope& envelope : oscEnvelopes)
        if (isTimeKnob(envelope))
            return &envelope;
    return nullptr;
}

//==============================================================================
juce::AudioProcessorEditor* createInstrumentEditor(TovkAudioProcessor& processor)
{
    try
    {
        return new GUI(processor);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr; // the host gets no editor
    }
}
