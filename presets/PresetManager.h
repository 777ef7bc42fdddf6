// The preset library on disk: the folder tree <documents>/Vostrelka/<product>/
// Presets with its Factory, User and Init folders and any further category
// folders, the list of categories, the list of presets of the folder being
// browsed (or of the whole tree), the current preset's name, and loading and
// saving preset files. A preset file is one state block of the processor.
//
// Threads: the host's threads (state restore, program changes), the message
// thread (the preset strip) and the strip's search thread call the manager.
// Its lists, names and folders are guarded by one lock, held only while they
// are copied or replaced: never across disk work and never while the
// processor is called, because the processor's state restore calls back
// setCurrentFolder and setPresetName and its state save reads the name and
// the folder. The preset list is an immutable snapshot swapped in whole, so
// the host's program names always come from one search. The audio thread
// never calls the manager.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TovkAudioProcessor;

namespace durable_file
{
class FileCalls;
}

class PresetManager
{
public:
    // Creates the User and Factory folders (with their parents) when missing,
    // browses Factory (User when Factory cannot be had) and scans the
    // categories and the presets.
    explicit PresetManager(TovkAudioProcessor& processor);

    // The preset root of a product: the user's documents folder (the shared
    // documents folder on Windows), then "Vostrelka", the product, "Presets".
    static juce::File presetRoot(const juce::String& productName);

    // The file a preset of this name is saved as in folder: always a direct
    // child of folder, named after the preset plus ".tovk", with what a file
    // name cannot hold taken out (separators, reserved and control
    // characters), cut to a length every platform takes, a Windows device
    // name ("CON", "NUL", ...) prefixed with "_", "Untitled" when nothing
    // usable is left or only "." or "..", and a name the lists leave out
    // ("Init") followed by " copy".
    static juce::File presetFileFor(const juce::File& folder, const juce::String& presetName);

    // Whether the preset lists leave out presets of this name: "Init", the
    // name of the Init preset, exactly so.
    static bool isHiddenName(const juce::String& presetName);

    // Why a preset file was not saved or not loaded.
    enum class Problem
    {
        none,
        // Saving.
        hiddenName,        // the lists would leave the preset out
        nameTooLong,       // longer than the file system takes
        nameRefused,       // holds a character (or is a name) a file system of either platform refuses
        folderMissing,     // the folder does not exist and cannot be made
        folderNotWritable, // read-only, or no permission to write there
        fileReadOnly,      // the preset there is read-only, or the user may not write it: it is kept
        diskFull,          // no room left on the disk (or in the user's quota)
        folderInTheWay,    // a folder of the file's name is where it would go
        notInACategory,    // not directly in a category folder, where the preset strip keeps presets
        notWritten,        // anything else: no state to save, a path that is no file's
        // Loading.
        missing,    // no file at that path (any more)
        unreadable, // not a file (a folder, a device), or no permission to read it
        notAPreset, // not a preset of this instrument
        damaged     // a preset of this instrument, cut short or spoilt
    };

    // Folders. A current folder is always the root or a direct child of it,
    // judged after resolving symbolic links and "..", whose name a file
    // system can hold (at most longestFolderName characters): anything else,
    // an empty or a relative path among it, makes Factory the current folder.
    void setCurrentFolder(const juce::File& folder);
    // The current folder, first put back to Factory when it is not (or no
    // longer) a direct child of the root, the root itself included.
    juce::File getCurrentFolder();
    // The current folder as it is, without the check of getCurrentFolder.
    juce::File getListedFolder() const;
    // The User folder, where the save dialog opens; remembers the current folder.
    juce::File getSaveFolder();
    // Whether folder is a category folder: a direct child of the root (after
    // resolving symbolic links and ".."), not the Init folder.
    bool isCategoryFolder(const juce::File& folder) const;
    juce::File getRootFolder() const;
    juce::File getFactoryFolder() const;
    juce::File getUserFolder() const;
    juce::File getInitPresetFile() const;
    static constexpr int longestFolderName = 255;
    // No path of any platform is longer (Windows' longest, in characters).
    static constexpr int longestPathCharacters = 32767;

    // The folder a text from a state block or a preset names, as
    // setCurrentFolder takes it: the file juce::File makes of an absolute
    // path (one not starting with "~"), or the empty file for any other text,
    // also for one longer than longestPathCharacters or holding a name
    // longer than longestFolderName. The bounds are checked on the text
    // itself, and runs of separators and of "." and ".." names are reduced
    // in one pass before juce::File parses it, which would take time growing
    // with the square of their length.
    static juce::File folderFromText(const juce::String& text);

    // Lists. Categories: "All", "Factory", "User", then the root's other
    // sub-folders (not "Init") in the order the folder listing yields them.
    // Presets: every "*.tovk" file under the current folder (the root while
    // showing all) at any depth that is a regular file or a link to one (no
    // pipe or device), each real folder searched once however symbolic
    // links lead back to it; "Init" is left out; sorted by name in
    // code-point order, equal names in search order.
    void refreshCategories();
    void refreshPresetList(); // searchPresets, then adoptPresetList
    int getNumCategories() const;
    juce::String getCategory(int index) const;   // empty outside the list
    juce::StringArray getCategories() const;
    int getNumPresets() const;
    juce::File getPresetPath(int index) const;   // the empty file outside the list
    juce::String getPresetName(int index) const; // empty outside the list
    juce::Array<juce::File> getPresetPaths() const;
    void setShowAll(bool shouldShowAll);
    bool getShowAll() const;

    // When the folders were last seen: each searched folder with its
    // modification time, and whether that time was too recent to rely on.
    struct FolderStamp
    {
        std::filesystem::path folder;
        std::filesystem::file_time_type modified;
        bool recent = false;
    };

    // One search's presets, never changed once made: readers on any thread
    // keep the list they took while a later search takes its place.
    struct PresetList
    {
        juce::Array<juce::File> paths; // in list order
        juce::StringArray names;       // of the files, without extension
        // Each file's folder as a path under the preset root, its folders'
        // names joined by "/" ("Factory/Soft"); the root's own name for a
        // file directly in it.
        juce::StringArray folders;
        juce::File searched;           // the folder searched
        std::vector<FolderStamp> stamps; // the folders of the search
        juce::uint64 sequence = 0;       // in the order the searches started
    };
    using PresetListPtr = std::shared_ptr<const PresetList>;

    // A search of the presets as the list would hold them now, on any
    // thread, changing nothing. Answers null when shouldStop, asked between
    // the entries of a folder, answers true.
    PresetListPtr searchPresets(const std::function<bool()>& shouldStop = {}) const;
    // A search of every preset under folder, at any depth, in list order.
    PresetListPtr searchPresetsIn(const juce::File& folder, const std::function<bool()>& shouldStop = {}) const;
    // The list in place from now on, unless it is null or a search started
    // after its own has been taken in already.
    void adoptPresetList(PresetListPtr list);
    PresetListPtr getPresetList() const; // never null

    // Whether a list may no longer match the folders: a folder searched by
    // the last scan (or the root, for the categories) has been modified,
    // renamed or removed since, or a different folder is browsed now. A
    // folder modified shortly before the scan counts as changed until a scan
    // sees it older, since a change in the same tick of the file system's
    // clock would leave its time as it was. Costs one look at each folder's
    // time, not a search.
    bool presetListMayBeStale() const;
    bool categoriesMayBeStale() const;
    // Counts the lists taken in, so that a reader sees when the list was
    // scanned again (by anyone).
    juce::uint32 getPresetListGeneration() const;

    // The host's program list: the presets of the Factory folder at any
    // depth, in list order, whatever the preset strip browses or shows. A
    // program's name and the preset that choosing it loads come from this
    // one list, which is searched again first (on the calling thread) when
    // the Factory folder may have changed.
    PresetListPtr getProgramList();
    juce::String getProgramName(int index); // empty outside the list
    // False outside the list (file then the empty file), or when the
    // preset does not load: problem says why and file is the preset's.
    bool loadProgram(int index, Problem* problem = nullptr, juce::File* file = nullptr);

    // Loads a regular file of at most state_block::maxBlockBytes whose bytes
    // are a parameter state: hands them to the processor, then the current
    // folder follows the file (to the folder of the root that holds it, at
    // any depth: see folderHolding) and the current name becomes the file's
    // name. Anything else changes nothing and answers false, with the reason
    // in problem when one is given.
    bool loadPreset(const juce::File& file, Problem* problem = nullptr);
    bool loadPresetByIndex(int index);

    // Saves the processor's state block as file, replacing an existing file
    // in one step (written beside it first and flushed to the disk, then
    // renamed over it, and the folder flushed), so that a crash or a power
    // cut leaves the old preset or the new one whole. The name
    // becomes the file's name before the state is taken, so that the block
    // carries it; after a save the current folder follows the file as after
    // a load. A file without a name does nothing. A name the lists would
    // leave out, or that a file system of either platform refuses (too long
    // for this one; a character or a device name Windows refuses), is
    // refused before anything is written. A failure (those, no state, a
    // state that would not load back, a folder that cannot be made or
    // written, a preset there that is read-only) answers false, with the
    // reason in problem when one is given, leaves an existing file as it was
    // (its bytes and its mode) and puts the name back: the current
    // preset is not one that was never written. A path that is not absolute
    // answers false and puts back the folder that getSaveFolder remembered.
    bool savePreset(const juce::File& file, Problem* problem = nullptr);
    // The calls a save writes through: the system's own, unless a test puts
    // others in place (which must outlive the manager's saves).
    void setFileCalls(durable_file::FileCalls& calls);

    // An empty name or "Untitled" becomes "Who stole that name?". A longer
    // name than longestPresetName characters (code points) is cut to that
    // many: no file system holds a longer file name (255 bytes on Linux, 255
    // UTF-16 units on Windows), and a name restored from a state block is
    // saved again with every later state, where the XML writer may make each
    // character ten times as long.
    // A name other than the current preset file's name leaves the current
    // preset without a file (a state restored by the host names its preset
    // but not where it lies).
    void setPresetName(const juce::String& name);
    static constexpr int longestPresetName = 255;
    juce::String getCurrentPresetName() const;

    // The preset that plays: its name, and the preset file it was loaded
    // from or saved as, as long as the name is that file's (the empty file
    // after Init, or after a restore that named another preset).
    struct CurrentPreset
    {
        juce::String name;
        juce::File file;

        bool operator==(const CurrentPreset& other) const { return name == other.name && file == other.file; }
        bool operator!=(const CurrentPreset& other) const { return !(*this == other); }
    };
    CurrentPreset getCurrentPreset() const;

    // Loads Init/Init.tovk and keeps the current folder; the name becomes
    // "Init" either way. False when the Init preset is missing or does not
    // load: the caller then resets the sound itself.
    bool loadInitPreset();

private:
    // The folder itself when it resolves to the root (if rootAllowed) or to a
    // direct child of it, spelt as the root's path plus the child's name;
    // otherwise the Factory folder.
    juce::File folderInTree(const juce::File& folder, bool rootAllowed) const;
    // The folder the list follows after a preset file was loaded or saved,
    // for setCurrentFolder: the root's direct child that holds the file at
    // any depth, the root for a file directly in it, Factory otherwise.
    juce::File folderHolding(const juce::File& file) const;
    Problem writePresetFile(const juce::File& file);

    TovkAudioProcessor& processor;

    // Fixed at construction.
    const juce::File rootFolder;
    const juce::File factoryFolder;
    const juce::File userFolder;
    const juce::File initPresetFile;
    durable_file::FileCalls* fileCalls;

    // Guarded by lock.
    mutable std::mutex lock;
    juce::File currentFolder;
    juce::File folderBeforeSave;
    juce::String currentPresetName; // the product's name at first
    juce::File currentPresetFile;   // the empty file when the preset comes from no file
    bool showAll = false;
    PresetListPtr presetList; // never null
    PresetListPtr programList; // never null
    juce::StringArray categories;
    std::vector<FolderStamp> categoryStamps; // the root, when the categories were listed
    juce::uint32 presetListGeneration = 0;
    mutable std::atomic<juce::uint64> searchesStarted { 0 };

    JUCE_DECLARE_NON_COPYABLE(PresetManager)
};
