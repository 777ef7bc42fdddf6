// The preset strip across the top of the editor: save, load and init buttons,
// the preset box with "<" and ">" beside it, and a category box lying
// invisibly over a folder icon. It shows the preset that plays as its list
// names it, steps on from that preset's place in the list, follows the
// host's program changes and restores, and keeps both boxes in step with
// the preset folders. It drives the processor's PresetManager and never
// touches a preset file itself.
//
// The strip draws through its own look-and-feel, always in one of the two
// track styles ("Track Light" or "Track Dark"); applyTheme maps every theme
// name to one of them.
//
// Every 100 ms the strip follows the manager's current preset and the
// host's program changes, tells the host the current preset's name, and
// brings both boxes up to date. The preset folders are searched again, then
// and whenever the strip brings its boxes up to date, only when the manager
// finds that they may have changed (a folder's modification time, a
// different folder browsed), so a large library costs an idle strip next to
// nothing, and opening the strip or stepping through the presets no search
// of folders that have not changed.
// The search and the preset box's menu are made on one thread of the strip's
// own; the message thread waits a few milliseconds for them at most (enough
// for a small library) and otherwise shows them at the first tick after
// they are done, so that a library of thousands of presets never stalls the
// editor. Only opening the strip waits until its first list is there.
//
// The file dialogs are JUCE's own (on Windows the system's), in a window of
// their own; a save always writes a ".tovk" file directly in a category
// folder, under a name the file systems of both platforms take, and asks
// before it replaces one (on Windows the system's dialog asks about the file
// chosen there). After Init the save dialog offers "Init copy": the lists
// leave out presets named "Init", and a save under that name is refused, as
// is a file chosen deeper in a category or outside the preset folder, or
// with a name a file system refuses. A save that fails or a file that is
// not a preset is reported in a message box that says why and shows the
// folder and the file's name, shortened in the middle as in the question
// before a file is replaced; when the name or the place is the reason, the
// box offers to choose another name. Everything here but the list builder's
// search and menu runs on the message thread.
#pragma once

#include "editor/OtherLookAndFeel.h"
#include "presets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class TovkAudioProcessor;

class PresetPanel : public juce::Component,
                    public juce::Button::Listener,
                    public juce::ComboBox::Listener,
                    public juce::Timer
{
public:
    // Builds the buttons and boxes, fills both lists and starts the 100 ms
    // timer. No theme is applied until applyTheme.
    explicit PresetPanel(TovkAudioProcessor& processor);
    ~PresetPanel() override;

    // "Light", "Blue Light", ..., "Valdorian" and "Track Light" become "Track
    // Light"; "Dark", ..., "Royal", "Nature", "Evil" and "Track Dark" become
    // "Track Dark"; any other name is handed on as it is. Recolours the
    // icons, repaints and lays the strip out again.
    void applyTheme(juce::String themeName);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void timerCallback() override;

private:
    friend struct PresetPanelProbe; // the strip's tests drive the dialogs' callbacks directly

    PresetManager& manager() const;

    void addImageButton(juce::ImageButton& button, const void* pngData, int pngSize, juce::Colour colour);
    void recolourImageButtons();

    // Rescan the folders through the manager when they may have changed,
    // then bring the box up to date: a new search, or a menu of a list the
    // box does not show yet, is made on the list builder's thread, waited for
    // at most waitMs.
    void refreshPresetList() { refreshPresetList(listWaitMs); }
    void refreshPresetList(int waitMs);
    void refreshCategoryList();
    // A menu made by the list builder: the manager takes its list in (when
    // it was searched anew), and the box shows it unless it shows the same
    // names already.
    struct BuiltMenu;
    void showBuiltMenu(std::unique_ptr<BuiltMenu> built);
    void showCategoryList();

    // The preset box's item texts of a list, in list order: the names, with
    // as much of their folders' paths as tells equal ones apart, so that no
    // two read the same.
    static juce::StringArray itemTextsOf(const PresetManager::PresetList& list);

    void selectPreset(int index);
    void loadPresetFromFile(juce::File file);
    // The preset box shows the text of the preset that plays: the box's own
    // item text for its file (with the folder that tells two presets of one
    // name apart), its plain name when the box lists no such file.
    void showName(juce::NotificationType notification);
    juce::String textOfPlaying() const;
    // Where "<" and ">" go on from in the list shown: the preset that failed
    // to load last while the sound that plays is still the same, else the
    // preset that plays, found by its file (by its name when it came from no
    // file: a restored name). -1 for none.
    int placeOfPlaying() const;
    void resetToDefaults();

    // The dialogs and what follows them.
    juce::File initialSaveFile();
    void openSaveDialog(const juce::File& initialFile);
    static int saveDialogFlags();
    static juce::MessageBoxOptions replaceQuestion(const juce::File& existing);
    void openLoadDialog();
    void onSavePresetChosen(juce::File file);
    void onLoadPresetChosen(juce::File file);
    void savePresetAs(const juce::File& file);

    // The strip's look: the track styles, with the preset box's text kept
    // presetTextInset pixels clear of each end of the box, so that a long
    // name, shortened, ends before the folder icon that lies over the box's
    // right end and stays centred on the bar.
    struct StripLookAndFeel : OtherLookAndFeel
    {
        void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;

        const juce::ComboBox* presetBox = nullptr;
        int presetTextInset = 0;
    };

    TovkAudioProcessor& processor;
    StripLookAndFeel lookAndFeel; // before every child, so that it outlives them

    juce::ImageButton saveButton;
    juce::ImageButton loadButton;
    juce::ImageButton initButton;
    juce::TextButton previousButton;
    juce::TextButton nextButton;
    juce::Array<juce::ImageButton*> imageButtons;
    juce::Array<juce::Colour> imageButtonColours; // opaque white stands for themeColour
    juce::ImageButton folderButton;
    juce::ComboBox presetBox;
    juce::ComboBox categoryBox;

    // The preset whose name the box shows: the manager's current preset,
    // taken at each tick (but for "Init", which stays until the user or the
    // host's program change loads another).
    PresetManager::CurrentPreset playing { "Quelbar", {} };
    juce::StringArray cachedCategories;
    PresetManager::PresetListPtr shownList; // the manager's list presetBox shows the names of
    // The preset a step or a choice from the list failed to load, and the
    // preset that played then: "<" and ">" go on from the failed one while
    // that still plays and the list stays.
    struct FailedStep
    {
        juce::File file; // the empty file for none
        PresetManager::CurrentPreset playing;
    };
    FailedStep failedStep;
    juce::Colour themeColour { 0x00000000 };

    // A preset file not saved or not loaded, told in a message box.
    void tellWhy(const juce::String& title, PresetManager::Problem problem, const juce::File& file);
    juce::File categoryFolderOf(const juce::File& file) const;

    // What the strip tells or asks the user beyond its own controls, each in
    // an asynchronous message box of a window of its own: a notice, with a
    // second button named otherChoice that runs chooseOther when that is set;
    // and whether an existing file may be replaced (replace runs on "yes").
    // The strip's tests put their own in place.
    std::function<void(const juce::String& title, const juce::String& message, const juce::String& otherChoice,
                       std::function<void()> chooseOther)>
        tellUser;
    std::function<void(const juce::File& existing, std::function<void()> replace)> askToReplace;

    std::unique_ptr<juce::FileChooser> fileChooser; // the open or the last dialog

    // The thread that searches the presets and makes the box's menu, started
    // at its first request and stopped (a search cut short) before the
    // strip's other members go. How long the message thread waits for it.
    class ListBuilder;
    std::unique_ptr<ListBuilder> listBuilder;
    int listWaitMs = 3;
    bool listBuilderIdle() const; // no request left, none running

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetPanel)
};
