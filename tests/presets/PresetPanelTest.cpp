// The preset strip over a temporary preset tree, headless: its lists and
// their order, duplicate names tagged with their folders, the menu's columns,
// stepping with wrap-around, Init with and without an Init preset, saving and
// loading through the dialogs' callbacks (no dialog is ever opened), host
// program changes, categories, the rescanning rule, themes, layout and
// icons, and a library of 10,000 presets. Snapshots of the strip in both
// track styles go to preset-strip.png in the build tree.
#include "presets/PresetPanel.h"

#include "editor/ReadableColour.h"
#include "presets/DurableFile.h"
#include "presets/PresetManager.h"
#include "presets/PresetMessages.h"
#include "processor/ProcessorProbe.h"
#include "processor/ThemeNames.h"
#include "../FilePermissions.h"
#include "../MessagePump.h"
#include "../PixelProbe.h"
#include "../SnapshotPng.h"

#include "BinaryData.h"
#include "PresetImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

// The strip's inside, as its tests reach it.
struct PresetPanelProbe
{
    // What the strip said and asked; questions are answered with `replace`.
    // A notice's other choice is kept, not taken (it would open a dialog).
    struct Dialogs
    {
        juce::StringArray notices;      // title: message
        juce::StringArray otherChoices; // per notice, empty when none was offered
        juce::Array<juce::File> questions;
        bool replace = false;
    };

    static void takeOverDialogs(PresetPanel& strip, Dialogs& dialogs)
    {
        strip.tellUser = [&dialogs](const juce::String& title, const juce::String& message,
                                    const juce::String& otherChoice, std::function<void()> chooseOther) {
            dialogs.notices.add(title + ": " + message);
            dialogs.otherChoices.add(chooseOther != nullptr ? otherChoice : juce::String());
        };
        strip.askToReplace = [&dialogs](const juce::File& existing, std::function<void()> replace) {
            dialogs.questions.add(existing);
            if (dialogs.replace)
                replace();
        };
    }

    static juce::ComboBox& presetBox(PresetPanel& strip) { return strip.presetBox; }
    static juce::ComboBox& categoryBox(PresetPanel& strip) { return strip.categoryBox; }
    static juce::Component& child(PresetPanel& strip, const char* name)
    {
        const std::map<juce::String, juce::Component*> children {
            { "save", &strip.saveButton },          { "load", &strip.loadButton },
            { "init", &strip.initButton },          { "folder", &strip.folderButton },
            { "category", &strip.categoryBox },     { "preset", &strip.presetBox },
            { "previous", &strip.previousButton },  { "next", &strip.nextButton },
        };
        return *children.at(name);
    }
    static void click(PresetPanel& strip, const char* name) { strip.buttonClicked(dynamic_cast<juce::Button*>(&child(strip, name))); }
    static juce::File initialSaveFile(PresetPanel& strip) { return strip.initialSaveFile(); }
    static void chooseSaveFile(PresetPanel& strip, const juce::File& file) { strip.onSavePresetChosen(file); }
    static void chooseLoadFile(PresetPanel& strip, const juce::File& file) { strip.onLoadPresetChosen(file); }
    static int saveDialogFlags() { return PresetPanel::saveDialogFlags(); }
    static juce::MessageBoxOptions replaceQuestion(const juce::File& file) { return PresetPanel::replaceQuestion(file); }
    static juce::Colour themeColour(const PresetPanel& strip) { return strip.themeColour; }
    // How long the strip waits for its list builder's search and menu.
    static void setListWait(PresetPanel& strip, int milliseconds) { strip.listWaitMs = milliseconds; }
    static bool listBuilderIdle(PresetPanel& strip) { return strip.listBuilderIdle(); }
    static const OtherLookAndFeel& lookAndFeel(const PresetPanel& strip) { return strip.lookAndFeel; }
    static juce::StringArray itemTextsOf(const PresetManager::PresetList& list) { return PresetPanel::itemTextsOf(list); }
};

namespace
{
using Probe = PresetPanelProbe;

juce::StringArray itemTexts(juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add(box.getItemText(i));
    return texts;
}

// Every file and folder under a folder (hidden ones too), in order.
juce::Array<juce::File> everythingUnder(const juce::File& folder)
{
    juce::Array<juce::File> files = folder.findChildFiles(juce::File::findFilesAndDirectories, true, "*");
    files.sort();
    return files;
}

// The line of a message that starts so, or nothing.
juce::String lineStartingWith(const juce::String& message, const juce::String& start)
{
    for (const juce::String& line : juce::StringArray::fromLines(message))
        if (line.startsWith(start))
            return line;
    return {};
}

void writeFile(const juce::File& file, const juce::MemoryBlock& bytes)
{
    ASSERT_TRUE(file.getParentDirectory().createDirectory().wasOk()) << file.getFullPathName();
    ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize())) << file.getFullPathName();
}

// A file the lists find but that is no preset.
void touch(const juce::File& file)
{
    writeFile(file, juce::MemoryBlock("x", 1));
}

// Every folder under the root (and the root) as if last changed that much
// from now.
void dateFolders(const juce::File& root, std::chrono::hours fromNow)
{
    const auto time = fs::file_time_type::clock::now() + fromNow;
    fs::last_write_time(root.getFullPathName().toStdString(), time);
    for (const juce::File& folder : root.findChildFiles(juce::File::findDirectories, true, "*"))
        fs::last_write_time(folder.getFullPathName().toStdString(), time);
}

void ageFolders(const juce::File& root)
{
    dateFolders(root, std::chrono::hours(-1));
}

// Each test starts without a preset tree, with a prepared processor (the
// tree and the strip are made by the test), a strip whose timer is stopped
// (a test ticks it itself) and whose message boxes the test reads.
class PresetStrip : public testing::Test
{
protected:
    void SetUp() override
    {
        clearTree();
        playing = std::make_unique<PlayingProcessor>(64);
    }

    void TearDown() override
    {
        panel.reset();
        dispatchPendingMessages();
        source.reset();
        playing.reset();
        clearTree();
    }

    void clearTree() { root.getParentDirectory().getParentDirectory().deleteRecursively(); } // "Vostrelka"

    TovkAudioProcessor& processor() { return playing->processor; }
    PresetManager& manager() { return processor().presetManager; }

    PresetPanel& strip()
    {
        if (panel == nullptr)
            makeStrip();
        return *panel;
    }

    void makeStrip()
    {
        panel.reset();
        panel = std::make_unique<PresetPanel>(processor());
        panel->stopTimer();
        // Each search and menu is waited for, so that a change shows at the
        // tick that finds it, however busy the machine.
        Probe::setListWait(*panel, 60000);
        Probe::takeOverDialogs(*panel, dialogs);
        panel->setSize(1880, 70);
        dispatchPendingMessages();
    }

    void tick()
    {
        strip().timerCallback();
        dispatchPendingMessages();
    }

    juce::String shown() { return Probe::presetBox(strip()).getText(); }
    juce::StringArray items() { return itemTexts(Probe::presetBox(strip())); }
    juce::StringArray categories() { return itemTexts(Probe::categoryBox(strip())); }

    void click(const char* name)
    {
        Probe::click(strip(), name);
        dispatchPendingMessages();
    }

    // The preset box's item at that index chosen, as a click in its menu.
    void choosePreset(int item)
    {
        Probe::presetBox(strip()).setSelectedItemIndex(item, juce::sendNotificationSync);
        dispatchPendingMessages();
    }
    void choosePreset(const juce::String& text) { choosePreset(items().indexOf(text)); }

    void chooseCategory(const juce::String& category)
    {
        juce::ComboBox& box = Probe::categoryBox(strip());
        box.setSelectedItemIndex(categories().indexOf(category), juce::sendNotificationSync);
        dispatchPendingMessages();
    }

    // The state of a processor of the test's own whose cut-off is `hertz`,
    // and its preset's name when one is given.
    juce::MemoryBlock sourceState(float hertz, const juce::String& name = {})
    {
        if (source == nullptr)
            source = std::make_unique<TovkAudioProcessor>();
        if (name.isNotEmpty())
            source->presetManager.setPresetName(name);
        setHostValue(*source, "AACutoff", hertz);
        juce::MemoryBlock state;
        source->getStateInformation(state);
        return state;
    }

    // A preset file whose cut-off is `hertz`.
    void writePreset(const juce::File& file, float hertz) { writeFile(file, sourceState(hertz)); }

    float cutoff() { return hostValue(processor(), "AACutoff"); }

    // A state block as a host keeps it, of a sound named so.
    juce::MemoryBlock stateNamed(const juce::String& name, float hertz)
    {
        return sourceState(hertz, name);
    }

    void restore(const juce::MemoryBlock& state)
    {
        processor().setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    }

    // A new instance over the tree as it is now, which counts its programs
    // afresh; the strip opens again on it.
    void reopen()
    {
        panel.reset();
        dispatchPendingMessages();
        playing = std::make_unique<PlayingProcessor>(64);
    }

    // A host chooses a program as JUCE's VST 3 wrapper passes it on: only
    // one other than the current program is loaded.
    void chooseProgram(int program)
    {
        if (program != processor().getCurrentProgram())
            processor().setCurrentProgram(program);
    }

    // Four presses of a stepping button from the preset at `start` in the
    // list shown (-1: none plays): each loads the list's next (or previous)
    // preset, shows its item text, and the four are four different presets.
    void expectFourSteps(const char* button, int start)
    {
        const PresetManager::PresetListPtr list = manager().getPresetList();
        const juce::StringArray texts = items();
        ASSERT_EQ(texts.size(), list->paths.size());
        const int n = list->paths.size();
        std::set<juce::String> reached;
        int at = start;
        for (int step = 0; step < 4; ++step)
        {
            SCOPED_TRACE(testing::Message() << button << " " << step + 1);
            click(button);
            tick();
            at = juce::String(button) == "next" ? (at + 1) % n : (at <= 0 ? n - 1 : at - 1);
            EXPECT_EQ(manager().getCurrentPreset().file, list->paths[at]);
            EXPECT_EQ(shown(), " " + texts[at] + " ");
            reached.insert(manager().getCurrentPreset().file.getFullPathName());
        }
        EXPECT_EQ(reached.size(), 4u);
    }

    const juce::File root = PresetManager::presetRoot("Quelbar");
    const juce::File factory = root.getChildFile("Factory");
    const juce::File user = root.getChildFile("User");
    std::unique_ptr<PlayingProcessor> playing;
    std::unique_ptr<TovkAudioProcessor> source;
    std::unique_ptr<PresetPanel> panel;
    Probe::Dialogs dialogs;
};
} // namespace

// Sorted by code point, Init never listed, equal names tagged with their
// folders (in the box only), categories "All", "Factory", "User" first; a tick
// without a change rebuilds nothing.
TEST_F(PresetStrip, ListsFollowTheFolders)
{
    for (const char* name : { "b", "A", "a", "Pad", "Init" })
        touch(factory.getChildFile(juce::String(name) + ".tovk"));
    touch(user.getChildFile("Pad.tovk"));
    touch(root.getChildFile("Pads").getChildFile("Bass.tovk"));

    EXPECT_EQ(items(), juce::StringArray("A", "Pad", "a", "b"));
    EXPECT_EQ(categories(), juce::StringArray("All", "Factory", "User", "Pads"));
    EXPECT_EQ(shown(), " Quelbar ");

    chooseCategory("All");
    EXPECT_TRUE(manager().getShowAll());
    EXPECT_EQ(Probe::categoryBox(strip()).getText(), " ");
    const juce::StringArray all = items();
    ASSERT_EQ(all.size(), 6) << all.joinIntoString("|");
    EXPECT_EQ(all[0], "A");
    EXPECT_EQ(all[1], "Bass");
    EXPECT_EQ(std::set<juce::String>({ all[2], all[3] }), std::set<juce::String>({ "Pad (Factory)", "Pad (User)" }));
    EXPECT_EQ(all[4], "a");
    EXPECT_EQ(all[5], "b");

    // The box keeps what it shows while the names stay the same.
    Probe::presetBox(strip()).changeItemText(1, "untouched");
    tick();
    tick();
    EXPECT_EQ(items()[0], "untouched");
    EXPECT_EQ(shown(), " Quelbar ");
}

// Without waiting for its list builder, the strip shows a change at the
// first tick after the builder's search and menu are done.
TEST_F(PresetStrip, AChangeShowsAtTheTickAfterItsSearch)
{
    touch(factory.getChildFile("Warm.tovk"));
    ageFolders(root);
    strip();
    Probe::setListWait(strip(), 0);

    touch(factory.getChildFile("Cold.tovk"));
    tick();
    for (int i = 0; i < 1000 && !Probe::listBuilderIdle(strip()); ++i)
        juce::Thread::sleep(10);
    ASSERT_TRUE(Probe::listBuilderIdle(strip()));
    tick();
    EXPECT_EQ(items(), juce::StringArray("Cold", "Warm"));
    EXPECT_EQ(manager().getPresetPaths().size(), 2);
}

// A save whose data cannot be flushed to the disk is a failed save: the
// strip says so, and the preset keeps its old bytes.
TEST_F(PresetStrip, ASaveThatIsNotOnTheDiskSaysSo)
{
    struct FlushFails : durable_file::FileCalls
    {
        std::error_code flush(durable_file::Handle) override { return std::make_error_code(std::errc::io_error); }
    } calls;
    const juce::File pad = user.getChildFile("Pad.tovk");
    writeFile(pad, juce::MemoryBlock("old", 3));
    manager().setFileCalls(calls);

    dialogs.replace = true; // the strip asks before it replaces Pad.tovk
    Probe::chooseSaveFile(strip(), pad);
    manager().setFileCalls(durable_file::systemCalls());
    ASSERT_EQ(dialogs.questions, juce::Array<juce::File>(pad));
    ASSERT_EQ(dialogs.notices.size(), 1);
    EXPECT_TRUE(dialogs.notices[0].startsWith("Preset not saved: ")) << dialogs.notices[0];
    EXPECT_EQ(pad.loadFileAsString(), "old");
    EXPECT_EQ(everythingUnder(user), juce::Array<juce::File>(pad));
    EXPECT_EQ(shown(), " Quelbar ");
}

// The strip may go while its builder searches a large library.
TEST_F(PresetStrip, GoesWhileASearchRuns)
{
    for (int i = 0; i < 3000; ++i)
        touch(factory.getChildFile(juce::String::formatted("Bank %d", i / 500)).getChildFile(juce::String(i) + ".tovk"));
    ageFolders(root);
    strip();
    Probe::setListWait(strip(), 0);

    touch(factory.getChildFile("Added.tovk"));
    tick();
    EXPECT_FALSE(Probe::listBuilderIdle(strip()));
    panel.reset();
    dispatchPendingMessages();
    EXPECT_EQ(manager().getNumPresets(), 3000);
}

// The strip searches the folders again only when one of them has changed
// (or a different folder is browsed), and then within one tick; opening it
// searches them once, and a step to another preset not at all.
TEST_F(PresetStrip, TheTimerRescansWhenAFolderChanged)
{
    touch(factory.getChildFile("Old").getChildFile("Warm.tovk"));
    touch(factory.getChildFile("Bright.tovk"));
    ageFolders(root);
    const juce::uint32 before = manager().getPresetListGeneration();
    strip();
    const juce::uint32 scanned = manager().getPresetListGeneration();
    EXPECT_EQ(scanned, before + 1) << "opening the strip searched the folders more than once";

    tick();
    tick();
    click("next"); // to Bright.tovk, which is no preset and loads nothing
    EXPECT_EQ(manager().getPresetListGeneration(), scanned) << "an idle tick or a step searched the folders";

    const struct
    {
        const char* label;
        std::function<void()> change;
        juce::StringArray listed;
        juce::StringArray categories;
    } changes[] = {
        { "a preset added deep down", [&] { touch(factory.getChildFile("Old").getChildFile("Cold.tovk")); },
          { "Bright", "Cold", "Warm" }, { "All", "Factory", "User" } },
        { "a preset removed", [&] { factory.getChildFile("Bright.tovk").deleteFile(); },
          { "Cold", "Warm" }, { "All", "Factory", "User" } },
        { "a folder renamed", [&] { factory.getChildFile("Old").moveFileTo(factory.getChildFile("New")); },
          { "Cold", "Warm" }, { "All", "Factory", "User" } },
        { "a category added", [&] { root.getChildFile("Keys").createDirectory(); },
          { "Cold", "Warm" }, { "All", "Factory", "User", "Keys" } },
        { "another folder browsed", [&] { manager().setCurrentFolder(user); }, {}, { "All", "Factory", "User", "Keys" } },
    };
    for (const auto& c : changes)
    {
        SCOPED_TRACE(c.label);
        ageFolders(root);
        tick(); // the aged folders are searched once more, as their times changed
        c.change();
        tick();
        EXPECT_EQ(items(), c.listed);
        EXPECT_EQ(categories(), c.categories);
    }
}

// Folders unpacked from an archive made in a later time zone carry times
// hours ahead: an idle tick still searches nothing, and a change is found.
TEST_F(PresetStrip, FoldersDatedAheadAreNotSearchedAtEveryTick)
{
    touch(factory.getChildFile("Pack").getChildFile("Warm.tovk"));
    dateFolders(root, std::chrono::hours(15));
    strip();
    const juce::uint32 scanned = manager().getPresetListGeneration();

    tick();
    tick();
    EXPECT_EQ(manager().getPresetListGeneration(), scanned) << "an idle tick searched the folders";

    touch(factory.getChildFile("Pack").getChildFile("Cold.tovk"));
    tick();
    EXPECT_EQ(items(), juce::StringArray("Cold", "Warm"));
}

// Columns of 21 items up to 100 presets, past 100 five columns at most.
TEST_F(PresetStrip, MenuColumnsBreakAfter21AndWidenPast100)
{
    const struct
    {
        int presets;
        std::vector<int> breaksAfter;
    } cases[] = {
        { 21, { 20 } },
        { 22, { 20 } },
        { 101, { 20, 41, 62, 83 } },
        { 150, { 30, 61, 92, 123 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.presets);
        factory.deleteRecursively();
        for (int i = 0; i < c.presets; ++i)
            touch(factory.getChildFile(juce::String::formatted("P%03d.tovk", i)));
        makeStrip();

        std::vector<int> breaks;
        int position = 0;
        for (juce::PopupMenu::MenuItemIterator item(*Probe::presetBox(strip()).getRootMenu()); item.next(); ++position)
            if (item.getItem().shouldBreakAfter)
                breaks.push_back(position);
        EXPECT_EQ(position, c.presets);
        EXPECT_EQ(breaks, c.breaksAfter);
    }
}

// "<" and ">" load the neighbouring preset, wrapping round at both ends; with
// no presets they load nothing.
TEST_F(PresetStrip, PreviousAndNextWrapAround)
{
    click("next");
    click("previous");
    EXPECT_EQ(shown(), " Quelbar ");
    EXPECT_EQ(manager().getCurrentPresetName(), "Quelbar");

    const std::map<juce::String, float> presets { { "a", 1000.0f }, { "b", 2000.0f }, { "c", 3000.0f } };
    for (const auto& [name, hertz] : presets)
        writePreset(factory.getChildFile(name + ".tovk"), hertz);
    makeStrip();

    const std::pair<const char*, const char*> steps[] = {
        { "next", "a" }, { "next", "b" }, { "next", "c" }, { "next", "a" }, { "previous", "c" }, { "previous", "b" },
    };
    for (const auto& [button, expected] : steps)
    {
        SCOPED_TRACE(juce::String(button) + " to " + expected);
        click(button);
        EXPECT_EQ(shown(), " " + juce::String(expected) + " ");
        EXPECT_EQ(manager().getCurrentPresetName(), expected);
        EXPECT_EQ(cutoff(), presets.at(expected));
    }
    EXPECT_TRUE(dialogs.notices.isEmpty()) << dialogs.notices.joinIntoString("\n");

    // A preset that no longer loads keeps the name of the sound that plays, and says so.
    writeFile(factory.getChildFile("c.tovk"), juce::MemoryBlock("not a preset", 12));
    click("next");
    EXPECT_EQ(shown(), " b ");
    EXPECT_EQ(cutoff(), 2000.0f);
    EXPECT_EQ(dialogs.notices.size(), 1);

    // The strip may go while its box's change is still on its way.
    Probe::click(strip(), "next");
    panel.reset();
    dispatchPendingMessages();
}

// A preset that does not load does not hold "<" and ">" up: each step that
// reaches one says so and keeps the sound that plays, and the next step goes
// on past it, so that repeated steps reach every preset that loads and wrap
// round, also past damaged ones at both ends of the list.
TEST_F(PresetStrip, StepsGoPastPresetsThatDoNotLoad)
{
    const std::map<juce::String, float> good { { "b", 1000.0f }, { "e", 2000.0f } };
    for (const auto& [name, hertz] : good)
        writePreset(factory.getChildFile(name + ".tovk"), hertz);
    writePreset(factory.getChildFile("cut.tovk"), 3000.0f);
    juce::MemoryBlock cut;
    ASSERT_TRUE(factory.getChildFile("cut.tovk").loadFileAsData(cut));
    ASSERT_TRUE(factory.getChildFile("cut.tovk").deleteFile());
    cut.setSize(cut.getSize() / 2);
    for (const char* damaged : { "a", "c", "d", "f" })
        writeFile(factory.getChildFile(juce::String(damaged) + ".tovk"), cut);
    makeStrip();
    ASSERT_EQ(items(), juce::StringArray("a", "b", "c", "d", "e", "f"));

    const struct
    {
        const char* button;
        const char* reached; // the preset stepped onto
        const char* playing; // the name shown: the reached one's when it loaded
    } steps[] = {
        { "next", "a", "Quelbar" },     { "next", "b", "b" },     { "next", "c", "b" },
        { "next", "d", "b" },           { "next", "e", "e" },     { "next", "f", "e" },
        { "next", "a", "e" },           { "next", "b", "b" },     { "previous", "a", "b" },
        { "previous", "f", "b" },       { "previous", "e", "e" }, { "previous", "d", "e" },
        { "previous", "c", "e" },       { "previous", "b", "b" },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(juce::String(step.button) + " onto " + step.reached);
        dialogs = {};
        click(step.button);
        const bool loads = good.count(step.reached) > 0;
        ASSERT_EQ(dialogs.notices.size(), loads ? 0 : 1);
        if (!loads)
        {
            EXPECT_TRUE(dialogs.notices[0].startsWith("Preset not loaded: This preset file is damaged")
                        && dialogs.notices[0].contains("\nFile: " + juce::String(step.reached) + ".tovk"))
                << dialogs.notices[0];
        }
        EXPECT_EQ(shown(), " " + juce::String(step.playing) + " ");
        EXPECT_EQ(manager().getCurrentPresetName(), step.playing);
        if (good.count(step.playing) > 0)
        {
            EXPECT_EQ(cutoff(), good.at(step.playing));
        }
    }

    // A step after the list has changed starts again from the sound that plays.
    click("next"); // onto c, which fails
    writePreset(factory.getChildFile("bb.tovk"), 1500.0f);
    tick();
    click("next");
    EXPECT_EQ(shown(), " bb ");
    EXPECT_EQ(cutoff(), 1500.0f);
}

// A preset in a folder inside a category, put there by hand, is listed with
// the category's and loads by a step without leaving the category's list.
TEST_F(PresetStrip, StepsOntoAPresetDeeperInTheCategoryKeepItsList)
{
    writePreset(user.getChildFile("Mine.tovk"), 1000.0f);
    writePreset(user.getChildFile("Sub").getChildFile("Deep.tovk"), 2000.0f);
    writePreset(factory.getChildFile("Other.tovk"), 3000.0f);
    chooseCategory("User");
    ASSERT_EQ(items(), juce::StringArray("Deep", "Mine"));

    for (const char* expected : { "Deep", "Mine", "Deep" })
    {
        SCOPED_TRACE(expected);
        click("next");
        tick();
        EXPECT_EQ(shown(), " " + juce::String(expected) + " ");
        EXPECT_EQ(items(), juce::StringArray("Deep", "Mine"));
        EXPECT_EQ(manager().getListedFolder(), user);
    }
    EXPECT_EQ(cutoff(), 2000.0f);
}

TEST_F(PresetStrip, InitLoadsTheInitPreset)
{
    writePreset(root.getChildFile("Init").getChildFile("Init.tovk"), 1234.0f);
    manager().setCurrentFolder(user);
    click("init");

    EXPECT_EQ(cutoff(), 1234.0f);
    EXPECT_EQ(shown(), " Init ");
    EXPECT_EQ(manager().getCurrentPresetName(), "Init");
    EXPECT_EQ(manager().getListedFolder(), user);

    // While "Init" shows, a name from a state restore does not replace it.
    manager().setPresetName("Restored");
    tick();
    EXPECT_EQ(shown(), " Init ");
}

// Without an Init preset that loads, every host parameter goes back to its
// default, and at the next block the engine is where a new instance's is:
// the same parameters (also of those already at their default, the tempo
// sent again) and the same sound.
TEST_F(PresetStrip, InitWithoutAnInitPresetRestoresTheDefaults)
{
    const struct
    {
        const char* label;
        const char* initFile; // nullptr: none
    } cases[] = { { "no Init preset", nullptr }, { "an Init preset that does not load", "garbage" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        panel.reset();
        clearTree();
        playing = std::make_unique<PlayingProcessor>(64);
        if (c.initFile != nullptr)
            writeFile(root.getChildFile("Init").getChildFile("Init.tovk"), juce::MemoryBlock(c.initFile, 7));

        PlayingProcessor& p = *playing;
        p.playHead.bpm = 140.0;
        const std::pair<const char*, float> changes[] = {
            { "AACutoff", 800.0f },   { "AAPolo", 3.0f },        { "AAAmpLoop", 6.0f }, { "AAGlideSync", 4.0f },
            { "OscApitchLoop", 9.0f }, { "AAOscAvol", -10.0f }, { "AAOscASync", 1.0f },
        };
        for (const auto& [id, value] : changes)
            p.set(id, value);
        p.block({ juce::MidiMessage::noteOn(1, 60, juce::uint8 { 100 }), juce::MidiMessage::pitchWheel(1, 12000) });
        p.block({ juce::MidiMessage::noteOff(1, 60) });
        p.block(); // past the note's one-block LFO reset
        // A parameter at its default whose engine value went astray: its tree
        // reports no change when it is set to its default.
        SynthEngine::setParameter(p.processor.engineState.get(), ep::AARes, 0.5);

        click("init");
        EXPECT_EQ(shown(), " Init ");
        for (juce::AudioProcessorParameter* parameter : p.processor.getParameters())
            EXPECT_EQ(parameter->getValue(), parameter->getDefaultValue()) << parameter->getName(100);

        PlayingProcessor fresh(64);
        fresh.playHead.bpm = 140.0;
        p.block();
        fresh.block();
        // The envelopes' loop lengths are left out: while an envelope runs free
        // its length keeps the last loop chosen (as after any state restore),
        // and nothing sounds of it, as the comparison of the sound shows.
        for (int i = 0; i < ep::count; ++i)
        {
            const juce::String name = SynthEngine::getParameterName(p.processor.engineState.get(), i);
            if (!name.endsWith("BPM") || name == "midiBPM")
            {
                EXPECT_EQ(p.engine(i), fresh.engine(i)) << name;
            }
        }

        const std::vector<juce::MidiMessage> note { juce::MidiMessage::noteOn(1, 64, juce::uint8 { 90 }) };
        std::vector<float> heard = p.block(note);
        std::vector<float> expected = fresh.block(note);
        for (int b = 0; b < 20; ++b)
        {
            const std::vector<float> more = p.block();
            const std::vector<float> freshMore = fresh.block();
            heard.insert(heard.end(), more.begin(), more.end());
            expected.insert(expected.end(), freshMore.begin(), freshMore.end());
        }
        EXPECT_EQ(heard, expected);
        EXPECT_GT(*std::max_element(heard.begin(), heard.end()), 0.0f);
    }
}

// The save dialog opens in User on the current name as a file name there,
// whatever that name holds.
TEST_F(PresetStrip, TheSaveDialogStartsInTheUserFolder)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Pad", "Pad.tovk" }, { "../../x", "....x.tovk" }, { "a/b\\c", "abc.tovk" }, { "", "Who stole that name.tovk" },
    };
    for (const auto& [name, file] : cases)
    {
        SCOPED_TRACE(name);
        manager().setPresetName(name);
        EXPECT_EQ(Probe::initialSaveFile(strip()), user.getChildFile(file));
    }
}

// A save always writes a ".tovk" file, asks before it replaces one the
// dialog did not ask about, and a failed save keeps the name and the folder
// and says so. A cancelled dialog changes nothing.
TEST_F(PresetStrip, SavingThroughTheDialog)
{
    const auto bytes = [](const juce::File& file) {
        juce::MemoryBlock block;
        file.loadFileAsData(block);
        return block;
    };

    setHostValue(processor(), "AACutoff", 1500.0f);
    Probe::chooseSaveFile(strip(), user.getChildFile("Pad"));
    const juce::File pad = user.getChildFile("Pad.tovk");
    ASSERT_TRUE(pad.existsAsFile());
    EXPECT_FALSE(user.getChildFile("Pad").exists());
    EXPECT_EQ(shown(), " Pad ");
    EXPECT_EQ(manager().getCurrentPresetName(), "Pad");
    EXPECT_EQ(manager().getListedFolder(), user);
    EXPECT_TRUE(dialogs.notices.isEmpty() && dialogs.questions.isEmpty());

    // Saved into Factory: the name stays, the list moves to User at the next tick.
    touch(user.getChildFile("Other.tovk"));
    Probe::chooseSaveFile(strip(), factory.getChildFile("Keys.tovk"));
    EXPECT_TRUE(factory.getChildFile("Keys.tovk").existsAsFile());
    tick();
    EXPECT_EQ(items(), juce::StringArray("Other", "Pad"));
    EXPECT_EQ(shown(), " Keys ");

    // "Pad" once more, without its extension: the existing Pad.tovk is asked about.
    const juce::MemoryBlock saved = bytes(pad);
    setHostValue(processor(), "AACutoff", 2500.0f);
    Probe::chooseSaveFile(strip(), user.getChildFile("Pad"));
    ASSERT_EQ(dialogs.questions, juce::Array<juce::File>(pad));
    EXPECT_EQ(bytes(pad), saved);
    EXPECT_EQ(shown(), " Keys ");

    dialogs.replace = true;
    Probe::chooseSaveFile(strip(), user.getChildFile("Pad"));
    EXPECT_NE(bytes(pad), saved);
    EXPECT_EQ(shown(), " Pad ");
    setHostValue(processor(), "AACutoff", 100.0f);
    Probe::chooseLoadFile(strip(), pad);
    EXPECT_EQ(cutoff(), 2500.0f);

    // Cancelled, then failed: a folder stands where the file would go.
    const juce::File blocked = user.getChildFile("Blocked.tovk");
    ASSERT_TRUE(blocked.createDirectory().wasOk());
    manager().setCurrentFolder(factory);
    for (const juce::File& chosen : { juce::File(), blocked })
    {
        SCOPED_TRACE(chosen.getFullPathName());
        Probe::chooseSaveFile(strip(), chosen);
        EXPECT_EQ(shown(), " Pad ");
        EXPECT_EQ(manager().getCurrentPresetName(), "Pad");
        EXPECT_EQ(manager().getListedFolder(), factory);
    }
    EXPECT_TRUE(blocked.isDirectory());
    ASSERT_EQ(dialogs.notices.size(), 1);
    EXPECT_TRUE(dialogs.notices[0].startsWith("Preset not saved: A folder of that name is already there.")
                && dialogs.notices[0].contains("\nFile: Blocked.tovk")
                && lineStartingWith(dialogs.notices[0], "Folder: ").endsWith("/User"))
        << dialogs.notices[0];
}

// Nothing the strip saves is hidden. After Init the dialog offers "Init
// copy", which is saved and listed; "Init" itself, chosen with or without
// its extension, is refused with a message that says why and offers another
// name, and so is a name too long for a file, before anything is written.
// A preset named "Init" by hand still loads.
TEST_F(PresetStrip, NothingSavedIsHidden)
{
    click("init");
    ASSERT_EQ(shown(), " Init ");
    const juce::File offered = Probe::initialSaveFile(strip());
    EXPECT_EQ(offered, user.getChildFile("Init copy.tovk"));

    const struct
    {
        const char* label;
        juce::File chosen;
        const char* reason; // the message's first words when refused, nullptr when saved
    } cases[] = {
        { "the name offered after Init", offered, nullptr },
        { "Init", user.getChildFile("Init"), "The preset lists leave out presets named \"Init\"" },
        { "Init.tovk", user.getChildFile("Init.tovk"), "The preset lists leave out presets named \"Init\"" },
        { "a name of 300 characters", user.getChildFile(juce::String::repeatedString("x", 300)),
          "The name is too long for the file system." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        dialogs = {};
        manager().setCurrentFolder(factory);
        const juce::String shownBefore = shown();
        const juce::String nameBefore = manager().getCurrentPresetName();
        const juce::Array<juce::File> before = everythingUnder(user);

        Probe::chooseSaveFile(strip(), c.chosen);
        tick();

        if (c.reason == nullptr)
        {
            EXPECT_TRUE(dialogs.notices.isEmpty()) << dialogs.notices.joinIntoString("\n");
            EXPECT_TRUE(items().contains(c.chosen.getFileNameWithoutExtension())) << items().joinIntoString(", ");
            EXPECT_EQ(shown(), " " + c.chosen.getFileNameWithoutExtension() + " ");
            continue;
        }
        ASSERT_EQ(dialogs.notices.size(), 1);
        EXPECT_TRUE(dialogs.notices[0].startsWith(juce::String("Preset not saved: ") + c.reason)) << dialogs.notices[0];
        EXPECT_EQ(dialogs.otherChoices[0], "Choose another name");
        EXPECT_EQ(everythingUnder(user), before);
        EXPECT_EQ(shown(), shownBefore);
        EXPECT_EQ(manager().getCurrentPresetName(), nameBefore);
        EXPECT_EQ(manager().getListedFolder(), factory);
    }

    const juce::File byHand = user.getChildFile("Init.tovk");
    writePreset(byHand, 4321.0f);
    Probe::chooseLoadFile(strip(), byHand);
    EXPECT_EQ(cutoff(), 4321.0f);
    EXPECT_EQ(shown(), " Init ");
}

// A preset the strip saves lies directly in a category folder, under a name
// every platform's file system takes. A name with a character or a device
// name Windows refuses, a file chosen in a folder inside a category (where a
// name typed with "/" leads the dialog), in the root, in the Init folder or
// outside the preset folder is refused before anything is written, saying
// why and offering another name; names that only resemble those are saved.
TEST_F(PresetStrip, NamesAndPlacesNoListShowsAreRefused)
{
    const juce::File elsewhere = root.getParentDirectory().getChildFile("Elsewhere");
    ASSERT_TRUE(elsewhere.createDirectory().wasOk());
    ASSERT_TRUE(factory.getChildFile("Old").createDirectory().wasOk());
    const juce::String refusedName = "A file cannot have this name on every system";
    const juce::String refusedPlace = "A preset is saved directly in a category folder such as User";

    const struct
    {
        juce::File chosen;
        const juce::String* reason; // nullptr: saved
    } cases[] = {
        { user.getChildFile("Bad").getChildFile("Name"), &refusedPlace }, // "Bad/Name" typed in the dialog
        { factory.getChildFile("Old").getChildFile("Deep.tovk"), &refusedPlace },
        { root.getChildFile("Top"), &refusedPlace },
        { root.getChildFile("Init").getChildFile("Mine.tovk"), &refusedPlace },
        { elsewhere.getChildFile("Out.tovk"), &refusedPlace },
        { user.getChildFile("a\\b"), &refusedName },
        { user.getChildFile("a:b.tovk"), &refusedName },
        { user.getChildFile("a<b>"), &refusedName },
        { user.getChildFile("say \"hi\""), &refusedName },
        { user.getChildFile("a|b?c*"), &refusedName },
        { user.getChildFile("tab\there"), &refusedName },
        { user.getChildFile("CON"), &refusedName },
        { user.getChildFile("nul.tovk"), &refusedName },
        { user.getChildFile("COM1"), &refusedName },
        { user.getChildFile("Pad"), nullptr },
        { root.getChildFile("Pads").getChildFile("Soft.tovk"), nullptr }, // a new category
        { user.getChildFile("COM10"), nullptr },
        { user.getChildFile("Console"), nullptr },
        { user.getChildFile(juce::CharPointer_UTF8("\xc3\x9c" "ber #1, (2) & [3]")), nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chosen.getFullPathName());
        dialogs = {};
        manager().setCurrentFolder(factory);
        const juce::String shownBefore = shown();
        const juce::Array<juce::File> before = everythingUnder(root.getParentDirectory());

        Probe::chooseSaveFile(strip(), c.chosen);
        tick();

        const juce::String name = c.chosen.getFileName().upToLastOccurrenceOf(".tovk", false, false);
        if (c.reason == nullptr)
        {
            EXPECT_TRUE(dialogs.notices.isEmpty()) << dialogs.notices.joinIntoString("\n");
            EXPECT_TRUE(c.chosen.getParentDirectory().getChildFile(name + ".tovk").existsAsFile());
            EXPECT_EQ(shown(), " " + name + " ");
            continue;
        }
        ASSERT_EQ(dialogs.notices.size(), 1);
        const juce::String reason = dialogs.notices[0].upToFirstOccurrenceOf("\n\n", false, false).replace("\n", " ");
        EXPECT_TRUE(reason.startsWith("Preset not saved: " + *c.reason)) << reason;
        EXPECT_TRUE(reason.endsWith("Choose another name.")) << reason;
        EXPECT_EQ(dialogs.otherChoices[0], "Choose another name");
        EXPECT_EQ(everythingUnder(root.getParentDirectory()), before);
        EXPECT_EQ(shown(), shownBefore);
        EXPECT_EQ(manager().getListedFolder(), factory);
    }
}

// A save that fails says why, in the words of its cause, and writes
// nothing: a folder that cannot be written, a preset made read-only (asked
// about and kept), a name too long for a file, a folder that cannot be made
// (a file stands in its place). When the name or the file is the cause,
// another name is offered.
TEST_F(PresetStrip, AFailedSaveSaysWhy)
{
    const juce::File locked = root.getChildFile("Locked");
    ASSERT_TRUE(locked.createDirectory().wasOk());
    writeFile(root.getChildFile("Plain"), juce::MemoryBlock("a plain file", 12));
    const juce::File readOnly = user.getChildFile("Protected.tovk");
    writeFile(readOnly, juce::MemoryBlock("protected", 9));
    ASSERT_EQ(chmod(readOnly.getFullPathName().toRawUTF8(), 0444), 0);
    dialogs.replace = true;

    const struct
    {
        const char* label;
        juce::File chosen;
        const char* message; // after "Preset not saved: ", up to the folder's line
        const char* otherChoice;
        bool withEveryPermission = false; // the process's own, root's override included
    } cases[] = {
        { "a read-only folder", locked.getChildFile("Pad.tovk"),
          "The folder cannot be written to: it is read-only, or you may not save there.", "" },
        { "a read-only preset", readOnly,
          "The preset there is read-only, or you may not change it: it is kept as it is. Choose another name.",
          "Choose another name" },
        { "a read-only preset, also for root", readOnly,
          "The preset there is read-only, or you may not change it: it is kept as it is. Choose another name.",
          "Choose another name", true },
        { "a name too long", user.getChildFile(juce::String::repeatedString("x", 300) + ".tovk"),
          "The name is too long for the file system. Choose a shorter name.", "Choose another name" },
        { "a folder that cannot be made", root.getChildFile("Plain").getChildFile("Pad.tovk"),
          "The folder does not exist and could not be made.", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        dialogs = {};
        dialogs.replace = true;
        const juce::Array<juce::File> before = everythingUnder(root);

        if (c.withEveryPermission)
        {
            Probe::chooseSaveFile(strip(), c.chosen);
        }
        else
        {
            ASSERT_TRUE(locked.setReadOnly(true, false));
            const FilePermissionsBind permissions;
            if (!permissions.binds())
            {
                locked.setReadOnly(false, false);
                GTEST_SKIP() << "file permissions cannot be made to bind this thread";
            }
            Probe::chooseSaveFile(strip(), c.chosen);
        }
        locked.setReadOnly(false, false);

        ASSERT_EQ(dialogs.notices.size(), 1);
        const juce::String& notice = dialogs.notices[0];
        const juce::String reason = notice.upToFirstOccurrenceOf("\n\n", false, false).replace("\n", " ");
        EXPECT_EQ(reason, juce::String("Preset not saved: ") + c.message);
        EXPECT_TRUE(lineStartingWith(notice, "Folder: ").isNotEmpty() && lineStartingWith(notice, "File: ").isNotEmpty())
            << notice;
        EXPECT_EQ(dialogs.otherChoices[0], c.otherChoice);
        EXPECT_EQ(everythingUnder(root), before);
        EXPECT_EQ(shown(), " Quelbar ");
    }
    juce::MemoryBlock kept;
    EXPECT_TRUE(readOnly.loadFileAsData(kept));
    EXPECT_EQ(kept, juce::MemoryBlock("protected", 9));
}

// Every line of every message fits 400 pixels of the message box's font,
// whatever the path: the reason's words wrapped, the folder and the file's
// name shortened in the middle, keeping their start and end. JUCE's box
// then lays the text out as it is, about 520 pixels wide.
TEST(PresetMessages, EveryLineFitsTheBox)
{
    const juce::Font font = juce::LookAndFeel::getDefaultLookAndFeel().getAlertWindowMessageFont();
    const juce::String ellipsis = juce::String::charToString(0x2026);
    const juce::File longFolder = juce::File("/home/someone").getChildFile(juce::String::repeatedString("Folder ", 30)).getChildFile("User");
    const juce::File longFile = longFolder.getChildFile(juce::String::repeatedString("x", 300) + ".tovk");
    const juce::File shortFile("/home/someone/Presets/User/Pad.tovk");

    using Problem = PresetManager::Problem;
    for (const Problem problem : { Problem::hiddenName, Problem::nameTooLong, Problem::nameRefused, Problem::folderMissing,
                                   Problem::folderNotWritable, Problem::fileReadOnly, Problem::diskFull,
                                   Problem::folderInTheWay,
                                   Problem::notInACategory, Problem::notWritten, Problem::missing, Problem::unreadable,
                                   Problem::notAPreset, Problem::damaged })
    {
        SCOPED_TRACE(static_cast<int>(problem));
        const juce::String message = presetProblemMessage(problem, "Quelbar", longFile, font, 400.0f);
        EXPECT_TRUE(message.startsWith(presetProblemReason(problem, "Quelbar").upToFirstOccurrenceOf(" ", false, false)));
        for (const juce::String& line : juce::StringArray::fromLines(message))
            EXPECT_LE(font.getStringWidthFloat(line), 400.0f) << line;

        const juce::String folderLine = lineStartingWith(message, "Folder: ");
        EXPECT_TRUE(folderLine.startsWith("Folder: /home/someone/") && folderLine.endsWith("Folder /User")
                    && folderLine.contains(ellipsis))
            << folderLine;
        const juce::String fileLine = lineStartingWith(message, "File: ");
        EXPECT_TRUE(fileLine.startsWith("File: xxx") && fileLine.endsWith("xxx.tovk") && fileLine.contains(ellipsis))
            << fileLine;

        const juce::String shortMessage = presetProblemMessage(problem, "Quelbar", shortFile, font, 400.0f);
        EXPECT_TRUE(shortMessage.endsWith("\n\nFolder: /home/someone/Presets/User\nFile: Pad.tovk")) << shortMessage;
    }
}

namespace
{
// The width JUCE 7.0.5's message box takes for these options on a screen
// wide enough, as AlertWindow::updateLayout sets it (which needs a screen,
// so it cannot run headless): the title and the message laid out in lines
// of balanced length, plus the icon's space and the edges; at least 350.
int boxWidth(const juce::MessageBoxOptions& options)
{
    juce::LookAndFeel& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    const juce::Font messageFont = lookAndFeel.getAlertWindowMessageFont();
    const int widest = std::max(messageFont.getStringWidth(options.getMessage()),
                                messageFont.getStringWidth(options.getTitle()));
    const int w = 300 + 2 * static_cast<int>(std::sqrt(messageFont.getHeight() * static_cast<float>(widest)));

    juce::AttributedString text;
    text.append(options.getTitle(), lookAndFeel.getAlertWindowTitleFont());
    text.append("\n\n" + options.getMessage(), messageFont);
    text.setJustification(juce::Justification::topLeft);
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths(text, static_cast<float>(w));
    const int iconSpace = 80, edgeGap = 10;
    return std::max(350, static_cast<int>(layout.getWidth()) + iconSpace + edgeGap * 4);
}
} // namespace

// The question before a preset file is replaced is as narrow as the other
// message boxes, with the folder and the file's name shortened in the
// middle, however long the name; on Linux the strip asks it also for a file
// chosen in the dialog (JUCE's own dialog would ask with the whole path).
TEST_F(PresetStrip, TheOverwriteQuestionIsAsNarrowAsTheOtherBoxes)
{
    const juce::Font font = juce::LookAndFeel::getDefaultLookAndFeel().getAlertWindowMessageFont();
    const juce::String ellipsis = juce::String::charToString(0x2026);
    const juce::File shortName = user.getChildFile("Pad.tovk");
    const juce::File longName = user.getChildFile(juce::String::repeatedString("x", 128) + ".tovk");

    for (const juce::File& file : { shortName, longName })
    {
        SCOPED_TRACE(file.getFileName().length());
        const juce::MessageBoxOptions question = Probe::replaceQuestion(file);
        EXPECT_EQ(question.getTitle(), "File already exists");
        const juce::String message = question.getMessage();
        EXPECT_TRUE(message.startsWith("There's already a file of that name.")) << message;
        const juce::String folderLine = lineStartingWith(message, "Folder: ");
        EXPECT_TRUE(folderLine.startsWith("Folder: /") && folderLine.endsWith("/Presets/User")) << folderLine;
        const juce::String fileLine = lineStartingWith(message, "File: ");
        if (file == longName)
        {
            EXPECT_TRUE(fileLine.startsWith("File: xxx") && fileLine.endsWith("xxx.tovk") && fileLine.contains(ellipsis))
                << fileLine;
        }
        else
        {
            EXPECT_EQ(fileLine, "File: Pad.tovk");
        }
        for (const juce::String& line : juce::StringArray::fromLines(message))
            EXPECT_LE(font.getStringWidthFloat(line), 400.0f) << line;

        const int width = boxWidth(question);
        const juce::MessageBoxOptions notice = juce::MessageBoxOptions()
                                                   .withIconType(juce::MessageBoxIconType::WarningIcon)
                                                   .withTitle("Preset not saved")
                                                   .withMessage(presetProblemMessage(PresetManager::Problem::nameTooLong,
                                                                                     "Quelbar", file, font, 400.0f))
                                                   .withButton("Choose another name")
                                                   .withButton("Cancel");
        // JUCE's own question, the whole path on one line.
        const int juceWidth = boxWidth(juce::MessageBoxOptions()
                                           .withIconType(juce::MessageBoxIconType::WarningIcon)
                                           .withTitle("File already exists")
                                           .withMessage("There's already a file called: " + file.getFullPathName()
                                                        + "\n\nAre you sure you want to overwrite it?")
                                           .withButton("Overwrite")
                                           .withButton("Cancel"));
        EXPECT_LE(width, 540);
        EXPECT_LE(std::abs(width - boxWidth(notice)), 20);
        if (file == longName)
        {
            EXPECT_GT(juceWidth, 2 * width) << "the measure does not tell a box that is too wide";
        }
    }

#if !JUCE_WINDOWS
    EXPECT_EQ(Probe::saveDialogFlags() & juce::FileBrowserComponent::warnAboutOverwriting, 0);
    for (const juce::File& file : { shortName, longName })
        writePreset(file, 1000.0f);
    for (const juce::File& chosen : { shortName, longName, longName.withFileExtension("") })
    {
        SCOPED_TRACE(chosen.getFileName().length());
        dialogs = {};
        Probe::chooseSaveFile(strip(), chosen);
        EXPECT_EQ(dialogs.questions, juce::Array<juce::File>(chosen.withFileExtension(".tovk")));
    }
#endif
}

// A chosen preset loads and shows; a file that is no preset loads nothing
// and says so; a cancelled dialog changes nothing.
TEST_F(PresetStrip, LoadingThroughTheDialog)
{
    const juce::File elsewhere = root.getChildFile("Pads").getChildFile("Soft.tovk");
    writePreset(elsewhere, 3300.0f);
    const juce::File text = user.getChildFile("Notes.tovk");
    writeFile(text, juce::MemoryBlock("some notes", 10));

    for (const juce::File& chosen : { juce::File(), text })
    {
        SCOPED_TRACE(chosen.getFullPathName());
        Probe::chooseLoadFile(strip(), chosen);
        EXPECT_EQ(shown(), " Quelbar ");
        EXPECT_EQ(manager().getListedFolder(), factory);
        EXPECT_NE(cutoff(), 3300.0f);
    }
    ASSERT_EQ(dialogs.notices.size(), 1);
    EXPECT_TRUE(dialogs.notices[0].startsWith("Preset not loaded: This file is not a preset of Quelbar.")
                && dialogs.notices[0].contains("\nFile: Notes.tovk")
                && lineStartingWith(dialogs.notices[0], "Folder: ").endsWith("/User"))
        << dialogs.notices[0];

    Probe::chooseLoadFile(strip(), elsewhere);
    EXPECT_EQ(cutoff(), 3300.0f);
    EXPECT_EQ(shown(), " Soft ");
    EXPECT_EQ(manager().getListedFolder(), root.getChildFile("Pads"));
    EXPECT_EQ(items(), juce::StringArray("Soft"));
}

// A program chosen by the host shows at the next tick, and the tick has the
// host told the current preset's name once, as the current program's.
TEST_F(PresetStrip, AHostProgramChangeShowsWithinOneTick)
{
    writePreset(factory.getChildFile("First.tovk"), 700.0f);
    writePreset(factory.getChildFile("Second.tovk"), 900.0f);
    strip();

    processor().setCurrentProgram(2);
    EXPECT_EQ(cutoff(), 900.0f);
    tick();
    EXPECT_EQ(shown(), " Second ");
    EXPECT_EQ(items(), juce::StringArray("First", "Second"));

    manager().setPresetName("Named");
    EXPECT_EQ(processor().getProgramName(0), "Quelbar");
    EXPECT_EQ(processor().getProgramName(1), "First");
    EXPECT_EQ(processor().getProgramName(2), "Named");
    EXPECT_EQ(processor().getProgramName(2), "Second");
}

// A program the host chooses whose preset is damaged does not become the
// current program: the host reads back the one that plays, its name and
// the sound stay, and the open strip says why, as it does for a preset of
// its own list that does not load. A good program after it loads; a failure
// while the strip is closed is not told when it opens.
TEST_F(PresetStrip, AHostProgramThatDoesNotLoadIsNotShownAsPlaying)
{
    writePreset(factory.getChildFile("A.tovk"), 100.0f);
    writePreset(factory.getChildFile("C.tovk"), 300.0f);
    juce::MemoryBlock cut = sourceState(200.0f);
    cut.setSize(cut.getSize() / 2);
    writeFile(factory.getChildFile("B.tovk"), cut);
    reopen();
    ASSERT_EQ(processor().getNumPrograms(), 4);
    ASSERT_EQ(processor().getProgramName(2), "B");

    // What the strip says when B fails from its own list.
    choosePreset("B");
    ASSERT_EQ(dialogs.notices.size(), 1);
    const juce::String notice = dialogs.notices[0];
    EXPECT_TRUE(notice.startsWith("Preset not loaded: This preset file is damaged")) << notice;
    dialogs.notices.clear();

    chooseProgram(1);
    tick();
    ASSERT_EQ(processor().getCurrentProgram(), 1);
    ASSERT_EQ(shown(), " A ");

    processor().hostProgramChanged = false;
    chooseProgram(2);
    EXPECT_EQ(processor().getCurrentProgram(), 1);
    EXPECT_FALSE(processor().hostProgramChanged.load());
    EXPECT_EQ(processor().currentProgramName.get(), "A");
    EXPECT_EQ(cutoff(), 100.0f);
    EXPECT_EQ(manager().getCurrentPreset().file, factory.getChildFile("A.tovk"));
    tick();
    EXPECT_EQ(shown(), " A ");
    EXPECT_EQ(processor().getProgramName(processor().getCurrentProgram()), "A");
    EXPECT_EQ(dialogs.notices, juce::StringArray(notice));
    tick();
    EXPECT_EQ(dialogs.notices.size(), 1) << "told twice";

    chooseProgram(3);
    EXPECT_EQ(processor().getCurrentProgram(), 3);
    EXPECT_EQ(cutoff(), 300.0f);
    tick();
    EXPECT_EQ(shown(), " C ");
    EXPECT_EQ(processor().currentProgramName.get(), "C");

    panel.reset();
    chooseProgram(2);
    EXPECT_EQ(processor().getCurrentProgram(), 3);
    EXPECT_EQ(cutoff(), 300.0f);
    tick();
    EXPECT_EQ(shown(), " C ");
    EXPECT_EQ(dialogs.notices.size(), 1) << "a failure while the strip was closed was told when it opened";
}

// Whatever the strip browses or shows, the host's programs are the Factory
// presets: each program's listed name is the preset that choosing it loads,
// and the strip then shows that preset as its list names it.
TEST_F(PresetStrip, EveryProgramLoadsThePresetItIsListedAs)
{
    writePreset(factory.getChildFile("A.tovk"), 100.0f);
    writePreset(factory.getChildFile("Beta.tovk"), 200.0f);
    writePreset(factory.getChildFile("Deep").getChildFile("C.tovk"), 300.0f);
    writePreset(user.getChildFile("Beta.tovk"), 400.0f);
    writePreset(user.getChildFile("X.tovk"), 500.0f);
    writePreset(user.getChildFile("Y.tovk"), 600.0f);
    writePreset(root.getChildFile("Pads").getChildFile("P.tovk"), 700.0f);
    reopen();
    ASSERT_EQ(processor().getNumPrograms(), 4);
    const struct
    {
        const char* name;
        juce::File file;
        float hertz;
    } programs[] = { { "A", factory.getChildFile("A.tovk"), 100.0f },
                     { "Beta", factory.getChildFile("Beta.tovk"), 200.0f },
                     { "C", factory.getChildFile("Deep").getChildFile("C.tovk"), 300.0f } };

    const struct
    {
        const char* label;
        std::function<void()> browse;
    } states[] = {
        { "Factory browsed", [&] { chooseCategory("Factory"); } },
        { "User browsed, a User preset loaded",
          [&] {
              chooseCategory("User");
              Probe::chooseLoadFile(strip(), user.getChildFile("X.tovk"));
          } },
        { "a preset of another category loaded",
          [&] { Probe::chooseLoadFile(strip(), root.getChildFile("Pads").getChildFile("P.tovk")); } },
        { "\"All\" shown", [&] { chooseCategory("All"); } },
        { "\"All\" shown, User's Beta chosen from it",
          [&] {
              chooseCategory("All");
              choosePreset("Beta (User)");
              ASSERT_EQ(cutoff(), 400.0f);
          } },
    };
    for (const auto& state : states)
    {
        SCOPED_TRACE(state.label);
        state.browse();
        tick();
        for (int program = 1; program <= 3; ++program)
        {
            SCOPED_TRACE(program);
            const auto& expected = programs[program - 1];
            const juce::String listed = processor().getProgramName(program);
            EXPECT_EQ(listed, expected.name);
            chooseProgram(program);
            tick();
            EXPECT_EQ(manager().getCurrentPresetName(), listed);
            EXPECT_EQ(manager().getCurrentPreset().file, expected.file);
            EXPECT_EQ(cutoff(), expected.hertz);
            const int item = manager().getPresetList()->paths.indexOf(expected.file);
            ASSERT_GE(item, 0);
            EXPECT_EQ(shown(), " " + items()[item] + " ");
            // Asked again later (the host shows its current program), the
            // current program still names what plays.
            tick();
            EXPECT_EQ(processor().getProgramName(program), listed);
        }
    }
}

// "<" and ">" go on from the place in the list of the preset that plays, as
// the box names it, in every way a preset comes to play: chosen in a
// category's list, chosen in "All" with two presets of one name, after Init,
// after a state the host restores, after a program the host chooses. Four
// steps each way reach four different presets, with the strip ticking in
// between as it does every 100 ms.
TEST_F(PresetStrip, StepsGoOnFromThePresetThatPlays)
{
    writePreset(factory.getChildFile("A.tovk"), 100.0f);
    writePreset(factory.getChildFile("Beta.tovk"), 200.0f);
    writePreset(factory.getChildFile("C.tovk"), 300.0f);
    writePreset(factory.getChildFile("D.tovk"), 400.0f);
    writePreset(user.getChildFile("Beta.tovk"), 500.0f);
    writePreset(user.getChildFile("E.tovk"), 600.0f);
    reopen();
    const auto choose = [&](const juce::String& text) {
        choosePreset(text);
        tick();
    };
    const auto place = [&](const juce::File& file) { return manager().getPresetList()->paths.indexOf(file); };
    const juce::File factoryBeta = factory.getChildFile("Beta.tovk");
    const juce::File userBeta = user.getChildFile("Beta.tovk");

    const struct
    {
        const char* label;
        std::function<int()> start; // makes a preset play; answers its place (-1 for none)
        const char* shownAtStart;
    } modes[] = {
        { "chosen in Factory's list",
          [&] {
              chooseCategory("Factory");
              choose("Beta");
              return place(factoryBeta);
          },
          "Beta" },
        { "chosen in \"All\", one of two of its name",
          [&] {
              chooseCategory("All");
              choose("Beta (User)");
              return place(userBeta);
          },
          "Beta (User)" },
        { "after Init, in \"All\"",
          [&] {
              chooseCategory("All");
              click("init");
              tick();
              return -1;
          },
          "Init" },
        { "after a restore of the preset that plays, in \"All\"",
          [&] {
              chooseCategory("All");
              choose("Beta (User)");
              restore(stateNamed("Beta", 500.0f));
              tick();
              return place(userBeta);
          },
          "Beta (User)" },
        { "after a restore of another preset, in \"All\"",
          [&] {
              chooseCategory("All");
              choose("Beta (User)");
              restore(stateNamed("C", 300.0f));
              tick();
              return place(factory.getChildFile("C.tovk"));
          },
          "C" },
        { "after a program change, in \"All\"",
          [&] {
              chooseCategory("All");
              choose("E");
              processor().setCurrentProgram(2); // Factory's Beta
              tick();
              return place(factoryBeta);
          },
          "Beta (Factory)" },
    };
    for (const auto& mode : modes)
    {
        SCOPED_TRACE(mode.label);
        for (const char* button : { "next", "previous" })
        {
            const int start = mode.start();
            EXPECT_EQ(shown(), " " + juce::String(mode.shownAtStart) + " ");
            expectFourSteps(button, start);
        }
    }
    EXPECT_TRUE(dialogs.notices.isEmpty()) << dialogs.notices.joinIntoString("\n");
}

// Presets of one name, in folders of equal names and beside a name that
// reads like a tagged one: in "All" each item reads differently, with as
// little of its folder's path as tells it apart; choosing one shows its
// text, and "<" and ">" go on from its place.
TEST_F(PresetStrip, NoTwoItemsReadTheSame)
{
    const struct
    {
        const char* label;
        std::vector<std::pair<const char*, const char*>> presets; // path under the root, the box's text in "All"
    } rows[] = {
        { "one name in two categories", { { "Factory/Lead", "Lead (Factory)" }, { "User/Lead", "Lead (User)" } } },
        { "in a category, and in a folder of that name in another",
          { { "Pads/Lead", "Lead (Pads)" }, { "Factory/Pads/Lead", "Lead (Factory/Pads)" } } },
        { "in two folders of one name", { { "Factory/Soft/Lead", "Lead (Factory/Soft)" }, { "User/Soft/Lead", "Lead (User/Soft)" } } },
        { "three of one name",
          { { "Factory/Soft/Lead", "Lead (Factory/Soft)" }, { "User/Soft/Lead", "Lead (User/Soft)" }, { "User/Lead", "Lead (User)" } } },
        { "a name that reads like a tagged one",
          { { "Factory/Beta", "Beta (Factory)" }, { "User/Beta", "Beta (User)" }, { "User/Beta (User)", "Beta (User) (User)" } } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.label);
        clearTree();
        float hertz = 100.0f;
        for (const char* other : { "A", "C", "D" })
            writePreset(factory.getChildFile(juce::String(other) + ".tovk"), hertz += 100.0f);
        for (const auto& [path, text] : row.presets)
            writePreset(root.getChildFile(juce::String(path) + ".tovk"), hertz += 100.0f);
        reopen();
        chooseCategory("All");

        const PresetManager::PresetListPtr list = manager().getPresetList();
        const juce::StringArray texts = items();
        ASSERT_EQ(texts.size(), list->paths.size());
        EXPECT_EQ(std::set<juce::String>(texts.begin(), texts.end()).size(), static_cast<size_t>(texts.size()))
            << texts.joinIntoString(" | ");
        for (const auto& [path, text] : row.presets)
        {
            SCOPED_TRACE(path);
            const int place = list->paths.indexOf(root.getChildFile(juce::String(path) + ".tovk"));
            ASSERT_GE(place, 0);
            EXPECT_EQ(texts[place], juce::String(text));
            for (const char* button : { "next", "previous" })
            {
                choosePreset(place);
                tick();
                EXPECT_EQ(manager().getCurrentPreset().file, list->paths[place]);
                EXPECT_EQ(shown(), " " + juce::String(text) + " ");
                expectFourSteps(button, place);
            }
        }
    }
    EXPECT_TRUE(dialogs.notices.isEmpty()) << dialogs.notices.joinIntoString("\n");
}

// The box's texts of lists made at random from a few names and folders,
// brackets among them, against the rules: no two texts alike; each is its
// name, or the name with a tail of its folder's path in brackets, or with
// the whole path and its place in the list (" #3"); and a tag is there only
// because the text without its first folder reads like another item's text
// at some length up to the one it shows.
TEST(PresetBoxTexts, RandomListsKeepTheRules)
{
    const char* names[] = { "Lead", "Lead", "Pad", "Beta", "Lead (Pads)", "Lead (Factory/Pads)", "Beta (User)",
                            "Lead (User) #2", "Lead (a (b))", "Lead (a" };
    const char* folders[] = { "Factory", "User", "Pads", "Soft", "a (b)", "b)", "Lead" };
    std::mt19937 random(20261213u);
    const auto pick = [&random](const auto& from) { return from[random() % std::size(from)]; };

    // An item's text with `level` folders of its path (past the path's
    // length: the whole path and its place).
    const auto textAt = [](const juce::String& name, const juce::StringArray& path, int place, int level) {
        if (level == 0)
            return name;
        const int depth = path.size();
        return name + " (" + path.joinIntoString("/", depth - std::min(level, depth)) + ")"
               + (level > depth ? " #" + juce::String(place + 1) : juce::String());
    };

    int tagged = 0, numbered = 0;
    for (int round = 0; round < 10000; ++round)
    {
        SCOPED_TRACE(testing::Message() << "round " << round);
        PresetManager::PresetList list;
        std::vector<juce::StringArray> paths;
        const int count = 2 + static_cast<int>(random() % 10);
        for (int i = 0; i < count; ++i)
        {
            juce::StringArray path;
            for (int depth = 1 + static_cast<int>(random() % 3); depth > 0; --depth)
                path.add(pick(folders));
            list.names.add(pick(names));
            list.folders.add(path.joinIntoString("/"));
            paths.push_back(path);
        }
        const juce::StringArray texts = Probe::itemTextsOf(list);
        ASSERT_EQ(texts.size(), count);

        std::vector<int> levels(static_cast<size_t>(count), -1);
        for (int i = 0; i < count; ++i)
        {
            for (int level = 0; level <= paths[static_cast<size_t>(i)].size() + 1 && levels[static_cast<size_t>(i)] < 0; ++level)
                if (texts[i] == textAt(list.names[i], paths[static_cast<size_t>(i)], i, level))
                    levels[static_cast<size_t>(i)] = level;
            ASSERT_GE(levels[static_cast<size_t>(i)], 0) << "\"" << texts[i] << "\" is no text of " << list.names[i] << " in "
                                                         << list.folders[i];
            for (int j = 0; j < i; ++j)
                ASSERT_NE(texts[i], texts[j]) << "items " << j << " and " << i << " read the same";
        }
        for (int i = 0; i < count; ++i)
        {
            const int level = levels[static_cast<size_t>(i)];
            if (level == 0)
                continue;
            ++tagged;
            numbered += level > paths[static_cast<size_t>(i)].size() ? 1 : 0;
            const juce::String shorter = textAt(list.names[i], paths[static_cast<size_t>(i)], i, level - 1);
            bool needed = false;
            for (int j = 0; j < count && !needed; ++j)
                for (int other = 0; j != i && other <= levels[static_cast<size_t>(j)] && !needed; ++other)
                    needed = textAt(list.names[j], paths[static_cast<size_t>(j)], j, other) == shorter;
            EXPECT_TRUE(needed) << "\"" << texts[i] << "\" is longer than it needs to be";
        }
        if (testing::Test::HasFailure())
            return;
    }
    // Lists enough of which need tags, and some their numbers (with this
    // seed about 36,000 and 1,100).
    EXPECT_GT(tagged, 20000);
    EXPECT_GT(numbered, 500);
}

// A state restored by the host while the strip is open (a project reopened,
// an undo) shows its preset's name at the next tick; "Init" stays.
TEST_F(PresetStrip, AHostRestoreShowsItsNameWithinOneTick)
{
    writePreset(factory.getChildFile("First.tovk"), 700.0f);
    source->presetManager.setPresetName("Restored");
    setHostValue(*source, "AACutoff", 1500.0f);
    juce::MemoryBlock restored;
    source->getStateInformation(restored);

    choosePreset(0);
    ASSERT_EQ(shown(), " First ");

    processor().setStateInformation(restored.getData(), static_cast<int>(restored.getSize()));
    EXPECT_EQ(cutoff(), 1500.0f);
    tick();
    EXPECT_EQ(shown(), " Restored ");

    // A program change and a restore within one tick: the later one shows,
    // at that tick.
    reopen();
    processor().setCurrentProgram(1);
    restore(stateNamed("Later", 1600.0f));
    tick();
    EXPECT_EQ(shown(), " Later ");
    restore(stateNamed("Earlier", 1700.0f));
    processor().setCurrentProgram(1);
    tick();
    EXPECT_EQ(shown(), " First ");
    EXPECT_EQ(cutoff(), 700.0f);

    // "Init" stays through a restore, not through a program change.
    click("init");
    restore(stateNamed("Restored", 1500.0f));
    tick();
    EXPECT_EQ(shown(), " Init ");
    processor().setCurrentProgram(1);
    tick();
    EXPECT_EQ(shown(), " First ");
}

// A preset loaded through the dialog from a folder inside a category keeps
// that category's list, and the next step goes on in it.
TEST_F(PresetStrip, ALoadFromInsideACategoryKeepsItsList)
{
    writePreset(user.getChildFile("Mine.tovk"), 1000.0f);
    writePreset(user.getChildFile("Sub").getChildFile("Deep.tovk"), 2000.0f);
    writePreset(factory.getChildFile("Other.tovk"), 3000.0f);
    strip();

    Probe::chooseLoadFile(strip(), user.getChildFile("Sub").getChildFile("Deep.tovk"));
    tick();
    EXPECT_EQ(shown(), " Deep ");
    EXPECT_EQ(manager().getListedFolder(), user);
    EXPECT_EQ(items(), juce::StringArray("Deep", "Mine"));

    click("next");
    tick();
    EXPECT_EQ(shown(), " Mine ");
    EXPECT_EQ(cutoff(), 1000.0f);
}

// A category is the folder of that name in the preset root, also while the
// root itself is browsed; "All" lists the whole tree.
TEST_F(PresetStrip, CategoriesAreFoldersOfTheRoot)
{
    touch(factory.getChildFile("F.tovk"));
    touch(user.getChildFile("U.tovk"));
    manager().setCurrentFolder(root);
    EXPECT_EQ(items(), juce::StringArray("F", "U"));

    const struct
    {
        const char* category;
        juce::File browsed;
        bool showAll;
        juce::StringArray listed;
    } choices[] = {
        { "User", user, false, { "U" } },
        { "Factory", factory, false, { "F" } },
        { "All", factory, true, { "F", "U" } },
        { "User", user, false, { "U" } },
    };
    for (const auto& c : choices)
    {
        SCOPED_TRACE(c.category);
        chooseCategory(c.category);
        EXPECT_EQ(manager().getListedFolder(), c.browsed);
        EXPECT_EQ(manager().getShowAll(), c.showAll);
        EXPECT_EQ(items(), c.listed);
        EXPECT_EQ(Probe::categoryBox(strip()).getText(), " ");
    }
}

// At the strip's usual size.
TEST_F(PresetStrip, Layout)
{
    const std::pair<const char*, juce::Rectangle<int>> bounds[] = {
        { "save", { 37, 10, 49, 49 } },      { "load", { 105, 10, 49, 49 } },   { "init", { 229, 10, 94, 49 } },
        { "folder", { 1340, 10, 52, 52 } },  { "category", { 1340, 10, 52, 52 } }, { "preset", { 470, 10, 940, 49 } },
        { "previous", { 421, 0, 56, 63 } },  { "next", { 1396, 0, 56, 63 } },
    };
    for (const auto& [name, expected] : bounds)
        EXPECT_EQ(Probe::child(strip(), name).getBounds(), expected) << name;
    EXPECT_EQ(Probe::child(strip(), "previous").getHelpText(), "previous Preset");
}

// A long preset name is shortened to end before the folder icon (and to
// start after "<"), the text centred on the bar, as the strip is drawn in
// editors of 940 x 530 and 1880 x 1060: no pixel from the folder icon's left
// edge on differs from the strip showing no name, and the text reaches
// close to the icon.
TEST_F(PresetStrip, ALongNameEndsBeforeTheFolderIcon)
{
    const auto snapshot = [this](const juce::String& name, float scale) {
        manager().setPresetName(name);
        makeStrip();
        strip().applyTheme("Track Light");
        return strip().createComponentSnapshot(strip().getLocalBounds(), true, scale);
    };
    for (const float scale : { 0.5f, 1.0f }) // of the editor's 1880 x 1060 design
    {
        SCOPED_TRACE(scale);
        const juce::Image named = snapshot(juce::String::repeatedString("Wide Pad ", 30), scale);
        const juce::Image blank = snapshot(" ", scale);
        const juce::Rectangle<int> box = Probe::child(strip(), "preset").getBounds() * scale;
        const int folderLeft = static_cast<int>(Probe::child(strip(), "folder").getX() * scale);
        const int previousRight = static_cast<int>(Probe::child(strip(), "previous").getRight() * scale);

        int first = named.getWidth(), last = -1;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = 0; x < named.getWidth(); ++x)
                if (named.getPixelAt(x, y) != blank.getPixelAt(x, y))
                {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        EXPECT_LT(last, folderLeft);
        EXPECT_GE(first, previousRight);
        EXPECT_GT(last, folderLeft - box.getHeight());
    }
}

namespace
{
// The colour most pixels of an icon's opaque middle have, and their share.
juce::Colour iconColour(const juce::Image& image, juce::Rectangle<int> area, const juce::Image& icon)
{
    std::map<juce::uint32, int> counts;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            // The icon scaled into the area (a square area here, and the Init
            // icon centred in its own).
            const int ix = x * icon.getWidth() / area.getWidth();
            const int iy = y * icon.getWidth() / area.getWidth()
                           - (area.getHeight() * icon.getWidth() / area.getWidth() - icon.getHeight()) / 2;
            if (iy >= 0 && iy < icon.getHeight() && icon.getPixelAt(ix, iy).getAlpha() == 255
                && (ix == 0 || icon.getPixelAt(ix - 1, iy).getAlpha() == 255)
                && (ix + 1 >= icon.getWidth() || icon.getPixelAt(ix + 1, iy).getAlpha() == 255))
                ++counts[image.getPixelAt(area.getX() + x, area.getY() + y).getARGB()];
        }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? juce::Colour() : juce::Colour(most->first);
}

juce::Image embedded(const char* resource)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource(resource, size);
    return data != nullptr ? juce::ImageCache::getFromMemory(data, size) : juce::Image();
}
} // namespace

// Every theme draws the strip in one of the two track styles: the bar and
// the save, load and init icons in its menu background, icons that darken
// (light style) or brighten (dark style) under the mouse, a black folder.
// Both styles are written to preset-strip.png for a person to look at,
// showing one of two presets of one name in folders of one name, as the
// list names it.
TEST_F(PresetStrip, ThemesGiveTheTwoTrackStyles)
{
    const juce::uint32 white = 0xffffffff, grey = 0xff555555;
    const std::pair<const char*, juce::uint32> themes[] = {
        { "Light", white },      { "Blue Light", white },  { "Red Light", white }, { "Green Light", white },
        { "Purple Light", white }, { "Valdorian", white }, { "Track Light", white }, { "Dark", grey },
        { "Blue Dark", grey },   { "Red Dark", grey },     { "Green Dark", grey }, { "Purple Dark", grey },
        { "Royal", grey },       { "Nature", grey },       { "Evil", grey },       { "Track Dark", grey },
        { "light", grey },       // not a theme: the style stays
    };
    EXPECT_EQ(std::size(themes), theme_names::all.size() + 1) << "a row for every theme";
    for (const auto& [theme, colour] : themes)
    {
        strip().applyTheme(theme);
        EXPECT_EQ(Probe::themeColour(strip()).getARGB(), colour) << theme;
        EXPECT_EQ(Probe::lookAndFeel(strip()).isTrackStyle, juce::String(theme) != "light") << theme;
    }

    writePreset(factory.getChildFile("Soft").getChildFile("Warm Pad.tovk"), 500.0f);
    writePreset(user.getChildFile("Soft").getChildFile("Warm Pad.tovk"), 600.0f);
    tick();
    chooseCategory("All");
    choosePreset("Warm Pad (User/Soft)");
    ASSERT_EQ(shown(), " Warm Pad (User/Soft) ");

    std::vector<juce::Image> snapshots;
    for (const char* theme : { "Valdorian", "Blue Dark" })
    {
        SCOPED_TRACE(theme);
        strip().applyTheme(theme);
        const juce::Colour bar = Probe::themeColour(strip());
        const juce::Image image = strip().createComponentSnapshot(strip().getLocalBounds(), true, 1.0f);
        snapshots.push_back(image);

        EXPECT_EQ(image.getPixelAt(3, 3), juce::Colour(0xff000000));
        EXPECT_EQ(image.getPixelAt(1860, 35), juce::Colour(0xff000000));
        EXPECT_TRUE(isNear(image.getPixelAt(440, 55), bar, 2)) << image.getPixelAt(440, 55).toDisplayString(true);
        EXPECT_TRUE(isNear(image.getPixelAt(1420, 14), bar, 2)) << image.getPixelAt(1420, 14).toDisplayString(true);

        const std::pair<const char*, const char*> icons[] = {
            { "save", "Save_png" }, { "load", "Load_png" }, { "init", "Init_png" }, { "folder", "Folder_png" },
        };
        for (const auto& [button, resource] : icons)
        {
            SCOPED_TRACE(button);
            const juce::Image icon = embedded(resource);
            juce::Button& b = dynamic_cast<juce::Button&>(Probe::child(strip(), button));
            const juce::Colour normal = iconColour(image, b.getBounds(), icon);
            // The theme colour on the strip's black, the black folder on the
            // theme colour, each readable on what it lies on ("Blue Dark"
            // gives the strip a grey too dark for either).
            const juce::Colour drawn = juce::String(button) == "folder"
                                           ? readableOn(juce::Colour(0xff000000), bar)
                                           : readableOn(bar, juce::Colour(0xff000000));
            EXPECT_TRUE(isNear(normal, drawn, 2)) << normal.toDisplayString(true);
            EXPECT_GE(contrastRatio(drawn, juce::String(button) == "folder" ? bar : juce::Colour(0xff000000)),
                      minimumTextContrast);

            b.setState(juce::Button::buttonOver);
            const juce::Image hovered = strip().createComponentSnapshot(strip().getLocalBounds(), true, 1.0f);
            b.setState(juce::Button::buttonNormal);
            const float over = iconColour(hovered, b.getBounds(), icon).getBrightness();
            if (normal.getBrightness() >= 0.5f)
            {
                EXPECT_LT(over, normal.getBrightness() * 0.75f);
            }
            else
            {
                EXPECT_GT(over, normal.getBrightness() + 0.1f);
            }
        }
    }

    EXPECT_TRUE(writeImagesOneAboveAnother(juce::File(QUELBAR_PRESET_STRIP_PNG), { snapshots[0], snapshots[1] }));
}

// The embedded icons at their sizes, white on transparent, are what
// quelbar_images draws.
TEST(PresetStripIcons, AreTheGeneratorsDrawings)
{
    const struct
    {
        const char* file;
        const char* resource;
        int width, height;
    } icons[] = {
        { "Save.png", "Save_png", 512, 512 },
        { "Load.png", "Load_png", 512, 512 },
        { "Init.png", "Init_png", 294, 97 },
        { "Folder.png", "Folder_png", 512, 512 },
    };
    for (const auto& icon : icons)
    {
        SCOPED_TRACE(icon.file);
        const juce::Image image = embedded(icon.resource);
        const juce::Image drawn = preset_images::draw(icon.file);
        ASSERT_TRUE(image.isValid());
        ASSERT_EQ(image.getWidth(), icon.width);
        ASSERT_EQ(image.getHeight(), icon.height);
        ASSERT_EQ(drawn.getBounds(), image.getBounds());

        int opaque = 0, clear = 0, differing = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const juce::Colour pixel = image.getPixelAt(x, y);
                opaque += pixel.getAlpha() == 255 ? 1 : 0;
                clear += pixel.getAlpha() == 0 ? 1 : 0;
                if (pixel.getAlpha() >= 64) // fainter edge pixels lose precision in the premultiplied image
                {
                    EXPECT_GE(std::min({ pixel.getRed(), pixel.getGreen(), pixel.getBlue() }), 250) << x << ", " << y;
                }
                differing += std::abs(pixel.getAlpha() - drawn.getPixelAt(x, y).getAlpha()) > 1 ? 1 : 0;
            }
        EXPECT_GT(opaque, image.getWidth() * image.getHeight() / 10);
        EXPECT_GT(clear, image.getWidth() * image.getHeight() / 4);
        EXPECT_EQ(differing, 0) << "resources/" << icon.file << " is not what quelbar_images draws";
    }
}

// A library of 10,000 presets in ten folders: a tick of an idle strip must
// not search them. Reports the times of a search, of an idle tick and of a
// tick after a change (a search and a new menu).
TEST_F(PresetStrip, TenThousandPresets)
{
    using clock = std::chrono::steady_clock;
    const auto milliseconds = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };

    for (int folder = 0; folder < 10; ++folder)
        for (int i = 0; i < 1000; ++i)
            touch(factory.getChildFile(juce::String::formatted("Bank %d", folder))
                      .getChildFile(juce::String::formatted("Preset %d-%03d.tovk", folder, i)));
    ageFolders(root);

    auto start = clock::now();
    strip();
    const double opening = milliseconds(clock::now() - start);
    ASSERT_EQ(Probe::presetBox(strip()).getNumItems(), 10000);

    start = clock::now();
    manager().refreshPresetList();
    const double search = milliseconds(clock::now() - start);

    std::vector<double> ticks;
    for (int i = 0; i < 20; ++i)
    {
        start = clock::now();
        strip().timerCallback();
        ticks.push_back(milliseconds(clock::now() - start));
    }
    std::sort(ticks.begin(), ticks.end());
    const double idleTick = ticks[ticks.size() / 2];

    touch(factory.getChildFile("Bank 3").getChildFile("Added.tovk"));
    start = clock::now();
    strip().timerCallback();
    const double changedTick = milliseconds(clock::now() - start);
    EXPECT_EQ(Probe::presetBox(strip()).getNumItems(), 10001);

    std::printf("10,000 presets: strip opened in %.1f ms; a search takes %.1f ms; an idle tick %.3f ms "
                "(median of 20); a tick after a change %.1f ms\n",
                opening, search, idleTick, changedTick);
    RecordProperty("search_ms", std::to_string(search));
    RecordProperty("idle_tick_ms", std::to_string(idleTick));
    RecordProperty("changed_tick_ms", std::to_string(changedTick));
    EXPECT_LT(idleTick, search / 20.0);
}
