#include "presets/PresetManager.h"

#include "presets/DurableFile.h"
#include "presets/PresetFiles.h"
#include "processor/StateBlock.h"
#include "processor/TovkAudioProcessor.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const juce::String initName { "Init" };
const juce::String untitledName { "Untitled" };
const juce::String namelessName { "Who stole that name?" };

// The longest file name stem presetFileFor makes, in UTF-8 bytes: with the
// extension within the 255 bytes (Linux) and 255 UTF-16 units (Windows) a
// file name may have.
constexpr int longestStemBytes = 200;

fs::path toPath(const juce::File& file)
{
    return fs::u8path(file.getFullPathName().toStdString());
}

juce::String toText(const fs::path& path)
{
    return juce::String::fromUTF8(path.u8string().c_str());
}

// A folder path with symbolic links, "." and ".." resolved (as far as the
// folder exists; the rest is normalised as text). Empty for an empty or
// relative path, or when the path cannot be resolved.
fs::path resolvedPath(const juce::File& folder)
{
    const fs::path path = toPath(folder);
    if (path.empty() || !path.is_absolute())
        return {};

    std::error_code error;
    fs::path resolved = fs::weakly_canonical(path, error);
    if (error)
        return {};
    if (!resolved.has_filename() && resolved.has_relative_path())
        resolved = resolved.parent_path(); // a trailing separator
    return resolved;
}

// Paths as the platform compares file names: ignoring case where it does.
juce::String comparable(const fs::path& path)
{
    const juce::String text = toText(path);
    return juce::File::areFileNamesCaseSensitive() ? text : text.toLowerCase();
}

bool samePath(const fs::path& a, const fs::path& b)
{
    return !a.empty() && !b.empty() && comparable(a) == comparable(b);
}

// A folder's modification time as a scan starting at scanStart sees it.
// Times within this much of the scan's start are not relied on: a change in
// the same tick of the file system's clock (a few milliseconds on Linux, two
// seconds on FAT) would leave the time as it was. A time further ahead is
// relied on (folders unpacked from an archive made in a later time zone
// carry such times for hours): a change now would set an earlier one.
constexpr auto unreliableAge = std::chrono::seconds(2);

PresetManager::FolderStamp stampOf(const fs::path& folder, fs::file_time_type scanStart)
{
    std::error_code error;
    const fs::file_time_type modified = fs::last_write_time(folder, error);
    if (error)
        return { folder, fs::file_time_type::min(), true };
    const bool recent = modified > scanStart - unreliableAge && modified < scanStart + unreliableAge;
    return { folder, modified, recent };
}

bool anyFolderChanged(const std::vector<PresetManager::FolderStamp>& stamps)
{
    for (const PresetManager::FolderStamp& stamp : stamps)
    {
        if (stamp.recent)
            return true;
        std::error_code error;
        if (fs::last_write_time(stamp.folder, error) != stamp.modified || error)
            return true;
    }
    return false;
}

// A regular file, or a link that ends at one: no pipe, device, socket or
// dangling link is a preset.
bool isRegularFile(const juce::File& file)
{
    std::error_code error;
    return fs::is_regular_file(toPath(file), error);
}

// Every preset file under folder at any depth, in search order. Each real
// folder is searched once, however many links lead to it, so a link back up
// the tree neither loops nor lists a file twice. Each folder's time is noted
// in stamps before it is read; a folder that cannot be searched is noted as
// changed, so that it is tried again. False when stopped by shouldStop.
bool findPresetFiles(const juce::File& folder, std::vector<PresetManager::FolderStamp>& stamps,
                     juce::Array<juce::File>& found, const std::function<bool()>& shouldStop)
{
    std::set<juce::String> searched;
    std::vector<fs::directory_iterator> open;
    const fs::directory_iterator end;
    const bool ignoreCase = !juce::File::areFileNamesCaseSensitive();
    const fs::file_time_type scanStart = fs::file_time_type::clock::now();

    // The folder listing's own idea of each entry's kind: a look at the file
    // itself only for a link. (A folder read by JUCE's iterator costs a stat
    // and an access call per file; at thousands of presets that is most of a
    // search.)
    const auto enter = [&](const fs::path& directory) {
        std::error_code error;
        const fs::path real = fs::canonical(directory, error);
        if (error)
        {
            stamps.push_back({ directory, fs::file_time_type::min(), true });
            return;
        }
        if (searched.insert(comparable(real)).second)
        {
            stamps.push_back(stampOf(real, scanStart));
            fs::directory_iterator listing(directory, error);
            if (!error)
                open.push_back(std::move(listing));
        }
    };

    enter(toPath(folder));
    while (!open.empty())
    {
        if (shouldStop && shouldStop())
            return false;
        fs::directory_iterator& current = open.back();
        if (current == end)
        {
            open.pop_back();
            continue;
        }

        const fs::directory_entry entry = *current;
        std::error_code error;
        current.increment(error); // before enter(), which may move the iterators
        if (error)
            current = end;

        if (entry.is_directory(error))
            enter(entry.path());
        else if (toText(entry.path().filename()).matchesWildcard(presetWildcard, ignoreCase)
                 && entry.is_regular_file(error))
            found.add(juce::File(toText(entry.path())));
    }
    return true;
}

// The folder that holds file as a path under root: the names of the folders
// between them joined by "/", which no folder name holds on either platform
// ("Factory/Soft"); the root's own name for a file directly in it. A file
// found in the tree is spelt as a path inside the root's.
juce::String folderPathUnder(const juce::File& root, const juce::File& file)
{
    juce::StringArray names;
    for (juce::File folder = file.getParentDirectory(); folder != root; folder = folder.getParentDirectory())
    {
        if (folder == folder.getParentDirectory())
            break; // not in the tree after all: the path from the top
        names.insert(0, folder.getFileName());
    }
    return names.isEmpty() ? root.getFileName() : names.joinIntoString("/");
}

using Problem = PresetManager::Problem;

bool startsLikeAStateBlock(const void* data, size_t size)
{
    return size >= 4 && juce::ByteOrder::littleEndianInt(data) == state_block::magic;
}

// The whole of a preset file: a regular file (not a folder, device or pipe)
// of 1 to maxBlockBytes bytes, read completely. A larger file is damaged
// when it starts like a state block, and no preset otherwise.
Problem readPresetFile(const juce::File& file, juce::MemoryBlock& bytes)
{
    if (!file.exists())
        return Problem::missing;
    if (!isRegularFile(file))
        return Problem::unreadable;

    juce::FileInputStream input(file);
    if (input.failedToOpen())
        return Problem::unreadable;

    const juce::int64 size = input.getTotalLength();
    if (size <= 0)
        return Problem::notAPreset;
    if (size > state_block::maxBlockBytes)
    {
        char start[4] = {};
        return input.read(start, 4) == 4 && startsLikeAStateBlock(start, 4) ? Problem::damaged : Problem::notAPreset;
    }

    bytes.setSize(static_cast<size_t>(size));
    if (input.read(bytes.getData(), static_cast<size_t>(size)) != size || !input.isExhausted())
        return Problem::unreadable;
    return Problem::none;
}

// What a file's bytes are: a preset of this instrument (a state block whose
// document is the parameter state), a damaged one (a state block the reader
// refuses) or something else.
Problem presetContent(const juce::MemoryBlock& bytes)
{
    if (!startsLikeAStateBlock(bytes.getData(), bytes.getSize()))
        return Problem::notAPreset;
    const std::unique_ptr<juce::XmlElement> document =
        state_block::read(bytes.getData(), static_cast<int>(bytes.getSize())); // at most maxBlockBytes
    if (document == nullptr)
        return Problem::damaged;
    return document->getTagName().equalsIgnoreCase(state_block::stateType) ? Problem::none : Problem::notAPreset;
}

// Whether the file system takes a file name of this length: 255 UTF-16
// units on Windows, 255 bytes of UTF-8 elsewhere.
bool fileNameFits(const juce::String& fileName)
{
#if JUCE_WINDOWS
    return juce::CharPointer_UTF16::getBytesRequiredFor(fileName.getCharPointer()) <= 255 * 2;
#else
    return fileName.getNumBytesAsUTF8() <= 255;
#endif
}

bool isReservedDeviceName(const juce::String& stem)
{
    // Windows gives these names to devices, whatever the extension.
    // The superscript digits count as digits there.
    static const juce::StringArray reserved = [] {
        juce::StringArray names { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" };
        for (const char* device : { "COM", "LPT" })
            for (const char32_t digit :
                 { U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U'\u00b9', U'\u00b2', U'\u00b3' })
                names.add(device + juce::String::charToString(static_cast<juce::juce_wchar>(digit)));
        return names;
    }();
    return reserved.contains(stem.upToFirstOccurrenceOf(".", false, false).trimEnd(), true);
}

// Whether a file system of either platform refuses a character of the name
// (or its end, or the whole name), so that a preset saved on one can be
// copied to the other: Windows refuses control characters,
// < > : " / \ | ? *, a trailing dot or blank and its device names.
bool hasRefusedCharacter(const juce::String& fileName)
{
    for (auto p = fileName.getCharPointer(); !p.isEmpty();)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        if (c < 32 || c == 127 || juce::String("<>:\"/\\|?*").containsChar(c))
            return true;
    }
    return fileName.endsWithChar('.') || fileName.endsWithChar(' ') || isReservedDeviceName(fileName);
}

bool isOneOf(const std::error_code& error, std::initializer_list<std::errc> conditions)
{
    return std::any_of(conditions.begin(), conditions.end(), [&error](std::errc c) { return error == c; });
}

bool meansNotWritable(const std::error_code& error)
{
    return isOneOf(error, { std::errc::permission_denied, std::errc::operation_not_permitted,
                            std::errc::read_only_file_system });
}

bool meansDiskFull(const std::error_code& error)
{
#ifdef EDQUOT
    if (error.value() == EDQUOT && error.category() == std::generic_category())
        return true;
#endif
    return error == std::errc::no_space_on_device;
}

// The separators of a path as juce::File reads them on this platform.
#if JUCE_WINDOWS
bool isPathSeparator(juce::juce_wchar c)
{
    return c == '\\' || c == '/';
}
#else
bool isPathSeparator(juce::juce_wchar c)
{
    return c == '/';
}
#endif

// Whether a path of this text fits every file system: at most
// longestPathCharacters characters, no name longer than longestFolderName.
// Reads no further than the first character out of bounds.
bool withinPathBounds(const juce::String& text)
{
    int length = 0;
    int nameLength = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        if (++length > PresetManager::longestPathCharacters)
            return false;
        if (isPathSeparator(p.getAndAdvance()))
            nameLength = 0;
        else if (++nameLength > PresetManager::longestFolderName)
            return false;
    }
    return true;
}

// The path as juce::File normalises it, in one pass: when the text holds a
// "." name followed by a separator, each ".." name takes away the name
// before it (unless that is ".." too) and "." names go, except at the
// start; then runs of separators become one, but for the two that begin a
// network path ("//server"). juce::File does the same, but its passes take
// time growing with the square of the runs' lengths. Works on the UTF-8
// bytes, in which a separator or a dot is never part of another character.
juce::String normalisedPath(const juce::String& text)
{
    std::string path = text.toStdString();
#if JUCE_WINDOWS
    std::replace(path.begin(), path.end(), '/', '\\');
    const char separator = '\\';
#else
    const char separator = '/';
#endif

    if (path.find(std::string(".") + separator) != std::string::npos)
    {
        std::vector<std::string> names;
        const auto take = [&names](std::string name) {
            if (names.empty())
                names.push_back(std::move(name));
            else if (name == ".." && names.back() != "..")
                names.pop_back();
            else if (name != ".")
                names.push_back(std::move(name));
        };
        size_t start = 0;
        for (size_t end = path.find(separator); end != std::string::npos; end = path.find(separator, start))
        {
            take(path.substr(start, end - start));
            start = end + 1;
        }
        take(path.substr(start));

        std::string joined;
        joined.reserve(path.size());
        for (size_t i = 0; i < names.size(); ++i)
        {
            if (i > 0)
                joined += separator;
            joined += names[i];
        }
        path.swap(joined);
    }

    const bool networkPath = path.size() > 2 && path[0] == separator && path[1] == separator && path[2] != separator;
    std::string collapsed;
    collapsed.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i] != separator || collapsed.empty() || collapsed.back() != separator || (networkPath && i == 1))
            collapsed += path[i];
    return juce::String::fromUTF8(collapsed.data(), static_cast<int>(collapsed.size()));
}

} // namespace

PresetManager::PresetManager(TovkAudioProcessor& owner)
    : processor(owner),
      rootFolder(presetRoot(owner.getName())),
      factoryFolder(rootFolder.getChildFile("Factory")),
      userFolder(rootFolder.getChildFile("User")),
      initPresetFile(rootFolder.getChildFile(initName).getChildFile(initName + presetExtension)),
      fileCalls(&durable_file::systemCalls()),
      currentFolder(factoryFolder),
      currentPresetName(owner.getName()),
      presetList(std::make_shared<PresetList>()),
      programList(std::make_shared<PresetList>())
{
    if (!userFolder.isDirectory())
        userFolder.createDirectory();
    if (!factoryFolder.isDirectory())
        factoryFolder.createDirectory();
    if (!factoryFolder.isDirectory())
        currentFolder = userFolder;

    refreshCategories();
    refreshPresetList();
    if (presetList->searched == factoryFolder)
        programList = presetList; // one search serves both at first
}

juce::File PresetManager::presetRoot(const juce::String& productName)
{
#if JUCE_WINDOWS
    const auto documents = juce::File::commonDocumentsDirectory;
#else
    // Elsewhere the shared folder is not writable by users, and one user's
    // presets would be read by every other user's instances.
    const auto documents = juce::File::userDocumentsDirectory;
#endif
    return juce::File::getSpecialLocation(documents)
        .getChildFile("Vostrelka")
        .getChildFile(productName)
        .getChildFile("Presets");
}

juce::File PresetManager::presetFileFor(const juce::File& folder, const juce::String& presetName)
{
    // No more characters than the stem can hold bytes: a name from a state
    // block can be megabytes long.
    juce::String printable;
    int kept = 0;
    for (auto p = presetName.getCharPointer(); !p.isEmpty() && kept < longestStemBytes;)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        if (c >= 32 && c != 127)
        {
            printable += c;
            ++kept;
        }
    }

    juce::String stem = juce::File::createLegalFileName(printable).trim();
    while (stem.getNumBytesAsUTF8() > longestStemBytes)
        stem = stem.dropLastCharacters(1).trimEnd();

    if (stem.isEmpty() || stem == "." || stem == "..")
        stem = untitledName;
    if (isHiddenName(stem))
        stem += " copy";
    if (isReservedDeviceName(stem))
        stem = "_" + stem;

    return folder.getChildFile(stem + presetExtension);
}

bool PresetManager::isHiddenName(const juce::String& presetName)
{
    return presetName == initName;
}

juce::File PresetManager::folderInTree(const juce::File& folder, bool rootAllowed) const
{
    // No path is longer than Windows' longest (32767 UTF-16 units); a longer
    // one, from a state block, is not resolved at all.
    if (folder.getFullPathName().length() > longestPathCharacters)
        return factoryFolder;

    const fs::path wanted = resolvedPath(folder);
    const fs::path root = resolvedPath(rootFolder);

    if (rootAllowed && samePath(wanted, root))
        return rootFolder;
    if (wanted.has_filename() && samePath(wanted.parent_path(), root))
    {
        const juce::String name = toText(wanted.filename());
        if (name.length() <= longestFolderName)
            return rootFolder.getChildFile(name);
    }
    return factoryFolder;
}

juce::File PresetManager::folderFromText(const juce::String& text)
{
    if (!withinPathBounds(text) || !juce::File::isAbsolutePath(text) || text.startsWithChar('~'))
        return {};
    const juce::String path = normalisedPath(text);
    return path.isEmpty() ? juce::File() : juce::File(path);
}

juce::File PresetManager::folderHolding(const juce::File& file) const
{
    if (file.getFullPathName().length() > longestPathCharacters)
        return factoryFolder;

    const fs::path root = resolvedPath(rootFolder);
    const fs::path parent = resolvedPath(file.getParentDirectory());
    if (samePath(parent, root))
        return rootFolder;
    for (fs::path folder = parent; folder.has_relative_path(); folder = folder.parent_path())
        if (samePath(folder.parent_path(), root))
            return juce::File(toText(folder)); // setCurrentFolder spells it from the root
    return factoryFolder;
}

void PresetManager::setCurrentFolder(const juce::File& folder)
{
    const juce::File accepted = folderInTree(folder, true);
    const std::lock_guard<std::mutex> guard(lock);
    currentFolder = accepted;
}

juce::File PresetManager::getCurrentFolder()
{
    const juce::File listed = getListedFolder();
    const juce::File checked = folderInTree(listed, false);

    const std::lock_guard<std::mutex> guard(lock);
    if (currentFolder == listed) // unless another thread has moved it meanwhile
        currentFolder = checked;
    return currentFolder;
}

juce::File PresetManager::getListedFolder() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return currentFolder;
}

juce::File PresetManager::getSaveFolder()
{
    const std::lock_guard<std::mutex> guard(lock);
    folderBeforeSave = currentFolder;
    return userFolder;
}

bool PresetManager::isCategoryFolder(const juce::File& folder) const
{
    if (folder.getFullPathName().length() > longestPathCharacters)
        return false;
    const fs::path wanted = resolvedPath(folder);
    return wanted.has_filename() && samePath(wanted.parent_path(), resolvedPath(rootFolder))
           && toText(wanted.filename()) != initName;
}

juce::File PresetManager::getRootFolder() const
{
    return rootFolder;
}

juce::File PresetManager::getFactoryFolder() const
{
    return factoryFolder;
}

juce::File PresetManager::getUserFolder() const
{
    return userFolder;
}

juce::File PresetManager::getInitPresetFile() const
{
    return initPresetFile;
}

void PresetManager::refreshCategories()
{
    std::vector<FolderStamp> stamps { stampOf(toPath(rootFolder), fs::file_time_type::clock::now()) };
    juce::StringArray found;
    for (const juce::DirectoryEntry& entry :
         juce::RangedDirectoryIterator(rootFolder, false, "*", juce::File::findDirectories))
    {
        const juce::String name = entry.getFile().getFileName();
        if (name != initName)
            found.add(name);
    }

    found.add("All");
    found.move(found.indexOf("All"), 0);
    if (const int user = found.indexOf("User"); user >= 0)
        found.move(user, 1);
    if (const int factory = found.indexOf("Factory"); factory >= 0)
        found.move(factory, 1);

    const std::lock_guard<std::mutex> guard(lock);
    categories.swapWith(found);
    categoryStamps.swap(stamps);
}

void PresetManager::refreshPresetList()
{
    adoptPresetList(searchPresets());
}

PresetManager::PresetListPtr PresetManager::searchPresets(const std::function<bool()>& shouldStop) const
{
    juce::File browsed;
    {
        const std::lock_guard<std::mutex> guard(lock);
        browsed = showAll ? rootFolder : currentFolder;
    }
    return searchPresetsIn(browsed, shouldStop);
}

PresetManager::PresetListPtr PresetManager::searchPresetsIn(const juce::File& folder,
                                                            const std::function<bool()>& shouldStop) const
{
    auto list = std::make_shared<PresetList>();
    list->sequence = ++searchesStarted;
    list->searched = folder;

    juce::Array<juce::File> found;
    if (!findPresetFiles(list->searched, list->stamps, found, shouldStop))
        return nullptr;
    juce::StringArray foundNames;
    foundNames.ensureStorageAllocated(found.size());
    std::vector<int> order;
    for (int i = 0; i < found.size(); ++i)
    {
        foundNames.add(found.getReference(i).getFileNameWithoutExtension());
        if (!isHiddenName(foundNames[i]))
            order.push_back(i);
    }

    // By name in code-point order; equal names in search order.
    std::sort(order.begin(), order.end(), [&foundNames](int a, int b) {
        const int byName = foundNames[a].compare(foundNames[b]);
        return byName != 0 ? byName < 0 : a < b;
    });

    const int count = static_cast<int>(order.size());
    list->paths.ensureStorageAllocated(count);
    list->names.ensureStorageAllocated(count);
    list->folders.ensureStorageAllocated(count);
    for (const int i : order)
    {
        const juce::File& file = found.getReference(i);
        list->paths.add(file);
        list->names.add(foundNames[i]);
        list->folders.add(folderPathUnder(rootFolder, file));
    }
    return list;
}

void PresetManager::adoptPresetList(PresetListPtr list)
{
    if (list == nullptr)
        return;
    const std::lock_guard<std::mutex> guard(lock);
    if (list->sequence <= presetList->sequence)
        return;
    presetList.swap(list);
    ++presetListGeneration;
} // the list replaced goes after the lock, with its last reader

PresetManager::PresetListPtr PresetManager::getPresetList() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return presetList;
}

PresetManager::PresetListPtr PresetManager::getProgramList()
{
    PresetListPtr list;
    {
        const std::lock_guard<std::mutex> guard(lock);
        list = programList;
    }
    if (list->searched == factoryFolder && !anyFolderChanged(list->stamps))
        return list;

    PresetListPtr searched = searchPresetsIn(factoryFolder);
    const std::lock_guard<std::mutex> guard(lock);
    if (searched->sequence > programList->sequence)
        programList.swap(searched);
    return programList;
} // a list replaced goes after the lock, with its last reader

juce::String PresetManager::getProgramName(int index)
{
    return getProgramList()->names[index];
}

bool PresetManager::loadProgram(int index, Problem* problem, juce::File* file)
{
    const juce::File preset = getProgramList()->paths[index];
    if (file != nullptr)
        *file = preset;
    return preset != juce::File() && loadPreset(preset, problem);
}

bool PresetManager::presetListMayBeStale() const
{
    const PresetListPtr list = getPresetList();
    if (list->searched != (getShowAll() ? rootFolder : getListedFolder()))
        return true;
    return anyFolderChanged(list->stamps);
}

bool PresetManager::categoriesMayBeStale() const
{
    std::vector<FolderStamp> stamps;
    {
        const std::lock_guard<std::mutex> guard(lock);
        stamps = categoryStamps;
    }
    return stamps.empty() || anyFolderChanged(stamps);
}

juce::uint32 PresetManager::getPresetListGeneration() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return presetListGeneration;
}

int PresetManager::getNumCategories() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return categories.size();
}

juce::String PresetManager::getCategory(int index) const
{
    const std::lock_guard<std::mutex> guard(lock);
    return categories[index];
}

juce::StringArray PresetManager::getCategories() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return categories;
}

int PresetManager::getNumPresets() const
{
    return getPresetList()->paths.size();
}

juce::File PresetManager::getPresetPath(int index) const
{
    return getPresetList()->paths[index];
}

juce::String PresetManager::getPresetName(int index) const
{
    return getPresetList()->names[index];
}

juce::Array<juce::File> PresetManager::getPresetPaths() const
{
    return getPresetList()->paths;
}

void PresetManager::setShowAll(bool shouldShowAll)
{
    const std::lock_guard<std::mutex> guard(lock);
    showAll = shouldShowAll;
}

bool PresetManager::getShowAll() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return showAll;
}

bool PresetManager::loadPreset(const juce::File& file, Problem* problem)
{
    juce::MemoryBlock bytes;
    Problem found = readPresetFile(file, bytes);
    if (found == Problem::none)
        found = presetContent(bytes);
    if (problem != nullptr)
        *problem = found;
    if (found != Problem::none)
        return false;

    const int size = static_cast<int>(bytes.getSize()); // at most maxBlockBytes
    processor.setStateInformation(bytes.getData(), size);
    setCurrentFolder(folderHolding(file));

    // After the restore, which sets the name the block carries: the file's wins.
    juce::String name = file.getFileNameWithoutExtension();
    const std::lock_guard<std::mutex> guard(lock);
    currentPresetName.swapWith(name);
    currentPresetFile = file;
    return true;
}

bool PresetManager::loadPresetByIndex(int index)
{
    const juce::File file = getPresetPath(index);
    return file != juce::File() && loadPreset(file);
}

bool PresetManager::savePreset(const juce::File& file, Problem* problem)
{
    const auto fails = [problem](Problem why) {
        if (problem != nullptr)
            *problem = why;
        return false;
    };

    const juce::String name = file.getFileNameWithoutExtension();
    if (name.isEmpty())
        return fails(Problem::notWritten);

    if (!toPath(file).is_absolute())
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (folderBeforeSave != juce::File())
            currentFolder = folderBeforeSave;
        return fails(Problem::notWritten);
    }

    // Refused before anything is written: a preset the lists would never
    // show is as good as lost, and a name no file can have fails anyway.
    if (isHiddenName(name))
        return fails(Problem::hiddenName);
    if (!fileNameFits(file.getFileName()))
        return fails(Problem::nameTooLong);
    if (hasRefusedCharacter(file.getFileName()))
        return fails(Problem::nameRefused);

    // The processor writes the current name into the block.
    juce::String previousName;
    juce::File previousFile;
    {
        const std::lock_guard<std::mutex> guard(lock);
        previousName = currentPresetName;
        previousFile = currentPresetFile;
        currentPresetName = name;
        currentPresetFile = juce::File();
    }

    if (const Problem written = writePresetFile(file); written != Problem::none)
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (currentPresetName == name && currentPresetFile == juce::File()) // unless another thread has changed it meanwhile
        {
            currentPresetName.swapWith(previousName);
            currentPresetFile = previousFile;
        }
        return fails(written);
    }

    setCurrentFolder(folderHolding(file));
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (currentPresetName == name)
            currentPresetFile = file;
    }
    if (problem != nullptr)
        *problem = Problem::none;
    return true;
}

PresetManager::Problem PresetManager::writePresetFile(const juce::File& file)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);

    // Nothing is written that loadPreset would refuse.
    const auto size = static_cast<juce::int64>(block.getSize());
    if (size <= 0 || size > state_block::maxBlockBytes
        || !state_block::holdsParameterState(block.getData(), static_cast<int>(size)))
        return Problem::notWritten;

    const juce::File folder = file.getParentDirectory();
    std::error_code error;
    fs::create_directories(toPath(folder), error);
    if (error || !folder.isDirectory())
        return meansNotWritable(error) ? Problem::folderNotWritable
               : meansDiskFull(error)  ? Problem::diskFull
                                       : Problem::folderMissing;

    // A preset made read-only is kept (the rename would replace it).
    if (const std::error_code refused = durable_file::checkWritable(toPath(file)))
        return refused == std::errc::read_only_file_system ? Problem::folderNotWritable : Problem::fileReadOnly;

    // Hidden, and not matching the preset wildcard, so that no scan lists it
    // while it is written (nor after a crash). The guard deletes it unless it
    // has been renamed. Written, flushed to the disk and closed before one
    // rename replaces the old file, and the folder flushed after it: a power
    // cut at any moment leaves the old preset or the new one, whole. (A
    // failure of that last flush comes after the old file has been replaced,
    // and is answered as a failure all the same: the new one may not last.)
    const juce::File part = folder.getChildFile(".saving-" + juce::Uuid().toDashedString() + ".part");
    const juce::TemporaryFile temporary(file, part);
    error = durable_file::replace(*fileCalls, toPath(file), toPath(part), block.getData(), block.getSize());
    if (!error)
        return Problem::none;
    if (meansNotWritable(error))
        return Problem::folderNotWritable;
    if (meansDiskFull(error))
        return Problem::diskFull;
    if (error == std::errc::no_such_file_or_directory)
        return Problem::folderMissing;
    if (isOneOf(error, { std::errc::is_a_directory, std::errc::directory_not_empty, std::errc::file_exists }))
        return Problem::folderInTheWay;
    if (error == std::errc::filename_too_long)
        return Problem::nameTooLong;
    if (isOneOf(error, { std::errc::invalid_argument, std::errc::illegal_byte_sequence }))
        return Problem::nameRefused;
    return Problem::notWritten;
}

void PresetManager::setFileCalls(durable_file::FileCalls& calls)
{
    fileCalls = &calls;
}

void PresetManager::setPresetName(const juce::String& name)
{
    // Cut between two code points, never inside a character's UTF-8 bytes.
    juce::String stored = name.isEmpty() || name == untitledName ? namelessName : name.substring(0, longestPresetName);
    const std::lock_guard<std::mutex> guard(lock);
    if (stored != currentPresetFile.getFileNameWithoutExtension())
        currentPresetFile = juce::File();
    currentPresetName.swapWith(stored);
}

juce::String PresetManager::getCurrentPresetName() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return currentPresetName;
}

PresetManager::CurrentPreset PresetManager::getCurrentPreset() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return { currentPresetName, currentPresetFile };
}

bool PresetManager::loadInitPreset()
{
    const juce::File folder = getListedFolder();
    const bool loaded = loadPreset(initPresetFile);

    juce::String name = initName;
    const std::lock_guard<std::mutex> guard(lock);
    currentFolder = folder;
    currentPresetName.swapWith(name);
    currentPresetFile = juce::File();
    return loaded;
}
