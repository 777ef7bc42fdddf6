/*
 * Loads the plug-in module once per test suite and keeps the format and the descriptions it found
 * in static members that createInstance reads, so SetUpTestSuite must run before any instance is
 * made. Each instance comes from the first description found. If nothing was found or creation
 * fails, a test failure is recorded and null is returned.
 */
#include "HostedPlugin.h"

std::unique_ptr<juce::VST3PluginFormat> HostedPlugin::format;
std::unique_ptr<juce::OwnedArray<juce::PluginDescription>> HostedPlugin::found;

void HostedPlugin::SetUpTestSuite()
{
    format = std::make_unique<juce::VST3PluginFormat>();
    found = std::make_unique<juce::OwnedArray<juce::PluginDescription>>();
    format->findAllTypesForFile(*found, moduleToLoad());
}

void HostedPlugin::TearDownTestSuite()
{
    // The descriptions are released before the format that produced them, the reverse of the order
    // they were made in.
    found.reset();
    format.reset();
}

// JUCE's Linux host takes the bundle folder, its Windows host the module file
// inside it.
juce::String HostedPlugin::moduleToLoad()
{
#if JUCE_WINDOWS
    return QUELBAR_VST3_MODULE;
#else
    return bundle().getFullPathName();
#endif
}

juce::File HostedPlugin::bundle()
{
    // The module lies in <bundle>/Contents/<architecture>-<platform>/.
    return juce::File(QUELBAR_VST3_MODULE).getParentDirectory().getParentDirectory().getParentDirectory();
}

const juce::OwnedArray<juce::PluginDescription>& HostedPlugin::types()
{
    return *found;
}

std::unique_ptr<juce::AudioPluginInstance> HostedPlugin::createInstance(double sampleRate, int blockSize, Buses buses)
{
    if (found->isEmpty())
    {
        ADD_FAILURE() << "no plug-in found in " << moduleToLoad();
        return nullptr;
    }

    juce::String error;
    auto instance = format->createInstanceFromDescription(*found->getFirst(), sampleRate, blockSize, error);
    if (instance == nullptr)
    {
        ADD_FAILURE() << "cannot create an instance: " << error;
        return nullptr;
    }

    // With Buses::asFlagged this step is skipped, so only the buses the plug-in flags active by
    // default stay on.
    if (buses == Buses::allActivated)
        EXPECT_TRUE(instance->enableAllBuses());
    return instance;
}

long long HostedPlugin::residentBytes()
{
    const juce::StringArray fields =
        juce::StringArray::fromTokens(juce::File("/proc/self/statm").loadFileAsString(), " ", "");
    // The second field of statm is the resident size in pages. If the file yields fewer than two
    // fields, the result is -1.
    return fields.size() > 1 ? fields[1].getLargeIntValue() * 4096 : -1;
}
