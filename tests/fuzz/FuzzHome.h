// What the fuzz targets that run the processor share: a home folder of their
// own (the preset tree lies under the user's documents), JUCE running, and
// the host values of an instance.
#pragma once

#include "processor/TovkAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz
{
// Once per process, before the first instance: a temporary home folder,
// removed at exit, and JUCE's message machinery.
inline void startJuceInTemporaryHome()
{
    static std::string home = (std::filesystem::temp_directory_path() / "quelbar-fuzz-home-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr)
    {
        std::perror("mkdtemp");
        std::abort();
    }
    setenv("HOME", home.c_str(), 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    });

    // Kept for the whole run; the process ends without tearing JUCE down.
    static const juce::ScopedJuceInitialiser_GUI* const juceRunning = new juce::ScopedJuceInitialiser_GUI();
    (void) juceRunning;
}

using HostValues = std::array<float, hostParameterCount>;

inline HostValues hostValues(TovkAudioProcessor& processor)
{
    HostValues values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = processor.valueTreeState.getRawParameterValue(hostParameters[i].id)->load();
    return values;
}

// Ends the run as a crash, so that the fuzzer keeps the input.
[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
} // namespace fuzz
