// The in-repo host's fixture: the built Quelbar.vst3 bundle, loaded through
// JUCE's own VST 3 hosting as a host loads it. Host-level tests derive from
// HostedPlugin (or use it as it is) and create their instances through it.
#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class HostedPlugin : public testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    // The bundle built in this build tree.
    static juce::File bundle();

    // The plug-in types that the host found in the bundle.
    static const juce::OwnedArray<juce::PluginDescription>& types();

    // Whether the host activates every bus itself, or leaves each as the
    // plug-in flags it by default, as a host that follows VST 3's rule does.
    enum class Buses
    {
        allActivated,
        asFlagged
    };

    // A new instance of the bundle's plug-in, as a host creates it for that
    // rate and block size; null (and a failed test) when there is none.
    static std::unique_ptr<juce::AudioPluginInstance> createInstance(double sampleRate, int blockSize,
                                                                     Buses buses = Buses::allActivated);

    // The process's resident set in bytes (Linux), or -1 where it cannot be read.
    static long long residentBytes();

private:
    static juce::String moduleToLoad();

    static std::unique_ptr<juce::VST3PluginFormat> format;
    static std::unique_ptr<juce::OwnedArray<juce::PluginDescription>> found;
};
