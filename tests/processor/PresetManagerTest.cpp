// The preset library: the folder tree and its categories, the preset list,
// which folders may be browsed, loading (and refusing) preset files, saving
// them safely, names, the Init preset and file names made from preset names.
#include "presets/PresetManager.h"
#include "presets/DurableFile.h"
#include "processor/StateBlock.h"
#include "ProcessorProbe.h"
#include "StateBlockText.h"
#include "../FilePermissions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Readable failure messages.
namespace juce
{
static void PrintTo(const File& file, std::ostream* os)
{
    *os << file.getFullPathName();
}

static void PrintTo(const StringArray& strings, std::ostream* os)
{
    *os << "{" << strings.joinIntoString("|") << "}";
}

static void PrintTo(const MemoryBlock& bytes, std::ostream* os)
{
    *os << bytes.getSize() << " bytes: " << bytes.toString().substring(0, 40);
}

template <typename Element>
void PrintTo(const Array<Element>& elements, std::ostream* os)
{
    *os << "{";
    for (const Element& element : elements)
    {
        PrintTo(element, os);
        *os << " ";
    }
    *os << "}";
}
} // namespace juce

namespace
{
using Problem = PresetManager::Problem;

// The processor with its own state handling, which can be handed a state of
// the test's choosing to save, and counts the restores it is asked for.
struct CountingProcessor : TovkAudioProcessor
{
    void getStateInformation(juce::MemoryBlock& destData) override
    {
        if (givenState)
            destData.replaceAll(givenState->getData(), givenState->getSize());
        else
            TovkAudioProcessor::getStateInformation(destData);
    }

    void setStateInformation(const void* data, int sizeInBytes) override
    {
        ++restores;
        TovkAudioProcessor::setStateInformation(data, sizeInBytes);
    }

    std::optional<juce::MemoryBlock> givenState;
    int restores = 0;
};

juce::MemoryBlock bytesOf(const std::string& text)
{
    return juce::MemoryBlock(text.data(), text.size());
}

void writeFile(const juce::File& file, const juce::MemoryBlock& bytes)
{
    ASSERT_TRUE(file.getParentDirectory().createDirectory().wasOk()) << file.getFullPathName();
    ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize())) << file.getFullPathName();
}

juce::MemoryBlock readFile(const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    return bytes;
}

fs::path pathOf(const juce::File& file)
{
    return fs::path(file.getFullPathName().toStdString());
}

float cutoff(TovkAudioProcessor& p)
{
    return hostValue(p, "AACutoff");
}

void setCutoff(TovkAudioProcessor& p, float hertz)
{
    setHostValue(p, "AACutoff", hertz);
}

juce::StringArray names(const juce::Array<juce::File>& files)
{
    juce::StringArray result;
    for (const juce::File& file : files)
        result.add(file.getFileNameWithoutExtension());
    return result;
}

juce::StringArray listedNames(const PresetManager& manager)
{
    return names(manager.getPresetPaths());
}

// A save's file calls as the system makes them, each noted with the file
// or folder it is about; the step named `failing` answers `failure` instead
// (a failing close still closes).
struct RecordedCalls : durable_file::FileCalls
{
    using Handle = durable_file::Handle;

    std::error_code create(const fs::path& file, Handle& handle) override
    {
        return step("create", file, [&] { return FileCalls::create(file, handle); });
    }
    std::error_code write(Handle handle, const void* data, size_t size) override
    {
        written += size;
        return step("write", {}, [&] { return FileCalls::write(handle, data, size); });
    }
    std::error_code flush(Handle handle) override
    {
        return step("flush", {}, [&] { return FileCalls::flush(handle); });
    }
    std::error_code close(Handle handle) override
    {
        const std::error_code closed = FileCalls::close(handle);
        return step("close", {}, [&] { return closed; });
    }
    std::error_code rename(const fs::path& from, const fs::path& to) override
    {
        return step("rename", to, [&] { return FileCalls::rename(from, to); });
    }
    std::error_code flushFolder(const fs::path& folder) override
    {
        return step("flush folder", folder, [&] { return FileCalls::flushFolder(folder); });
    }

    std::error_code step(const std::string& name, const fs::path& about, const std::function<std::error_code()>& call)
    {
        steps.push_back(name);
        paths.push_back(about);
        return name == failing ? failure : call();
    }

    std::vector<std::string> steps;
    std::vector<fs::path> paths; // per step, empty for the calls on the open file
    size_t written = 0;
    std::string failing;
    std::error_code failure;
};

// Each test starts without a preset tree; its processor's manager makes one.
class PresetLibrary : public testing::Test
{
protected:
    void SetUp() override
    {
        clear();
        processor = std::make_unique<CountingProcessor>();
    }

    void TearDown() override
    {
        processor.reset();
        clear();
    }

    void clear()
    {
        root.getParentDirectory().getParentDirectory().deleteRecursively(); // "Vostrelka"
        elsewhere.deleteRecursively();
    }

    PresetManager& manager() { return processor->presetManager; }

    // Saving file fails for that reason and leaves name, folder and the
    // files under the root as they were.
    void expectFailedSave(const juce::File& file, Problem expected)
    {
        const auto everything = [this] {
            juce::Array<juce::File> files = root.findChildFiles(juce::File::findFilesAndDirectories, true, "*");
            files.sort();
            return files;
        };
        const juce::Array<juce::File> before = everything();
        manager().setCurrentFolder(factory);
        manager().setPresetName("Before");

        Problem problem = Problem::none;
        EXPECT_FALSE(manager().savePreset(file, &problem));
        EXPECT_EQ(problem, expected);
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(manager().getCurrentPresetName(), "Before");
        EXPECT_EQ(manager().getListedFolder(), factory);
    }

    const juce::File root = PresetManager::presetRoot("Quelbar");
    const juce::File factory = root.getChildFile("Factory");
    const juce::File user = root.getChildFile("User");
    const juce::File elsewhere = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("elsewhere");
    std::unique_ptr<CountingProcessor> processor;
};
} // namespace

TEST_F(PresetLibrary, AFreshTreeHasItsFoldersAndNoPresets)
{
    const juce::File documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    EXPECT_EQ(root.getRelativePathFrom(documents), "Vostrelka/Quelbar/Presets");
    EXPECT_TRUE(factory.isDirectory());
    EXPECT_TRUE(user.isDirectory());
    EXPECT_FALSE(root.getChildFile("Init").exists());

    EXPECT_EQ(manager().getCategories(), juce::StringArray("All", "Factory", "User"));
    EXPECT_EQ(manager().getNumPresets(), 0);
    EXPECT_EQ(manager().getListedFolder(), factory);
    EXPECT_EQ(manager().getCurrentPresetName(), "Quelbar");
    EXPECT_EQ(processor->getNumPrograms(), 1);
}

// "All", "Factory" and "User" lead, "Init" is left out, the other folders
// follow in listing order (here compared as a set), files are no category.
TEST_F(PresetLibrary, CategoriesPutAllFactoryAndUserFirst)
{
    const struct
    {
        const char* label;
        juce::StringArray make, remove;
        juce::StringArray expectedFirst, expectedOthers;
    } cases[] = {
        { "fresh", {}, {}, { "All", "Factory", "User" }, {} },
        { "more folders", { "Pads", "Init", "Bass", ".hidden" }, {}, { "All", "Factory", "User" }, { ".hidden", "Bass", "Pads" } },
        { "a folder named All", { "All" }, {}, { "All", "Factory", "User" }, { "All" } },
        { "no Factory", { "Keys" }, { "Factory" }, { "All", "User" }, { "Keys" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        root.deleteRecursively();
        for (const juce::String& folder : juce::StringArray { "Factory", "User" })
            root.getChildFile(folder).createDirectory();
        for (const juce::String& folder : c.make)
            root.getChildFile(folder).createDirectory();
        for (const juce::String& folder : c.remove)
            root.getChildFile(folder).deleteRecursively();
        writeFile(root.getChildFile("Loose.tovk"), bytesOf("x"));

        manager().refreshCategories();
        juce::StringArray categories = manager().getCategories();
        ASSERT_EQ(categories.size(), c.expectedFirst.size() + c.expectedOthers.size());
        juce::StringArray others;
        others.addArray(categories, c.expectedFirst.size());
        categories.removeRange(c.expectedFirst.size(), categories.size());
        others.sort(false);
        EXPECT_EQ(categories, c.expectedFirst);
        EXPECT_EQ(others, c.expectedOthers);
    }
}

// Code-point order, case-sensitive; only "Init" exactly is left out, at any
// depth; files of other extensions are not presets.
TEST_F(PresetLibrary, ListsByCodePointLeavingOutInit)
{
    for (const char* file : { "b.tovk", "A.tovk", "a.tovk", "Init.tovk", "init.tovk", "Old/Init.tovk", "zeta.TOVK", "notes.txt" })
        writeFile(factory.getChildFile(file), bytesOf("x"));

    manager().refreshPresetList();
    EXPECT_EQ(listedNames(manager()), juce::StringArray("A", "a", "b", "init"));
    EXPECT_EQ(manager().getPresetName(0), "A");
    EXPECT_EQ(manager().getPresetName(-1), "");
    EXPECT_EQ(manager().getPresetName(4), "");
    EXPECT_EQ(manager().getPresetPath(4), juce::File());
}

// Only regular files are presets (through a link too): pipes, devices and
// links to them or to nothing are neither listed nor counted as programs.
TEST_F(PresetLibrary, ListsOnlyRegularFiles)
{
    writeFile(factory.getChildFile("Real.tovk"), bytesOf("x"));
    ASSERT_EQ(mkfifo(factory.getChildFile("Pipe.tovk").getFullPathName().toRawUTF8(), 0600), 0);
    fs::create_symlink(pathOf(factory.getChildFile("Real.tovk")), pathOf(factory.getChildFile("Link.tovk")));
    fs::create_symlink(pathOf(factory.getChildFile("Pipe.tovk")), pathOf(factory.getChildFile("PipeLink.tovk")));
    fs::create_symlink("/dev/null", pathOf(factory.getChildFile("Device.tovk")));
    fs::create_symlink(pathOf(factory.getChildFile("Gone")), pathOf(factory.getChildFile("Gone.tovk")));

    manager().refreshPresetList();
    EXPECT_EQ(listedNames(manager()), juce::StringArray("Link", "Real"));
    EXPECT_EQ(TovkAudioProcessor().getNumPrograms(), 3);
}

// Presets of one name in different folders stand together; showing all
// lists the whole tree.
TEST_F(PresetLibrary, EqualNamesStandTogetherAndAllShowsTheTree)
{
    const juce::File warm = factory.getChildFile("Warm.tovk");
    const juce::File oldWarm = factory.getChildFile("Old").getChildFile("Warm.tovk");
    for (const juce::File& file : { warm, oldWarm, factory.getChildFile("Zed.tovk"), factory.getChildFile("Old/Alpha.tovk"),
                                    user.getChildFile("Mine.tovk") })
        writeFile(file, bytesOf("x"));

    manager().refreshPresetList();
    EXPECT_EQ(listedNames(manager()), juce::StringArray("Alpha", "Warm", "Warm", "Zed"));
    const juce::Array<juce::File> listed = manager().getPresetPaths();
    EXPECT_TRUE((listed[1] == warm && listed[2] == oldWarm) || (listed[1] == oldWarm && listed[2] == warm));

    manager().setShowAll(true);
    manager().refreshPresetList();
    EXPECT_EQ(listedNames(manager()), juce::StringArray("Alpha", "Mine", "Warm", "Warm", "Zed"));
}

// Only the root and its direct sub-folders may be browsed, judged after
// resolving links and "..": anything else browses Factory. getCurrentFolder
// also sends the root itself back to Factory.
// A list once taken stays as it is for whoever holds it; a search started
// before the list in place never replaces it, and a search stopped on its
// way gives no list.
TEST_F(PresetLibrary, ListsAreSwappedWholeInTheOrderTheSearchesStarted)
{
    writeFile(factory.getChildFile("A.tovk"), bytesOf("a"));
    manager().refreshPresetList();
    const PresetManager::PresetListPtr held = manager().getPresetList();
    const PresetManager::PresetListPtr older = manager().searchPresets();

    writeFile(factory.getChildFile("B.tovk"), bytesOf("b"));
    manager().refreshPresetList();
    const juce::uint32 generation = manager().getPresetListGeneration();
    manager().adoptPresetList(older);
    manager().adoptPresetList(manager().searchPresets([] { return true; }));

    EXPECT_EQ(manager().searchPresets([] { return true; }), nullptr);
    EXPECT_EQ(manager().getPresetListGeneration(), generation);
    EXPECT_EQ(listedNames(manager()), juce::StringArray("A", "B"));
    EXPECT_EQ(processor->getProgramName(2), "B");
    EXPECT_EQ(held->names, juce::StringArray("A"));
    EXPECT_EQ(held->paths, juce::Array<juce::File>(factory.getChildFile("A.tovk")));
}

// The host asks for program names on a thread of its own while the list is
// searched again and swapped: every name comes whole from one of the lists.
TEST_F(PresetLibrary, ProgramNamesWhileTheListIsSwapped)
{
    for (int i = 0; i < 20; ++i)
        writeFile(factory.getChildFile(juce::String::formatted("A%02d.tovk", i)), bytesOf("a"));
    manager().refreshPresetList();

    std::atomic<bool> done { false };
    std::atomic<int> asked { 0 };
    std::vector<juce::String> strange;
    std::thread host([&] {
        while (!done.load())
            for (int program = 1; program <= 21; ++program, ++asked)
                if (const juce::String name = processor->getProgramName(program);
                    name.isNotEmpty() && !(name.length() == 3 && (name[0] == 'A' || name[0] == 'B')))
                    strange.push_back(name);
    });
    for (int round = 0; round < 40; ++round)
    {
        const juce::String from = round % 2 == 0 ? "A" : "B";
        const juce::String to = round % 2 == 0 ? "B" : "A";
        for (int i = 0; i < 20; i += 2)
            factory.getChildFile(juce::String::formatted("%s%02d.tovk", from.toRawUTF8(), i))
                .moveFileTo(factory.getChildFile(juce::String::formatted("%s%02d.tovk", to.toRawUTF8(), i)));
        manager().refreshPresetList();
    }
    while (asked.load() < 1000)
        std::this_thread::yield();
    done = true;
    host.join();
    EXPECT_TRUE(strange.empty()) << strange.front();
    EXPECT_EQ(manager().getNumPresets(), 20);
}

TEST_F(PresetLibrary, BrowsesOnlyTheRootAndItsDirectSubFolders)
{
    ASSERT_TRUE(elsewhere.getChildFile("outside").createDirectory().wasOk());
    fs::create_directory_symlink(pathOf(root), pathOf(elsewhere.getChildFile("toRoot")));
    fs::create_directory_symlink(pathOf(elsewhere.getChildFile("outside")), pathOf(root.getChildFile("Escape")));
    const juce::File viaLink = elsewhere.getChildFile("toRoot");

    const struct
    {
        const char* label;
        juce::File folder;
        juce::File expected;
        juce::File expectedCurrent;
    } cases[] = {
        { "root", root, root, factory },
        { "Factory", factory, factory, factory },
        { "a category not made yet", root.getChildFile("Later"), root.getChildFile("Later"), root.getChildFile("Later") },
        { "deeper", factory.getChildFile("Old"), factory, factory },
        { "outside", elsewhere.getChildFile("outside"), factory, factory },
        { "the root's parent", root.getParentDirectory(), factory, factory },
        { "User/../Factory", root.getChildFile("User/../Factory"), factory, factory },
        { "User/../..", root.getChildFile("User/../.."), factory, factory },
        { "a link to the root", viaLink, root, factory },
        { "a category through that link", viaLink.getChildFile("Factory"), factory, factory },
        { "a link out of the tree", root.getChildFile("Escape"), factory, factory },
        { "relative", juce::File::createFileWithoutCheckingPath("User"), factory, factory },
        { "empty", juce::File(), factory, factory },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        manager().setCurrentFolder(user);
        manager().setCurrentFolder(c.folder);
        EXPECT_EQ(manager().getListedFolder().getFullPathName(), c.expected.getFullPathName());
        EXPECT_EQ(manager().getCurrentFolder().getFullPathName(), c.expectedCurrent.getFullPathName());
    }
}

// Links back up the tree, spelt in ways a plain comparison of paths misses,
// neither hang the search nor list a preset twice.
TEST_F(PresetLibrary, LinksBackUpTheTreeListEachPresetOnce)
{
    writeFile(factory.getChildFile("Warm.tovk"), bytesOf("x"));
    writeFile(factory.getChildFile("Sub/Pad.tovk"), bytesOf("x"));
    fs::create_directory_symlink("../Sub/..", pathOf(factory.getChildFile("Sub/back")));
    fs::create_directory_symlink(pathOf(factory), pathOf(factory.getChildFile("self")));
    fs::create_directory_symlink("../..", pathOf(factory.getChildFile("Sub/top")));

    manager().refreshPresetList();
    EXPECT_EQ(listedNames(manager()), juce::StringArray("Pad", "Warm"));

    manager().setShowAll(true);
    manager().refreshPresetList();
    EXPECT_EQ(listedNames(manager()), juce::StringArray("Pad", "Warm"));
}

// A preset saved from the processor loads back: parameters, name and folder
// follow it; an index outside the list loads nothing.
TEST_F(PresetLibrary, ASavedPresetLoadsBack)
{
    setCutoff(*processor, 1000.0f);
    const juce::File bright = factory.getChildFile("Old").getChildFile("Bright.tovk");
    ASSERT_TRUE(manager().savePreset(bright));
    ASSERT_TRUE(state_block::holdsParameterState(readFile(bright).getData(), static_cast<int>(bright.getSize())));

    setCutoff(*processor, 5000.0f);
    manager().setPresetName("Other");
    manager().setCurrentFolder(user);
    const int restoresBefore = processor->restores;

    EXPECT_TRUE(manager().loadPreset(bright));
    EXPECT_EQ(processor->restores, restoresBefore + 1);
    EXPECT_NEAR(cutoff(*processor), 1000.0f, 0.5f);
    EXPECT_EQ(manager().getCurrentPresetName(), "Bright");
    EXPECT_EQ(manager().getListedFolder(), factory); // the category folder that holds Old

    manager().refreshPresetList();
    ASSERT_EQ(manager().getNumPresets(), 1);
    EXPECT_FALSE(manager().loadPresetByIndex(-1));
    EXPECT_FALSE(manager().loadPresetByIndex(1));
    EXPECT_EQ(processor->restores, restoresBefore + 1);
    EXPECT_TRUE(manager().loadPresetByIndex(0));
    EXPECT_EQ(processor->restores, restoresBefore + 2);
}

// A file that is not a whole, readable state block of at most the largest
// size is not handed to the processor: parameters, name and folder stay.
TEST_F(PresetLibrary, LoadRefusesWhatIsNoPreset)
{
    setCutoff(*processor, 1000.0f);
    juce::MemoryBlock state;
    processor->getStateInformation(state);
    const std::string text = textOf(state);
    const auto stateWith = [&text](const std::string& from, const std::string& to) {
        std::string changed = text;
        changed.replace(changed.find(from), from.size(), to);
        return blockOf(changed);
    };
    const auto paddedTo = [&state](juce::int64 size) {
        juce::MemoryBlock padded(state);
        padded.setSize(static_cast<size_t>(size), true); // the length field still ends the text
        return padded;
    };

    const struct
    {
        const char* label;
        std::function<void(const juce::File&)> make;
        Problem problem; // none: it loads
    } cases[] = {
        { "missing", [](const juce::File&) {}, Problem::missing },
        { "empty", [](const juce::File& f) { ASSERT_TRUE(f.create().wasOk()); }, Problem::notAPreset },
        { "garbage", [](const juce::File& f) { writeFile(f, bytesOf("VC2! is not enough")); }, Problem::damaged },
        { "another document", [](const juce::File& f) { writeFile(f, blockOf("<Theme Theme=\"Royal\"/>")); }, Problem::notAPreset },
        { "document type",
          [](const juce::File& f) {
              writeFile(f, blockOf("<!DOCTYPE Parameters [<!ENTITY a \"aaaaaaaa\">]><Parameters PresetName=\"&a;&a;\"/>"));
          },
          Problem::damaged },
        { "an instruction and text in an element",
          [](const juce::File& f) { writeFile(f, blockOf("<Parameters><?x?>t</Parameters>")); }, Problem::damaged },
        { "an unterminated reference", [](const juce::File& f) { writeFile(f, blockOf("<Parameters PresetName=\"&#x")); }, Problem::damaged },
        { "two values", [&](const juce::File& f) { writeFile(f, stateWith("value=\"1000.0\"", "value=\"1000.0\" value=\"5000\"")); },
          Problem::damaged },
        { "an overlong form", [&](const juce::File& f) { writeFile(f, stateWith("Quelbar", "Q\xc0\xaf")); }, Problem::damaged },
        { "blanks around a value", [&](const juce::File& f) { writeFile(f, stateWith("\"1000.0\"", "\" 1000.0 \"")); }, Problem::none },
        { "beyond the size limit", [&](const juce::File& f) { writeFile(f, paddedTo(state_block::maxBlockBytes + 1)); }, Problem::damaged },
        { "a folder", [](const juce::File& f) { f.createDirectory(); }, Problem::unreadable },
        { "a pipe", [](const juce::File& f) { ASSERT_EQ(mkfifo(f.getFullPathName().toRawUTF8(), 0600), 0); }, Problem::unreadable },
        { "at the size limit", [&](const juce::File& f) { writeFile(f, paddedTo(state_block::maxBlockBytes)); }, Problem::none },
    };

    ASSERT_TRUE(factory.createDirectory().wasOk());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const juce::File file = factory.getChildFile(juce::String(c.label) + ".tovk");
        c.make(file);
        manager().setCurrentFolder(user);
        manager().setPresetName("Before");
        setCutoff(*processor, 5000.0f);
        const int restoresBefore = processor->restores;
        const bool loads = c.problem == Problem::none;

        Problem problem = Problem::notWritten;
        EXPECT_EQ(manager().loadPreset(file, &problem), loads);
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(processor->restores, restoresBefore + (loads ? 1 : 0));
        EXPECT_NEAR(cutoff(*processor), loads ? 1000.0f : 5000.0f, 0.5f);
        EXPECT_EQ(manager().getCurrentPresetName(), loads ? juce::String(c.label) : juce::String("Before"));
        EXPECT_EQ(manager().getListedFolder(), loads ? factory : user);
    }
}

// The new file takes the old one's place in one step: a second link to the
// old file keeps the old bytes, nothing else is left in the folder. The name
// is the file's, "Untitled" included, and goes into the saved block.
TEST_F(PresetLibrary, SaveReplacesAPresetInOneStep)
{
    const juce::File untitled = user.getChildFile("Untitled.tovk");
    writeFile(untitled, bytesOf("the old preset"));
    ASSERT_TRUE(elsewhere.createDirectory().wasOk());
    fs::create_hard_link(pathOf(untitled), pathOf(elsewhere.getChildFile("old")));
    manager().setPresetName("Before");

    ASSERT_TRUE(manager().savePreset(untitled));
    EXPECT_EQ(readFile(elsewhere.getChildFile("old")), bytesOf("the old preset"));
    EXPECT_EQ(user.findChildFiles(juce::File::findFilesAndDirectories, false, "*"), juce::Array<juce::File>(untitled));

    const juce::MemoryBlock saved = readFile(untitled);
    const std::unique_ptr<juce::XmlElement> document = state_block::read(saved.getData(), static_cast<int>(saved.getSize()));
    ASSERT_TRUE(document != nullptr);
    EXPECT_EQ(document->getStringAttribute("PresetName"), "Untitled");
    EXPECT_EQ(manager().getCurrentPresetName(), "Untitled");
    EXPECT_EQ(manager().getListedFolder(), user);
}

// After a save the folder follows the file as after a load; missing folders
// are made.
TEST_F(PresetLibrary, SaveMakesFoldersAndTheFolderFollowsTheFile)
{
    const struct
    {
        juce::File file;
        juce::File expectedFolder;
    } cases[] = {
        { user.getChildFile("Mine.tovk"), user },
        { root.getChildFile("Leads/Saw.tovk"), root.getChildFile("Leads") },
        { factory.getChildFile("Old/Deep/Deeper.tovk"), factory },
        { user.getChildFile("Sub/Mine.tovk"), user },
        { elsewhere.getChildFile("Desk/Out.tovk"), factory },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file.getFullPathName());
        manager().setCurrentFolder(user);
        EXPECT_TRUE(manager().savePreset(c.file));
        EXPECT_TRUE(c.file.existsAsFile());
        EXPECT_EQ(manager().getListedFolder(), c.expectedFolder);
        EXPECT_EQ(manager().getCurrentPresetName(), c.file.getFileNameWithoutExtension());
    }
}

// A save that cannot be done answers false and changes nothing: an existing
// preset keeps its bytes and its mode, no stray file is left, name and
// folder stay.
TEST_F(PresetLibrary, AFailedSaveChangesNothing)
{
    const juce::File keep = user.getChildFile("Keep.tovk");
    const juce::File readOnly = user.getChildFile("Protected.tovk");
    const struct
    {
        const char* label;
        std::optional<juce::MemoryBlock> state;
        juce::File file;
        Problem problem;
        bool withEveryPermission = false; // the process's own, root's override included
    } cases[] = {
        // Its owner made it read-only to keep it (the folder is writable).
        { "a read-only preset", std::nullopt, readOnly, Problem::fileReadOnly },
        { "a read-only preset, also for root", std::nullopt, readOnly, Problem::fileReadOnly, true },
        { "no state", juce::MemoryBlock(), keep, Problem::notWritten },
        { "not a state", bytesOf("not a state block"), keep, Problem::notWritten },
        { "no file name", std::nullopt, juce::File(), Problem::notWritten },
        { "parent is a file", std::nullopt, user.getChildFile("Plain/New.tovk"), Problem::folderMissing },
        { "target is a folder", std::nullopt, user.getChildFile("Folder.tovk"), Problem::folderInTheWay },
        // Refused before anything is written.
        { "a name the lists leave out", std::nullopt, user.getChildFile("Init.tovk"), Problem::hiddenName },
        { "a name longer than a file's", std::nullopt, user.getChildFile(juce::String::repeatedString("x", 251) + ".tovk"),
          Problem::nameTooLong },
    };

    writeFile(keep, bytesOf("kept"));
    writeFile(readOnly, bytesOf("protected"));
    ASSERT_EQ(chmod(readOnly.getFullPathName().toRawUTF8(), 0444), 0);
    writeFile(user.getChildFile("Plain"), bytesOf("a plain file"));
    ASSERT_TRUE(user.getChildFile("Folder.tovk").createDirectory().wasOk());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::optional<FilePermissionsBind> permissions;
        if (!c.withEveryPermission)
            permissions.emplace(); // also when the tests run as root
        if (c.file == readOnly && permissions && !permissions->binds())
            continue; // file permissions cannot be made to bind this thread
        processor->givenState = c.state;
        expectFailedSave(c.file, c.problem);
        EXPECT_EQ(readFile(keep), bytesOf("kept"));
        EXPECT_EQ(readFile(readOnly), bytesOf("protected"));
        struct stat status {};
        ASSERT_EQ(stat(readOnly.getFullPathName().toRawUTF8(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0444u);
        EXPECT_EQ(readFile(user.getChildFile("Plain")), bytesOf("a plain file"));
        EXPECT_TRUE(user.getChildFile("Folder.tovk").isDirectory());
    }
}

// After a preset is loaded, by the manager (a Load through the dialog) or by
// a host program change, the list follows the category folder that holds it
// at any depth, as stepping does: the root for a preset directly in it,
// Factory for one outside the tree.
TEST_F(PresetLibrary, TheListFollowsTheCategoryFolderThatHoldsALoadedPreset)
{
    const struct
    {
        juce::File file;
        juce::File expectedFolder;
    } cases[] = {
        { user.getChildFile("Mine.tovk"), user },
        { user.getChildFile("Sub/Deep.tovk"), user },
        { root.getChildFile("Leads/Old/Deeper/Saw.tovk"), root.getChildFile("Leads") },
        { factory.getChildFile("Old/Bright.tovk"), factory },
        { root.getChildFile("Loose.tovk"), root },
        { elsewhere.getChildFile("Desk/Out.tovk"), factory },
    };

    juce::MemoryBlock state;
    processor->getStateInformation(state);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file.getFullPathName());
        writeFile(c.file, state);
        manager().setCurrentFolder(root.getChildFile("Leads"));
        EXPECT_TRUE(manager().loadPreset(c.file));
        EXPECT_EQ(manager().getListedFolder(), c.expectedFolder);
    }

    // A program change while "All" is shown: the programs are still
    // Factory's, and a program deep in Factory leaves the tree shown.
    manager().setShowAll(true);
    manager().refreshPresetList();
    ASSERT_EQ(manager().getNumPresets(), 5);
    EXPECT_EQ(processor->getProgramName(1), "Bright");
    EXPECT_EQ(processor->getProgramName(2), "");
    processor->setCurrentProgram(1);
    EXPECT_EQ(manager().getCurrentPresetName(), "Bright");
    EXPECT_EQ(manager().getListedFolder(), factory);
    EXPECT_TRUE(manager().getShowAll());
}

// A folder text from a state block becomes the folder juce::File would make
// of it, also where runs of separators, "." and ".." make juce::File slow;
// texts out of bounds, relative ones and ones starting with "~" none.
TEST(FolderText, IsTheFolderJuceMakesOfItWithinBounds)
{
    const juce::String cwd = juce::File::getCurrentWorkingDirectory().getFullPathName();
    const auto expectSameAsJuce = [&cwd](const juce::String& text) {
        const juce::String made = PresetManager::folderFromText(text).getFullPathName();
        const juce::String juces = juce::File(text).getFullPathName();
        if (made.isEmpty() && juces == cwd)
            return; // "/..": juce::File falls back to the working folder
        EXPECT_EQ(made, juces) << "\"" << text << "\"";
    };

    for (const char* text : { "/", "/a", "/a/", "/a//b", "//a/b", "///a", "//", "/./a", "/a/.", "/a/./", "/a/..",
                              "/a/../", "/a/../b", "/a//../b", "/a/b/../../c", "/..", "/../a", "/a/../..", "/.a/..b/c.",
                              "/a/.../b", "/a/.b/./../c/", "/\xc3\xa9t\xc3\xa9/./x" })
        expectSameAsJuce(juce::CharPointer_UTF8(text));

    // Every text of up to five names of "", ".", "..", "a" and ".b" under
    // three names (so that it never climbs out of "/").
    const char* const names[] = { "", ".", "..", "a", ".b" };
    for (int count = 1; count <= 5; ++count)
    {
        int combinations = 1;
        for (int i = 0; i < count; ++i)
            combinations *= 5;
        for (int combination = 0; combination < combinations; ++combination)
        {
            juce::String text = "/r/s/t";
            for (int i = 0, rest = combination; i < count; ++i, rest /= 5)
                text << "/" << names[rest % 5];
            expectSameAsJuce(text);
        }
    }

    const juce::String name255 = juce::String::repeatedString("x", PresetManager::longestFolderName);
    const juce::String deepest = "/" + juce::String::repeatedString("a/", (PresetManager::longestPathCharacters - 1) / 2);
    const struct
    {
        juce::String text;
        bool taken;
    } bounds[] = {
        { "/p/" + name255 + "/q", true },
        { "/p/" + name255 + "x/q", false },
        { deepest, true },
        { deepest + "b", false },
        { "relative/path", false },
        { "~/Documents", false },
        { "", false },
    };
    for (const auto& b : bounds)
        EXPECT_EQ(PresetManager::folderFromText(b.text) != juce::File(), b.taken) << b.text.substring(0, 60);
}

// A name that a file system of either platform refuses is refused on every
// platform, before anything is written, so that every preset can be copied
// from one to the other; names that merely resemble one are saved.
TEST_F(PresetLibrary, NamesEitherPlatformRefusesAreRefused)
{
    const juce::StringArray refused {
        "a<b.tovk", "a>b.tovk", "a:b.tovk", "a\"b.tovk", "a\\b.tovk", "a|b.tovk", "a?b.tovk", "a*b.tovk",
        "tab\t.tovk", "line\n.tovk", juce::String("del") + juce::String::charToString(127) + ".tovk",
        "CON.tovk", "con.tovk", "NUL.tovk", "Aux.tovk", "PRN.tovk", "COM1.tovk", "LPT9.tovk", "CONIN$.tovk",
        "CONOUT$.tovk", "COM" + juce::String::charToString(0xb9) + ".tovk", "NUL.tar.tovk",
        "Pad.", "Pad ", // the whole file name ending so
    };
    for (const juce::String& name : refused)
    {
        SCOPED_TRACE(name);
        expectFailedSave(user.getChildFile(name), Problem::nameRefused);
    }

    for (const char* name : { "COM10.tovk", "CONSOLE.tovk", "Pad..tovk", "Pad .tovk", "x#y@z;1,2^.tovk" })
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(manager().savePreset(user.getChildFile(name)));
        EXPECT_TRUE(user.getChildFile(name).existsAsFile());
    }
}

// A category folder is a direct child of the root, however spelt, but not
// the Init folder.
TEST_F(PresetLibrary, CategoryFoldersAreTheRootsDirectChildren)
{
    const std::pair<juce::File, bool> cases[] = {
        { factory, true },
        { user, true },
        { root.getChildFile("Pads"), true }, // whether it exists or not
        { juce::File(user.getFullPathName() + "/../Leads"), true },
        { root, false },
        { root.getChildFile("Init"), false },
        { factory.getChildFile("Old"), false },
        { juce::File(factory.getFullPathName() + "/.."), false },
        { root.getParentDirectory().getChildFile("Factory"), false },
        { elsewhere, false },
        { juce::File(), false },
    };
    for (const auto& [folder, isCategory] : cases)
        EXPECT_EQ(manager().isCategoryFolder(folder), isCategory) << folder.getFullPathName();
}

TEST_F(PresetLibrary, AFailedSaveInAReadOnlyFolderKeepsThePreset)
{
    const juce::File locked = user.getChildFile("Locked");
    const juce::File keep = locked.getChildFile("Keep.tovk");
    writeFile(keep, bytesOf("kept"));
    ASSERT_TRUE(locked.setReadOnly(true, false));
    {
        const FilePermissionsBind permissions; // also when the tests run as root
        if (!permissions.binds())
        {
            locked.setReadOnly(false, false);
            GTEST_SKIP() << "file permissions cannot be made to bind this thread";
        }
        expectFailedSave(keep, Problem::folderNotWritable);
    }
    locked.setReadOnly(false, false);
    EXPECT_EQ(readFile(keep), bytesOf("kept"));
}

// The new preset is on the disk before it takes the old one's place, and
// the rename is on the disk before the save answers: written to a file of
// its own in the preset's folder, flushed, closed, renamed over the preset,
// the folder flushed.
TEST_F(PresetLibrary, ASaveReachesTheDiskBeforeItReplacesThePreset)
{
    const juce::File keep = user.getChildFile("Keep.tovk");
    writeFile(keep, bytesOf("the old preset"));
    RecordedCalls calls;
    manager().setFileCalls(calls);

    ASSERT_TRUE(manager().savePreset(keep));
    const std::vector<std::string> expected { "create", "write", "flush", "close", "rename", "flush folder" };
    ASSERT_EQ(calls.steps, expected);
    EXPECT_EQ(calls.paths[0].parent_path(), pathOf(user));
    EXPECT_NE(calls.paths[0], pathOf(keep));
    EXPECT_EQ(calls.paths[4], pathOf(keep));
    EXPECT_EQ(calls.paths[5], pathOf(user));
    EXPECT_EQ(calls.written, readFile(keep).getSize());
    EXPECT_EQ(user.findChildFiles(juce::File::findFilesAndDirectories, false, "*"), juce::Array<juce::File>(keep));
    manager().setFileCalls(durable_file::systemCalls());
}

// Any step that fails fails the save, with its reason: the file written is
// always closed, nothing is renamed after a failed flush, and up to the
// rename the old preset keeps its bytes and no other file is left. A flush
// of the folder that fails comes after the rename: the new preset stands,
// but the save is not taken as done.
TEST_F(PresetLibrary, AFailedStepOfASaveFailsTheSave)
{
    const auto code = [](std::errc e) { return std::make_error_code(e); };
    using Steps = std::vector<std::string>;
    const Steps untilClosed { "create", "write", "flush", "close" };
    const struct
    {
        const char* failing;
        std::error_code failure;
        Problem problem;
        Steps steps;
        bool oldBytesKept;
    } cases[] = {
        { "create", code(std::errc::permission_denied), Problem::folderNotWritable, { "create" }, true },
        { "write", code(std::errc::no_space_on_device), Problem::diskFull, { "create", "write", "close" }, true },
        { "flush", code(std::errc::io_error), Problem::notWritten, untilClosed, true },
        { "flush", code(std::errc::no_space_on_device), Problem::diskFull, untilClosed, true },
        { "close", code(std::errc::io_error), Problem::notWritten, untilClosed, true },
        { "rename", code(std::errc::read_only_file_system), Problem::folderNotWritable,
          { "create", "write", "flush", "close", "rename" }, true },
        { "flush folder", code(std::errc::io_error), Problem::notWritten,
          { "create", "write", "flush", "close", "rename", "flush folder" }, false },
    };

    const juce::File keep = user.getChildFile("Keep.tovk");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.failing) + ": " + c.failure.message());
        writeFile(keep, bytesOf("the old preset"));
        RecordedCalls calls;
        calls.failing = c.failing;
        calls.failure = c.failure;
        manager().setFileCalls(calls);

        expectFailedSave(keep, c.problem);
        manager().setFileCalls(durable_file::systemCalls());
        EXPECT_EQ(calls.steps, c.steps);
        EXPECT_EQ(readFile(keep) == bytesOf("the old preset"), c.oldBytesKept);
    }
}

TEST_F(PresetLibrary, NamesWithoutAUsefulTextAreReplaced)
{
    const struct
    {
        const char* name;
        const char* stored;
    } cases[] = {
        { "", "Who stole that name?" },
        { "Untitled", "Who stole that name?" },
        { "untitled", "untitled" },
        { " ", " " },
        { "Warm", "Warm" },
    };

    for (const auto& c : cases)
    {
        manager().setPresetName(c.name);
        EXPECT_EQ(manager().getCurrentPresetName(), c.stored) << '"' << c.name << '"';
    }
}

// The Init preset loads in place: the folder stays, the name becomes "Init".
// Without one that loads, the answer is false (the caller resets the sound).
TEST_F(PresetLibrary, InitPresetKeepsTheFolder)
{
    const juce::File init = manager().getInitPresetFile();
    EXPECT_EQ(init, root.getChildFile("Init").getChildFile("Init.tovk"));

    setCutoff(*processor, 1000.0f);
    juce::MemoryBlock state;
    processor->getStateInformation(state);

    const struct
    {
        const char* label;
        std::optional<juce::MemoryBlock> content;
        bool loads;
    } cases[] = {
        { "missing", std::nullopt, false },
        { "not a state", bytesOf("garbage"), false },
        { "a state", state, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        init.deleteFile();
        if (c.content)
            writeFile(init, *c.content);
        manager().setCurrentFolder(user);
        manager().setPresetName("Before");
        setCutoff(*processor, 5000.0f);
        const int restoresBefore = processor->restores;

        EXPECT_EQ(manager().loadInitPreset(), c.loads);
        EXPECT_EQ(processor->restores, restoresBefore + (c.loads ? 1 : 0));
        EXPECT_NEAR(cutoff(*processor), c.loads ? 1000.0f : 5000.0f, 0.5f);
        EXPECT_EQ(manager().getCurrentPresetName(), "Init");
        EXPECT_EQ(manager().getListedFolder(), user);
    }
}

TEST_F(PresetLibrary, APresetNameMakesALegalFileInTheFolder)
{
    const struct
    {
        juce::String name;
        juce::String fileName;
    } cases[] = {
        { "Drive", "Drive.tovk" },
        { "Bass v2.1", "Bass v2.1.tovk" },
        { "a/b", "ab.tovk" },
        { "a\\b:c", "abc.tovk" },
        { "..", "Untitled.tovk" },
        { ".", "Untitled.tovk" },
        { "", "Untitled.tovk" },
        { " \t\n", "Untitled.tovk" },
        { "../../evil", "....evil.tovk" },
        { "CON", "_CON.tovk" },
        { "Init", "Init copy.tovk" }, // the lists leave out "Init"
        { "init", "init.tovk" },
        { juce::String::repeatedString("x", 4000000), {} }, // a name from a state block, quickly cut short
        { juce::String::repeatedString(juce::CharPointer_UTF8("\xf0\x9f\x8e\xb9"), 120), {} }, // only the length is checked
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::File file = PresetManager::presetFileFor(user, c.name);
        EXPECT_EQ(file.getParentDirectory(), user);
        EXPECT_EQ(file.getFileExtension(), ".tovk");
        EXPECT_LE(file.getFileName().getNumBytesAsUTF8(), 255);
        if (c.fileName.isNotEmpty())
        {
            EXPECT_EQ(file.getFileName(), c.fileName);
        }
        EXPECT_TRUE(manager().savePreset(file));
    }
}
