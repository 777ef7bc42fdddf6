#include "presets/PresetPanel.h"

#include "editor/ReadableColour.h"

#include "presets/PresetFiles.h"
#include "presets/PresetManager.h"
#include "presets/PresetMessages.h"
#include "processor/TovkAudioProcessor.h"

#include "BinaryData.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace
{
const juce::String initName { "Init" };
const juce::String allCategory { "All" };
const juce::String saveTitle { "Bring that sound to Dagobert:" };
const juce::String loadTitle { "Come on let us be Beagle Boys and get that sound :" };

const juce::String notSavedTitle { "Preset not saved" };
const juce::String notLoadedTitle { "Preset not loaded" };

// The longest line of a message box's text, in pixels of its font: the box
// then stays about 520 pixels wide (a path of any length once stretched it
// past 1000, and still cut it).
constexpr float messageLineWidth = 400.0f;

// Opening the strip waits for its first list (a search when the folders
// have changed since the manager's last one).
constexpr int openingWaitMs = 60000;

const juce::Colour themedIcon { 0xffffffff }; // an icon registered in this colour follows the theme
const juce::Colour folderIcon { 0xff000000 };

// Linux's "native" dialogs are separate programs (zenity, kdialog), often
// missing, and zenity moves the host's working folder: JUCE's own dialog
// there, in a window of its own so that the 70-unit strip cannot clip it. On
// Windows the system's dialog, owned by the strip's window.
#if JUCE_WINDOWS
constexpr bool systemDialogs = true;
#else
constexpr bool systemDialogs = false;
#endif

// The two track styles the strip is drawn in.
juce::String stripThemeOf(const juce::String& themeName)
{
    static const juce::StringArray light { "Light",     "Blue Light", "Red Light",  "Green Light",
                                           "Purple Light", "Valdorian", "Track Light" };
    static const juce::StringArray dark { "Dark",        "Blue Dark", "Red Dark", "Green Dark", "Purple Dark",
                                          "Royal",       "Nature",    "Evil",     "Track Dark" };
    if (light.contains(themeName, false))
        return "Track Light";
    if (dark.contains(themeName, false))
        return "Track Dark";
    return themeName;
}

// The three states of an icon: its colour, darker (a bright colour) or
// brighter (a dark one) under the mouse, and once more so when pressed.
void setIcon(juce::ImageButton& button, const juce::Image& image, juce::Colour colour)
{
    const bool bright = colour.getBrightness() >= 0.5f;
    const juce::Colour over = bright ? colour.darker(0.4f) : colour.brighter(0.4f);
    const juce::Colour down = bright ? over.darker(0.4f) : over.brighter(0.4f);
    button.setImages(false, true, true, image, 1.0f, colour, image, 1.0f, over, image, 1.0f, down, 0.0f);
}

bool hasPresetExtension(const juce::File& file)
{
    return file.getFileName().matchesWildcard(presetWildcard, !juce::File::areFileNamesCaseSensitive());
}

struct StringHash
{
    size_t operator()(const juce::String& text) const noexcept { return static_cast<size_t>(text.hash()); }
};

// The menu texts of a list of names, no two alike. A name that reads like
// another item's text gets the name of its folder appended, " (Factory)";
// where that leaves texts alike, each of them takes in one more folder of
// its path under the preset root at a time, as far as the path goes, until
// they differ: " (Factory/Soft)" beside " (User/Soft)". All texts are
// compared afresh at each round, since a name can read like another
// preset's tagged text (a preset named "Beta (User)" beside User's "Beta").
// A text still alike with its whole path (folder names with brackets in
// them can do that) ends in its place in the list, " #7", which no other
// text ending so can share.
juce::StringArray tagDuplicates(const juce::StringArray& names, const juce::StringArray& folders)
{
    const int count = names.size();
    std::vector<juce::StringArray> paths(static_cast<size_t>(count)); // each item's folders, split when first needed
    std::vector<int> shown(static_cast<size_t>(count), 0); // folders in the tag; past the path's length: numbered
    juce::StringArray texts(names);

    const auto pathOf = [&](int i) -> const juce::StringArray& {
        juce::StringArray& path = paths[static_cast<size_t>(i)];
        if (path.isEmpty())
            path.addTokens(folders[i], "/", {});
        return path;
    };
    const auto retext = [&](int i) {
        const juce::StringArray& path = pathOf(i);
        const int depth = path.size();
        const int level = shown[static_cast<size_t>(i)];
        const juce::String tag = path.joinIntoString("/", depth - std::min(level, depth));
        texts.set(i, names[i] + " (" + tag + ")" + (level > depth ? " #" + juce::String(i + 1) : juce::String()));
    };

    for (bool alike = true; alike;)
    {
        alike = false;
        std::unordered_map<juce::String, std::vector<int>, StringHash> items;
        for (int i = 0; i < count; ++i)
            items[texts[i]].push_back(i);
        for (const auto& [text, equal] : items)
        {
            if (equal.size() < 2)
                continue;
            alike = true;
            // Those that can show more of their path do; when none can, the
            // ones not numbered yet are numbered (one numbered text is alike
            // with no other).
            bool anyLonger = false;
            for (const int i : equal)
                anyLonger = anyLonger || shown[static_cast<size_t>(i)] < pathOf(i).size();
            for (const int i : equal)
            {
                int& level = shown[static_cast<size_t>(i)];
                if (anyLonger ? level < pathOf(i).size() : level == pathOf(i).size())
                {
                    ++level;
                    retext(i);
                }
            }
        }
    }
    return texts;
}

// Whether the box, showing the list shown, shows the list's texts already:
// the same names in the same folders, which tell equal names apart (an empty
// box never does: it gets a menu even of no presets).
bool showsNames(const PresetManager::PresetListPtr& shown, const PresetManager::PresetList& list)
{
    return shown != nullptr && !shown->names.isEmpty() && shown->names == list.names && shown->folders == list.folders;
}

// The preset box's menu of a list: the names, equal ones tagged with their
// folders, in columns of 21 items, past 100 presets in five wider columns.
juce::PopupMenu menuOf(const PresetManager::PresetList& list)
{
    const int count = list.names.size();
    const int perColumn = count > 100 ? count / 5 : 20;
    const juce::StringArray texts = tagDuplicates(list.names, list.folders);
    juce::PopupMenu menu;
    int inColumn = 0;
    for (int i = 0; i < count; ++i)
    {
        if (texts[i].isNotEmpty())
            menu.addItem(i + 1, texts[i]);
        if (++inColumn == perColumn + 1)
        {
            menu.addColumnBreak();
            inColumn = 0;
        }
    }
    return menu;
}
} // namespace

juce::StringArray PresetPanel::itemTextsOf(const PresetManager::PresetList& list)
{
    return tagDuplicates(list.names, list.folders);
}

struct PresetPanel::BuiltMenu
{
    PresetManager::PresetListPtr list;
    bool searched = false;  // a new search, for the manager to take in
    bool sameNames = false; // as the list the box showed at the request: no menu made
    juce::PopupMenu menu;
};

// Searches the presets and makes their menu on a thread of its own, one
// request after the other; requests made while one runs are merged into one
// that runs after it. A menu is plain data, made and handed over whole; only
// the message thread puts it into the box. The newest menu waits for the
// strip to take it; an older one not taken is dropped (a newly searched one
// is kept over a menu of the manager's list made after it). A menu the box
// no longer needs goes back to this thread to be destroyed.
class PresetPanel::ListBuilder
{
public:
    explicit ListBuilder(PresetManager& presets) : manager(presets) {}

    ~ListBuilder()
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            stopping = true;
        }
        changed.notify_all();
        if (thread.joinable())
            thread.join();
    }

    // shown: the list the box shows, whose names need no new menu.
    void request(bool search, PresetManager::PresetListPtr shown)
    {
        const std::lock_guard<std::mutex> guard(lock);
        wanted = true;
        searchWanted = searchWanted || search;
        shownList = std::move(shown);
        if (!thread.joinable())
            thread = std::thread([this] { run(); });
        changed.notify_all();
    }

    // The newest menu made, once no request is left or after waitMs at most;
    // null when none is ready.
    std::unique_ptr<BuiltMenu> take(int waitMs)
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_for(guard, std::chrono::milliseconds(waitMs), [this] { return !wanted && !running; });
        return std::move(ready);
    }

    void destroyLater(juce::PopupMenu menu)
    {
        const std::lock_guard<std::mutex> guard(lock);
        discarded.push_back(std::move(menu));
        if (!thread.joinable())
            thread = std::thread([this] { run(); });
        changed.notify_all();
    }

    bool idle() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return !wanted && !running;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> guard(lock);
        for (;;)
        {
            changed.wait(guard, [this] { return stopping || wanted || !discarded.empty(); });
            if (stopping)
                return;
            std::vector<juce::PopupMenu> toDestroy;
            toDestroy.swap(discarded);
            if (!wanted)
            {
                guard.unlock();
                toDestroy.clear();
                guard.lock();
                continue;
            }

            auto built = std::make_unique<BuiltMenu>();
            built->searched = searchWanted;
            const PresetManager::PresetListPtr shown = std::move(shownList);
            wanted = searchWanted = false;
            running = true;
            guard.unlock();

            toDestroy.clear();
            built->list = built->searched ? manager.searchPresets([this] { return stopping.load(); })
                                          : manager.getPresetList();
            if (built->list != nullptr)
            {
                built->sameNames = showsNames(shown, *built->list);
                if (!built->sameNames)
                    built->menu = menuOf(*built->list);
            }

            guard.lock();
            running = false;
            if (built->list != nullptr && (ready == nullptr || built->searched || !ready->searched))
                std::swap(ready, built);
            changed.notify_all();

            guard.unlock();
            built.reset(); // the menu not kept
            guard.lock();
        }
    }

    PresetManager& manager;
    mutable std::mutex lock;
    std::condition_variable changed;
    std::atomic<bool> stopping { false };
    bool wanted = false;
    bool searchWanted = false;
    PresetManager::PresetListPtr shownList;
    bool running = false;
    std::unique_ptr<BuiltMenu> ready;
    std::vector<juce::PopupMenu> discarded;
    std::thread thread;
};

PresetPanel::PresetPanel(TovkAudioProcessor& owner)
    : processor(owner), listBuilder(std::make_unique<ListBuilder>(owner.presetManager))
{
    tellUser = [](const juce::String& title, const juce::String& message, const juce::String& otherChoice,
                  std::function<void()> chooseOther) {
        if (chooseOther == nullptr)
        {
            juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message);
            return;
        }
        juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                         .withIconType(juce::MessageBoxIconType::WarningIcon)
                                         .withTitle(title)
                                         .withMessage(message)
                                         .withButton(otherChoice)
                                         .withButton("Cancel"),
                                     [chooseOther](int result) {
                                         if (result != 0)
                                             chooseOther();
                                     });
    };
    askToReplace = [](const juce::File& existing, std::function<void()> replace) {
        juce::AlertWindow::showAsync(replaceQuestion(existing), [replace](int result) {
            if (result != 0)
                replace();
        });
    };

    addImageButton(saveButton, BinaryData::Save_png, BinaryData::Save_pngSize, themedIcon);
    addImageButton(loadButton, BinaryData::Load_png, BinaryData::Load_pngSize, themedIcon);
    addImageButton(initButton, BinaryData::Init_png, BinaryData::Init_pngSize, themedIcon);

    refreshPresetList(openingWaitMs);

    lookAndFeel.presetBox = &presetBox;
    presetBox.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(presetBox);
    presetBox.addListener(this);

    playing = manager().getCurrentPreset();
    showName(juce::dontSendNotification);

    presetBox.setTextWhenNothingSelected("Who stole that name?");
    presetBox.setColour(juce::ComboBox::outlineColourId, juce::Colour(0x00000000));

    addImageButton(folderButton, BinaryData::Folder_png, BinaryData::Folder_pngSize, folderIcon);

    refreshCategoryList();

    categoryBox.setJustificationType(juce::Justification::left);
    addAndMakeVisible(categoryBox);
    categoryBox.addListener(this);
    categoryBox.setTextWhenNothingSelected("hide");
    categoryBox.setText(" ", juce::dontSendNotification);

    previousButton.setButtonText("<");
    previousButton.addListener(this);
    addAndMakeVisible(previousButton);
    nextButton.setButtonText(">");
    nextButton.addListener(this);
    addAndMakeVisible(nextButton);

    refreshPresetList();
    processor.takeProgramNotLoaded(); // a failure while the strip was closed is not told later

    startTimer(100);
}

PresetPanel::~PresetPanel()
{
    // No menu may outlive the look-and-feel it draws with.
    juce::PopupMenu::dismissAllActiveMenus();
    stopTimer();
    listBuilder.reset(); // before the boxes, and while the manager is there
}

bool PresetPanel::listBuilderIdle() const
{
    return listBuilder->idle();
}

PresetManager& PresetPanel::manager() const
{
    return processor.presetManager;
}

//==============================================================================
void PresetPanel::addImageButton(juce::ImageButton& button, const void* pngData, int pngSize, juce::Colour colour)
{
    button.addListener(this);
    addAndMakeVisible(button);
    setIcon(button, juce::ImageCache::getFromMemory(pngData, pngSize), colour);
    imageButtons.add(&button);
    imageButtonColours.add(colour);
}

// The themed icons lie on the strip's black, the folder on the theme colour:
// each is drawn readable on what it lies on (the "INIT" icon is a word).
void PresetPanel::recolourImageButtons()
{
    for (int i = 0; i < imageButtons.size(); ++i)
    {
        const juce::Colour colour = imageButtonColours[i];
        setIcon(*imageButtons[i], imageButtons[i]->getNormalImage(),
                colour == themedIcon ? readableOn(themeColour, juce::Colour(0xff000000))
                                     : readableOn(colour, themeColour));
    }
}

void PresetPanel::applyTheme(juce::String themeName)
{
    lookAndFeel.applyTheme(stripThemeOf(themeName));
    themeColour = lookAndFeel.menuBackgroundColour;
    recolourImageButtons();
    repaint();
    resized();
}

void PresetPanel::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    g.fillAll(juce::Colour(0xff000000));
    g.setColour(themeColour);
    g.fillRoundedRectangle(0.25f * w - 0.6f * h, 0.14f * h, 0.5f * w + 1.2f * h, 0.72f * h, 0.36f * h);
}

void PresetPanel::resized()
{
    const double w = getWidth();
    const double h = getHeight();
    const auto at = [](double value) { return static_cast<int>(value); }; // toward zero

    // The load and init buttons' positions are summed in single precision.
    const float loadX = static_cast<float>(0.02 * w) + static_cast<float>(0.7 * h) + static_cast<float>(0.01 * w);
    const float initX = loadX + static_cast<float>(0.7 * h) + static_cast<float>(0.04 * w);

    saveButton.setBounds(at(0.02 * w), at(0.15 * h), at(0.7 * h), at(0.7 * h));
    loadButton.setBounds(at(loadX), at(0.15 * h), at(0.7 * h), at(0.7 * h));
    initButton.setBounds(at(initX), at(0.15 * h), at(0.05 * w), at(0.7 * h));
    folderButton.setBounds(at(0.75 * w - h), at(0.15 * h), at(0.75 * h), at(0.75 * h));
    categoryBox.setBounds(folderButton.getBounds());
    presetBox.setBounds(at(0.25 * w), at(0.15 * h), at(0.5 * w), at(0.7 * h));
    // The name ends a tenth of the strip's height before the folder icon.
    lookAndFeel.presetTextInset = presetBox.getRight() - folderButton.getX() + at(0.1 * h);
    previousButton.setBounds(at(0.25 * w - 0.7 * h), 0, at(0.8 * h), at(0.9 * h));
    nextButton.setBounds(at(0.75 * w - 0.2 * h), 0, at(0.8 * h), at(0.9 * h));

    for (juce::ComboBox* box : { &categoryBox, &presetBox })
    {
        if (&box->getLookAndFeel() != &lookAndFeel)
            box->setLookAndFeel(&lookAndFeel);
        box->setColour(juce::ComboBox::textColourId, lookAndFeel.labelTextColour);
        addAndMakeVisible(*box);
    }
    presetBox.resized(); // its text placed within the inset, also when its size is as it was

    for (juce::TextButton* button : { &previousButton, &nextButton })
    {
        if (&button->getLookAndFeel() != &lookAndFeel)
            button->setLookAndFeel(&lookAndFeel);
        button->setColour(juce::TextButton::buttonColourId, lookAndFeel.clearColour);
        button->setColour(juce::ComboBox::outlineColourId, lookAndFeel.clearColour);
        // Readable on the strip's theme colour they lie on.
        const juce::Colour text = readableOn(lookAndFeel.labelTextColour, themeColour);
        button->setColour(juce::TextButton::textColourOnId, text);
        button->setColour(juce::TextButton::textColourOffId, text);
    }
    previousButton.setHelpText("previous Preset");
}

void PresetPanel::StripLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    OtherLookAndFeel::positionComboBoxText(box, label);
    if (&box == presetBox)
        label.setBounds(label.getBounds().reduced(std::min(presetTextInset, label.getWidth() / 2), 0));
}

//==============================================================================
void PresetPanel::timerCallback()
{
    // The preset that plays now, whoever changed it last: a state restore (a
    // project reopened, an undo) shows at once, but not in place of "Init";
    // after a host program change it always does. Compared as the manager
    // holds it (name and file), never by the text shown, so that a restored
    // name that is the one playing changes nothing. The flag first: a
    // program change sets it after its preset is in place.
    const bool programChanged = processor.hostProgramChanged.exchange(false, std::memory_order_acquire);
    const PresetManager::CurrentPreset now = manager().getCurrentPreset();
    if (programChanged || (now != playing && playing.name != initName))
    {
        playing = now;
        showName(programChanged ? juce::sendNotificationAsync : juce::dontSendNotification);
    }

    refreshPresetList();
    refreshCategoryList();

    // A program the host chose that did not load: the sound and the name
    // shown stay, and the strip says why, as for a preset of its own list.
    if (const auto notLoaded = processor.takeProgramNotLoaded())
        tellWhy(notLoadedTitle, notLoaded->problem, notLoaded->file);

    processor.reportPresetNameOnce.store(true);
    processor.updateHostDisplay();
}

// The folders are searched again only when the manager finds that they may
// have changed: with thousands of presets a search costs far more than a
// tick, or a step to the next preset, may.
void PresetPanel::refreshPresetList(int waitMs)
{
    if (manager().presetListMayBeStale())
        listBuilder->request(true, shownList);
    else if (manager().getPresetList() != shownList)
        listBuilder->request(false, shownList);

    if (std::unique_ptr<BuiltMenu> built = listBuilder->take(waitMs))
        showBuiltMenu(std::move(built));
}

void PresetPanel::refreshCategoryList()
{
    if (manager().categoriesMayBeStale())
        manager().refreshCategories();
    showCategoryList();
}

void PresetPanel::showCategoryList()
{
    const juce::StringArray categories = manager().getCategories();
    if (!cachedCategories.isEmpty() && cachedCategories == categories)
        return;

    categoryBox.clear(juce::sendNotificationAsync);
    for (int i = 0; i < categories.size(); ++i)
        if (categories[i].isNotEmpty())
            categoryBox.addItem(categories[i], i + 1);
    cachedCategories = categories;
}

void PresetPanel::showBuiltMenu(std::unique_ptr<BuiltMenu> built)
{
    if (built->searched)
        manager().adoptPresetList(built->list);
    if (manager().getPresetList() != built->list)
    {
        // A later search has been taken in meanwhile (a host's program
        // change): its menu follows.
        listBuilder->request(false, shownList);
        listBuilder->destroyLater(std::move(built->menu));
        return;
    }

    if (showsNames(shownList, *built->list))
    {
        shownList = built->list;
        listBuilder->destroyLater(std::move(built->menu));
        return;
    }
    if (built->sameNames)
    {
        // Made for names the box no longer shows: a menu this time.
        listBuilder->request(false, nullptr);
        return;
    }

    shownList = built->list;

    // The old menu's items are destroyed on the builder's thread too.
    juce::PopupMenu old;
    std::swap(old, *presetBox.getRootMenu());
    presetBox.clear(juce::sendNotificationAsync);
    failedStep = {}; // a step in a new list goes on from the sound that plays
    std::swap(*presetBox.getRootMenu(), built->menu);
    listBuilder->destroyLater(std::move(old));
    comboBoxChanged(&presetBox); // nothing is selected: shows the current name
}

void PresetPanel::showName(juce::NotificationType notification)
{
    presetBox.setText(" " + textOfPlaying() + " ", notification);
}

juce::String PresetPanel::textOfPlaying() const
{
    if (shownList != nullptr && playing.file != juce::File())
        if (const int index = shownList->paths.indexOf(playing.file); index >= 0)
            if (const int item = presetBox.indexOfItemId(index + 1); item >= 0)
                return presetBox.getItemText(item);
    return playing.name;
}

int PresetPanel::placeOfPlaying() const
{
    if (shownList == nullptr)
        return -1;
    if (failedStep.file != juce::File() && failedStep.playing == playing)
        if (const int failed = shownList->paths.indexOf(failedStep.file); failed >= 0)
            return failed;
    if (playing.file != juce::File())
        return shownList->paths.indexOf(playing.file);
    return shownList->names.indexOf(playing.name);
}

//==============================================================================
void PresetPanel::comboBoxChanged(juce::ComboBox* box)
{
    if (box == &presetBox)
    {
        if (presetBox.getSelectedItemIndex() >= 0)
            selectPreset(presetBox.getSelectedId() - 1);
        showName(juce::dontSendNotification);
    }
    else if (box == &categoryBox)
    {
        if (const int selected = categoryBox.getSelectedItemIndex(); selected >= 0)
        {
            const juce::String category = categoryBox.getItemText(selected);
            if (category == allCategory)
            {
                manager().setShowAll(true);
            }
            else
            {
                manager().setShowAll(false);
                manager().setCurrentFolder(manager().getRootFolder().getChildFile(category));
            }
            refreshPresetList();
        }
        categoryBox.setText(" ", juce::dontSendNotification);
    }
}

void PresetPanel::selectPreset(int index)
{
    const juce::File file = shownList != nullptr ? shownList->paths[index] : juce::File();
    const juce::File browsed = manager().getListedFolder();
    PresetManager::Problem problem = PresetManager::Problem::none;
    const bool loaded = file != juce::File() && manager().loadPreset(file, &problem);

    // While the whole root is browsed, a preset from a folder inside a
    // category (put there by hand) keeps the root browsed, where the manager
    // would follow the category: the list stepped or chosen in stays.
    if (loaded && !manager().isCategoryFolder(file.getParentDirectory()) && file.isAChildOf(browsed))
        manager().setCurrentFolder(browsed);

    refreshPresetList();
    refreshCategoryList();

    if (!loaded)
    {
        // The name shown stays that of the sound that plays; the next step
        // goes on from the preset that failed.
        if (file != juce::File())
        {
            failedStep = { file, playing };
            tellWhy(notLoadedTitle, problem, file);
        }
        return;
    }

    playing = manager().getCurrentPreset();
    showName(juce::sendNotificationAsync);
}

void PresetPanel::loadPresetFromFile(juce::File file)
{
    if (!file.exists())
        return;

    PresetManager::Problem problem = PresetManager::Problem::none;
    if (!manager().loadPreset(file, &problem))
    {
        tellWhy(notLoadedTitle, problem, file);
        return;
    }

    refreshPresetList();
    refreshCategoryList();
    playing = manager().getCurrentPreset();
    showName(juce::sendNotificationAsync);
}

void PresetPanel::buttonClicked(juce::Button* button)
{
    if (button == &saveButton)
    {
        openSaveDialog(initialSaveFile());
    }
    else if (button == &loadButton)
    {
        openLoadDialog();
    }
    else if (button == &initButton)
    {
        if (!manager().loadInitPreset())
            resetToDefaults();
        refreshPresetList();
        playing = { initName, {} };
        showName(juce::dontSendNotification);
    }
    else if (button == &previousButton || button == &nextButton)
    {
        // On from the place of the preset that plays in the list shown (by
        // its file, so that two presets of one name are two places), or
        // from the preset that failed to load last while the same sound
        // still plays, so that steps in one direction reach every preset
        // that loads. Without a place, ">" takes the first and "<" the last.
        const int count = shownList != nullptr ? shownList->paths.size() : 0;
        const int from = placeOfPlaying();
        failedStep = {};
        if (count == 0)
            return;
        const int to = button == &previousButton ? (from >= 1 ? from - 1 : count - 1) : (from + 1 < count ? from + 1 : 0);
        presetBox.setSelectedId(to + 1, juce::sendNotificationAsync);
    }
}

// Every host parameter back to its default, the host told of each; the engine
// is reset by the audio thread at its next block, and then follows every
// parameter's value, also of those that were at their default already (their
// tree reports no change for them).
void PresetPanel::resetToDefaults()
{
    for (juce::AudioProcessorParameter* parameter : processor.getParameters())
        parameter->setValueNotifyingHost(parameter->getDefaultValue());
    processor.requestEngineReset();
}

//==============================================================================
// The current preset's name as a file in the User folder; a name that is no
// file name (a path, "..") cannot lead the dialog out of it, and a name the
// lists leave out is not offered ("Init copy" after Init).
juce::File PresetPanel::initialSaveFile()
{
    return PresetManager::presetFileFor(manager().getSaveFolder(), manager().getCurrentPresetName());
}

// The system's dialog asks itself before a file is replaced; JUCE's own one
// would ask with the whole path on one line, so the strip asks instead.
int PresetPanel::saveDialogFlags()
{
    return juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
           | (systemDialogs ? juce::FileBrowserComponent::warnAboutOverwriting : 0);
}

void PresetPanel::openSaveDialog(const juce::File& initialFile)
{
    fileChooser = std::make_unique<juce::FileChooser>(saveTitle, initialFile, presetWildcard, systemDialogs, false,
                                                      systemDialogs ? this : nullptr);
    fileChooser->launchAsync(saveDialogFlags(),
                             [this](const juce::FileChooser& chooser) { onSavePresetChosen(chooser.getResult()); });
}

juce::MessageBoxOptions PresetPanel::replaceQuestion(const juce::File& existing)
{
    const juce::Font font = juce::LookAndFeel::getDefaultLookAndFeel().getAlertWindowMessageFont();
    return juce::MessageBoxOptions()
        .withIconType(juce::MessageBoxIconType::WarningIcon)
        .withTitle("File already exists")
        .withMessage(presetReplaceQuestion(existing, font, messageLineWidth))
        .withButton("Overwrite")
        .withButton("Cancel");
}

void PresetPanel::openLoadDialog()
{
    const juce::File folder = manager().getCurrentFolder();
    if (folder.getFullPathName().isEmpty())
        return;

    fileChooser = std::make_unique<juce::FileChooser>(loadTitle, folder, presetWildcard, systemDialogs, false,
                                                      systemDialogs ? this : nullptr);
    fileChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                             [this](const juce::FileChooser& chooser) { onLoadPresetChosen(chooser.getResult()); });
}

// A preset is always saved as a ".tovk" file directly in a category folder,
// where the lists find it: a file chosen deeper (a name typed with a "/"
// leads the dialog into a folder of that name) or outside the preset folder
// is refused. A name typed without the extension gets it here. Before an
// existing file is replaced the strip asks, unless the system's dialog has
// asked about that very file.
void PresetPanel::onSavePresetChosen(juce::File file)
{
    if (file.getFullPathName().isEmpty())
        return; // cancelled

    const bool chosenWithExtension = hasPresetExtension(file);
    const juce::File preset =
        chosenWithExtension ? file : file.getSiblingFile(file.getFileName() + presetExtension);
    if (!manager().isCategoryFolder(preset.getParentDirectory()))
    {
        tellWhy(notSavedTitle, PresetManager::Problem::notInACategory, preset);
        return;
    }
    if (!preset.existsAsFile() || (systemDialogs && chosenWithExtension))
    {
        savePresetAs(preset);
        return;
    }

    askToReplace(preset, [strip = juce::Component::SafePointer<PresetPanel>(this), preset] {
        if (strip != nullptr)
            strip->savePresetAs(preset);
    });
}

void PresetPanel::savePresetAs(const juce::File& file)
{
    PresetManager::Problem problem = PresetManager::Problem::none;
    if (!manager().savePreset(file, &problem))
    {
        // The name and the folder stay those of the sound as it was.
        tellWhy(notSavedTitle, problem, file);
        return;
    }

    manager().setPresetName(file.getFileNameWithoutExtension());
    playing = manager().getCurrentPreset();
    refreshPresetList();
    showName(juce::sendNotificationAsync);
    categoryBox.setText(" ", juce::dontSendNotification);

    // The User folder is browsed from now on; the list follows at the next tick.
    manager().setCurrentFolder(manager().getSaveFolder());
}

void PresetPanel::onLoadPresetChosen(juce::File file)
{
    loadPresetFromFile(file);
}

// Why, the folder and the file's name. When the name, the place or a
// read-only preset there is the reason, the box offers to choose another
// name: the save dialog opens again in the category folder (User for a file
// outside them) on a name that can be saved there.
void PresetPanel::tellWhy(const juce::String& title, PresetManager::Problem problem, const juce::File& file)
{
    using Problem = PresetManager::Problem;
    const juce::Font font = juce::LookAndFeel::getDefaultLookAndFeel().getAlertWindowMessageFont();
    const juce::String message = presetProblemMessage(problem, processor.getName(), file, font, messageLineWidth);

    if (problem != Problem::hiddenName && problem != Problem::nameTooLong && problem != Problem::nameRefused
        && problem != Problem::notInACategory && problem != Problem::fileReadOnly)
    {
        tellUser(title, message, {}, nullptr);
        return;
    }

    const juce::File another = PresetManager::presetFileFor(categoryFolderOf(file), file.getFileNameWithoutExtension());
    tellUser(title, message, "Choose another name",
             [strip = juce::Component::SafePointer<PresetPanel>(this), another] {
                 if (strip != nullptr)
                     strip->openSaveDialog(another);
             });
}

// The category folder a file lies in, at any depth; the User folder for a
// file outside them.
juce::File PresetPanel::categoryFolderOf(const juce::File& file) const
{
    for (juce::File folder = file.getParentDirectory();; folder = folder.getParentDirectory())
    {
        if (manager().isCategoryFolder(folder))
            return folder;
        if (folder.getParentDirectory() == folder)
            return manager().getUserFolder();
    }
}
