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

    // A new instance of the bundle's plug-in, as a host creates it for that
    // rate and block size, with its buses activated; null (and a failed test)
    // when there is none.
    static std::unique_ptr<juce::AudioPluginInstance> createInstance(double sampleRate, int blockSize);

private:
    static juce::String moduleToLoad();

    static std::unique_ptr<juce::VST3PluginFormat> format;
    static std::unique_ptr<juce::OwnedArray<juce::PluginDescription>> found;
};
