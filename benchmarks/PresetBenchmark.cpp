// The preset library at 10,000 presets in ten folders of 1,000, in a
// temporary home folder of its own. Run by hand:
//   ./build/benchmarks/preset_benchmark
//
// - Search: one whole search of the presets (what a rescan costs, on
//   whichever thread runs it).
// - SearchStep_...: the parts of a search one by one over the same tree:
//   listing the folders with the kind of each entry as the listing gives it
//   (Listing, as the search does) and with JUCE's iterator (JuceListing,
//   which looks at every file with stat and access), a stat of each file
//   (StatEachFile), matching the wildcard, taking the names, sorting them;
//   and MenuOf10000Items, filling a combo box's menu as the strip does.
// - IdleTick: a tick of the strip when nothing changed.
// - TickAfterChange: a preset is added or removed, then the strip ticks
//   every 100 ms until its box shows the change. The time is the longest
//   tick (the message thread's longest stall, over the ten changes on
//   average); "longest_cpu_ms" the most processor time of the message
//   thread in one tick, "ticks" counts the ticks to the change, "thread_ms"
//   adds up the message thread's time in them.
// - ChangeShown: the strip on its own 100 ms timer in a running message
//   loop; the time from a preset added or removed to the box showing it,
//   with the longest tick's time and processor time.
#include "presets/PresetManager.h"
#include "presets/PresetPanel.h"
#include "processor/TovkAudioProcessor.h"
#include "tests/MessagePump.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

namespace fs = std::filesystem;

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The processor time this thread has used, in milliseconds: on a busy
// machine a tick's wall time also counts the time other programs ran.
double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

juce::File presetRoot()
{
    return PresetManager::presetRoot("Quelbar");
}

juce::File bank(int index)
{
    return presetRoot().getChildFile("Factory").getChildFile(juce::String::formatted("Bank %d", index));
}

void touch(const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData("x", 1);
}

// Every folder of the tree an hour old, so that only a change after this
// makes a tick search again.
void ageFolders()
{
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(presetRoot().getFullPathName().toStdString(), hourAgo);
    for (const juce::File& folder : presetRoot().findChildFiles(juce::File::findDirectories, true, "*"))
        fs::last_write_time(folder.getFullPathName().toStdString(), hourAgo);
}

void makeLibrary()
{
    for (int folder = 0; folder < 10; ++folder)
        for (int i = 0; i < 1000; ++i)
            touch(bank(folder).getChildFile(juce::String::formatted("Preset %d-%03d.tovk", folder, i)));
    ageFolders();
}

// The change a tick is to find: a preset added, or taken away again.
void addOrRemovePreset()
{
    const juce::File added = bank(3).getChildFile("Added.tovk");
    if (added.exists())
        added.deleteFile();
    else
        touch(added);
    ageFolders();
}

// A processor and its strip, the strip's timer stopped unless asked for.
struct Instrument
{
    explicit Instrument(bool timerRuns)
    {
        processor = std::make_unique<TovkAudioProcessor>();
        strip = std::make_unique<TimedStrip>(*processor);
        if (!timerRuns)
            strip->stopTimer();
        strip->setSize(1880, 70);
        dispatchPendingMessages();
    }

    ~Instrument()
    {
        strip.reset();
        dispatchPendingMessages();
    }

    // The strip with each tick's time noted.
    struct TimedStrip : PresetPanel
    {
        using PresetPanel::PresetPanel;
        void timerCallback() override
        {
            const Clock::time_point start = Clock::now();
            const double cpuStart = threadCpuMilliseconds();
            PresetPanel::timerCallback();
            const double took = millisecondsSince(start);
            longestTick = std::max(longestTick, took);
            longestTickCpu = std::max(longestTickCpu, threadCpuMilliseconds() - cpuStart);
            tickTime += took;
            ++ticks;
        }
        double longestTick = 0.0;
        double longestTickCpu = 0.0; // of the message thread
        double tickTime = 0.0;
        int ticks = 0;
    };

    juce::ComboBox& presetBox()
    {
        for (juce::Component* child : strip->getChildren())
            if (auto* box = dynamic_cast<juce::ComboBox*>(child); box != nullptr && box->getNumItems() > 100)
                return *box;
        static juce::ComboBox none;
        return none;
    }

    std::unique_ptr<TovkAudioProcessor> processor;
    std::unique_ptr<TimedStrip> strip;
};

void Search(benchmark::State& state)
{
    TovkAudioProcessor processor;
    for (auto _ : state)
        processor.presetManager.refreshPresetList();
    state.counters["presets"] = processor.presetManager.getNumPresets();
}
BENCHMARK(Search)->Unit(benchmark::kMillisecond);

// The search's parts, each over the whole tree.
std::vector<juce::File> allFiles()
{
    std::vector<juce::File> files;
    for (const juce::DirectoryEntry& entry :
         juce::RangedDirectoryIterator(presetRoot().getChildFile("Factory"), true, "*", juce::File::findFiles))
        files.push_back(entry.getFile());
    return files;
}

juce::StringArray allNames()
{
    juce::StringArray names;
    for (const juce::File& file : allFiles())
        names.add(file.getFileNameWithoutExtension());
    return names;
}

void SearchStep_Listing(benchmark::State& state)
{
    for (auto _ : state)
    {
        int count = 0;
        for (int folder = 0; folder < 10; ++folder)
            for (const fs::directory_entry& entry :
                 fs::directory_iterator(fs::u8path(bank(folder).getFullPathName().toStdString())))
                count += entry.is_directory() ? 0 : 1;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(SearchStep_Listing)->Unit(benchmark::kMillisecond);

void SearchStep_JuceListing(benchmark::State& state)
{
    for (auto _ : state)
    {
        int count = 0;
        for (int folder = 0; folder < 10; ++folder)
            for (const juce::DirectoryEntry& entry :
                 juce::RangedDirectoryIterator(bank(folder), false, "*", juce::File::findFilesAndDirectories))
                count += entry.isDirectory() ? 0 : 1;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(SearchStep_JuceListing)->Unit(benchmark::kMillisecond);

void SearchStep_StatEachFile(benchmark::State& state)
{
    const std::vector<juce::File> files = allFiles();
    for (auto _ : state)
    {
        int regular = 0;
        for (const juce::File& file : files)
        {
            std::error_code error;
            regular += fs::is_regular_file(fs::u8path(file.getFullPathName().toStdString()), error) ? 1 : 0;
        }
        benchmark::DoNotOptimize(regular);
    }
}
BENCHMARK(SearchStep_StatEachFile)->Unit(benchmark::kMillisecond);

void SearchStep_Wildcard(benchmark::State& state)
{
    const std::vector<juce::File> files = allFiles();
    for (auto _ : state)
    {
        int matching = 0;
        for (const juce::File& file : files)
            matching += file.getFileName().matchesWildcard("*.tovk", false) ? 1 : 0;
        benchmark::DoNotOptimize(matching);
    }
}
BENCHMARK(SearchStep_Wildcard)->Unit(benchmark::kMillisecond);

void SearchStep_Names(benchmark::State& state)
{
    const std::vector<juce::File> files = allFiles();
    for (auto _ : state)
    {
        juce::StringArray names;
        for (const juce::File& file : files)
            names.add(file.getFileNameWithoutExtension());
        benchmark::DoNotOptimize(names.size());
    }
}
BENCHMARK(SearchStep_Names)->Unit(benchmark::kMillisecond);

void SearchStep_Sort(benchmark::State& state)
{
    const juce::StringArray names = allNames();
    for (auto _ : state)
    {
        std::vector<int> order(static_cast<size_t>(names.size()));
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        std::sort(order.begin(), order.end(), [&names](int a, int b) {
            const int byName = names[a].compare(names[b]);
            return byName != 0 ? byName < 0 : a < b;
        });
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(SearchStep_Sort)->Unit(benchmark::kMillisecond);

void SearchStep_MenuOf10000Items(benchmark::State& state)
{
    const juce::StringArray names = allNames();
    juce::ComboBox box;
    for (auto _ : state)
    {
        box.clear(juce::dontSendNotification);
        juce::PopupMenu& menu = *box.getRootMenu();
        for (int i = 0; i < names.size(); ++i)
        {
            menu.addItem(i + 1, names[i]);
            if ((i + 1) % 2001 == 0)
                menu.addColumnBreak();
        }
    }
}
BENCHMARK(SearchStep_MenuOf10000Items)->Unit(benchmark::kMillisecond);

void IdleTick(benchmark::State& state)
{
    Instrument instrument(false);
    for (auto _ : state)
        instrument.strip->timerCallback();
}
BENCHMARK(IdleTick)->Unit(benchmark::kMicrosecond);

void TickAfterChange(benchmark::State& state)
{
    Instrument instrument(false);
    juce::ComboBox& box = instrument.presetBox();
    double ticks = 0.0;
    double threadTime = 0.0;
    double longestCpu = 0.0;
    for (auto _ : state)
    {
        const int before = box.getNumItems();
        addOrRemovePreset();
        auto& strip = *instrument.strip;
        strip.longestTick = strip.longestTickCpu = strip.tickTime = 0.0;
        strip.ticks = 0;
        for (int tick = 0; tick < 100 && box.getNumItems() == before; ++tick)
        {
            if (tick > 0)
                juce::Thread::sleep(100);
            strip.timerCallback();
            dispatchPendingMessages();
        }
        if (box.getNumItems() == before)
            state.SkipWithError("the change did not show within 100 ticks");
        state.SetIterationTime(strip.longestTick / 1000.0);
        ticks += strip.ticks;
        threadTime += strip.tickTime;
        longestCpu = std::max(longestCpu, strip.longestTickCpu);
    }
    state.counters["longest_cpu_ms"] = longestCpu;
    state.counters["ticks"] = benchmark::Counter(ticks, benchmark::Counter::kAvgIterations);
    state.counters["thread_ms"] = benchmark::Counter(threadTime, benchmark::Counter::kAvgIterations);
}
BENCHMARK(TickAfterChange)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void ChangeShown(benchmark::State& state)
{
    Instrument instrument(true);
    juce::ComboBox& box = instrument.presetBox();
    double longestTick = 0.0;
    double longestCpu = 0.0;
    for (auto _ : state)
    {
        const int before = box.getNumItems();
        instrument.strip->longestTick = instrument.strip->longestTickCpu = 0.0;
        addOrRemovePreset();
        const Clock::time_point start = Clock::now();
        while (box.getNumItems() == before && millisecondsSince(start) < 10000.0)
            if (!juce::dispatchNextMessageOnSystemQueue(true))
                juce::Thread::sleep(1);
        if (box.getNumItems() == before)
            state.SkipWithError("the change did not show within 10 s");
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
        longestTick = std::max(longestTick, instrument.strip->longestTick);
        longestCpu = std::max(longestCpu, instrument.strip->longestTickCpu);
    }
    state.counters["longest_tick_ms"] = longestTick;
    state.counters["longest_cpu_ms"] = longestCpu;
}
BENCHMARK(ChangeShown)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    std::string home = (fs::temp_directory_path() / "quelbar-bench-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr)
    {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("HOME", home.c_str(), 1);

    {
        const juce::ScopedJuceInitialiser_GUI juceRunning;
        makeLibrary();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    std::error_code ignored;
    fs::remove_all(home, ignored);
    return 0;
}
