// What a host learns of the plug-in before it plays: the module's factory and
// classes, the plug-in type it finds, the buses, latency, tail and MIDI.
#include "HostedPlugin.h"

#include <pluginterfaces/base/ipluginbase.h>

TEST_F(HostedPlugin, FindsOneInstrumentWithItsIdentity)
{
    // The bundle's full path is printed on failure, so a missing build shows where it was looked
    // for. The scan must then find exactly one plug-in type, and the checks below read that one
    // description.
    ASSERT_TRUE(bundle().isDirectory()) << bundle().getFullPathName();
    ASSERT_EQ(types().size(), 1);

    const juce::PluginDescription& type = *types().getFirst();
    EXPECT_EQ(type.pluginFormatName, "VST3");
    EXPECT_EQ(type.name, "Quelbar");
    EXPECT_EQ(type.manufacturerName, "Vostrelka");
    EXPECT_EQ(type.version, "0.9.9");
    EXPECT_EQ(type.category, "Instrument");
    EXPECT_TRUE(type.isInstrument);
}

// The factory as the module's entry points give it: vendor, the audio
// component class and the edit controller class with their class IDs.
TEST_F(HostedPlugin, ModuleAnnouncesItsTwoClasses)
{
    using namespace Steinberg;
    using EntryFunction = bool (*)(void*);
    using ExitFunction = bool (*)();
    using FactoryFunction = IPluginFactory* (*)();

    // The module is opened as a plain dynamic library, not through the hosting format, so that its
    // three exported entry points can be called directly as a bare VST 3 host would call them.
    juce::DynamicLibrary module;
    ASSERT_TRUE(module.open(QUELBAR_VST3_MODULE));
    const auto moduleEntry = reinterpret_cast<EntryFunction>(module.getFunction("ModuleEntry"));
    const auto moduleExit = reinterpret_cast<ExitFunction>(module.getFunction("ModuleExit"));
    const auto getPluginFactory = reinterpret_cast<FactoryFunction>(module.getFunction("GetPluginFactory"));
    ASSERT_NE(moduleEntry, nullptr);
    ASSERT_NE(moduleExit, nullptr);
    ASSERT_NE(getPluginFactory, nullptr);
    // The entry point gets the module's native handle and must succeed before the factory is asked
    // for. The test ends with the matching exit call once every factory reference it took has been
    // released.
    ASSERT_TRUE(moduleEntry(module.getNativeHandle()));

    IPluginFactory* factory = getPluginFactory();
    ASSERT_NE(factory, nullptr);

    PFactoryInfo info {};
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Vostrelka");
    EXPECT_STREQ(info.url, "https://www.example.com");
    EXPECT_STREQ(info.email, "info@example.com");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);

    // The query hands back the extended factory interface with a reference of its own, which is
    // released once both classes have been read.
    IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ(factory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)), kResultOk);
    ASSERT_EQ(factory2->countClasses(), 2);

    const struct
    {
        const char* category;
        const char* classId;
    } classes[] = {
        { "Audio Module Class", "ABCDEF019182FAEB546F766B51656C62" },
        { "Component Controller Class", "ABCDEF011234ABCD546F766B51656C62" },
    };
    // Class index 0 must be the audio component and index 1 the edit controller. Each 16-byte
    // class ID is printed as 32 hex digits with no separators and upper-cased before it is
    // compared with the table.
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(classes[i].category);
        PClassInfo2 c {};
        ASSERT_EQ(factory2->getClassInfo2(i, &c), kResultOk);
        EXPECT_EQ(juce::String::toHexString(c.cid, sizeof(c.cid), 0).toUpperCase(), classes[i].classId);
        EXPECT_STREQ(c.category, classes[i].category);
        EXPECT_EQ(c.cardinality, PClassInfo::kManyInstances);
        EXPECT_STREQ(c.name, "Quelbar");
        EXPECT_EQ(c.classFlags, 2u); // simple mode supported, not distributable
        EXPECT_STREQ(c.subCategories, "Instrument");
        EXPECT_STREQ(c.vendor, "Vostrelka");
        EXPECT_STREQ(c.version, "0.9.9");
        EXPECT_STREQ(c.sdkVersion, "VST 3.7.2");
    }
    factory2->release();

    // A second call hands out the same factory with one more reference.
    const uint32 referencesAfterFirst = factory->addRef();
    factory->release();
    IPluginFactory* again = getPluginFactory();
    EXPECT_EQ(again, factory);
    EXPECT_EQ(again->addRef(), referencesAfterFirst + 1);
    // Three releases balance what was taken: the addRef just above, the second factory call and
    // the first factory call. Only then may the module's exit run.
    again->release();
    again->release();
    factory->release();

    EXPECT_TRUE(moduleExit());
}

TEST_F(HostedPlugin, HasAStereoOutputTakesMidiAndHasNoLatencyOrTail)
{
    const auto instance = createInstance(44100.0, 512);
    ASSERT_NE(instance, nullptr);

    ASSERT_EQ(instance->getBusCount(false), 1);
    EXPECT_EQ(instance->getBus(false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());

    // Channel count, latency and tail are read after prepareToPlay, as a host reads them once rate
    // and block size are set; releaseResources ends that preparation.
    instance->prepareToPlay(44100.0, 512);
    EXPECT_EQ(instance->getMainBusNumOutputChannels(), 2);
    EXPECT_EQ(instance->getLatencySamples(), 0);
    EXPECT_EQ(instance->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE(instance->acceptsMidi());
    EXPECT_FALSE(instance->producesMidi());
    instance->releaseResources();
}
