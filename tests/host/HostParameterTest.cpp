// The host parameters as a host sees them: the 101 parameters of the layout,
// in order, then only what the VST 3 wrapper adds of its own.
#include "HostedPlugin.h"

#include "../MessagePump.h"
#include "../processor/StateBlockText.h"

namespace
{
// One host parameter: its ID, name and label, and the texts the plug-in
// gives for normalised 0, normalised 1 and the default (float texts carry the
// decimals of the parameter's interval; choices show their items).
struct ExpectedParameter
{
    // The layout's ID text. The host never sees it directly, only its hash, through hostNumberOf.
    const char* id;
    const char* name;
    const char* label;
    const char* lowest;
    const char* highest;
    // Compared with the text for the default value and with the text for the value a new instance
    // holds, so a fresh instance must sit at its defaults.
    const char* byDefault;
};

// One entry for each layout parameter, in the order the host indexes them, so an entry's position
// is its host index. Texts follow each parameter's own formatting: for example OSC 2 Vol and OSC 3
// Vol default to -70.000 while OSC 1 Vol defaults to 0.000.
const ExpectedParameter layout[] = {
    { "AADetune", "OSC 1 Detune", " st", "0.000", "1.000", "0.000" },
    { "AAGlide", "OSC 1 Glide", " ms", "0.00", "1000.00", "0.00" },
    { "AAGlideSync", "OSC 1 Glide (synced)", "", "Free", "1/16", "Free" },
    { "AALegato", "OSC 1 Legato", "", "Free", "Legato", "Free" },
    { "DetuneB", "OSC 2 Detune", " st", "0.000", "1.000", "0.000" },
    { "GlideB", "OSC 2 Glide", " ms", "0.00", "1000.00", "0.00" },
    { "GlideSyncB", "OSC 2 Glide (synced)", "", "Free", "1/16", "Free" },
    { "LegatoB", "OSC 2 Legato", "", "Free", "Legato", "Free" },
    { "DetuneC", "OSC 3 Detune", " st", "0.000", "1.000", "0.000" },
    { "GlideC", "OSC 3 Glide", " ms", "0.00", "1000.00", "0.00" },
    { "GlideSyncC", "OSC 3 Glide (synced)", "", "Free", "1/16", "Free" },
    { "LegatoC", "OSC 3 Legato", "", "Free", "Legato", "Free" },
    { "AAOscApitch", "OSC 1 Pitch", " st", "-24", "24", "0" },
    { "AAOscAfine", "OSC 1 Fine", " st", "-1.00", "1.00", "0.00" },
    { "AAOscAwidth", "OSC 1 With", "", "0.00", "1.00", "0.00" },
    { "AAOscApulse", "OSC 1 Pulse", " %", "0.00", "100.00", "0.00" },
    { "AAOscAamount", "OSC 1 Amount", " %", "0", "100", "0" },
    { "AAOscAspeed", "OSC 1 Speed", "Hz", "0.10", "20.00", "0.10" },
    { "AAOscAspeedSync", "OSC 1 Speed Sync", "", "Key", "1/16", "2" },
    { "AAOscASync", "OSC 1 LFO Sync", "", "free", "sync", "free" },
    { "AAOscAlfoShape", "OSC 1 LFO", " %", "0.00", "1.00", "0.00" },
    { "AAOscAvol", "OSC 1 Vol", " db", "-70.000", "6.000", "0.000" },
    { "OscApan", "OSC 1 Pan", "", "-1.00", "1.00", "0.00" },
    { "OscBpitch", "OSC 2 Pitch", " st", "-24", "24", "0" },
    { "OscBfine", "OSC 2 Fine", " st", "-1.00", "1.00", "0.00" },
    { "OscBwidth", "OSC 2 With", "", "0.00", "1.00", "0.00" },
    { "OscBpulse", "OSC 2 Pulse", " %", "0.00", "100.00", "0.00" },
    { "OscBamount", "OSC 2 Amount", " %", "0", "100", "0" },
    { "OscBspeed", "OSC 2 Speed", "Hz", "0.10", "20.00", "0.10" },
    { "OscBspeedSync", "OSC 2 Speed Sync", "", "Key", "1/16", "2" },
    { "OscBSync", "OSC 2 LFO Sync", "", "free", "sync", "free" },
    { "OscBlfoShape", "OSC 2 LFO", " %", "0.00", "1.00", "0.00" },
    { "OscBvol", "OSC 2 Vol", " db", "-70.000", "6.000", "-70.000" },
    { "OscBpan", "OSC 2 Pan", "", "-1.00", "1.00", "0.00" },
    { "OscCpitch", "OSC 3 Pitch", " st", "-24", "24", "0" },
    { "OscCfine", "OSC 3 Fine", " st", "-1.00", "1.00", "0.00" },
    { "OscCwidth", "OSC 3 With", "", "0.00", "1.00", "0.00" },
    { "OscCpulse", "OSC 3 Pulse", " %", "0.00", "100.00", "0.00" },
    { "OscCamount", "OSC 3 Amount", " %", "0", "100", "0" },
    { "OscCspeed", "OSC 3 Speed", "Hz", "0.10", "20.00", "0.10" },
    { "OscCspeedSync", "OSC 3 Speed Sync", "", "Key", "1/16", "2" },
    { "OscCSync", "OSC 3 LFO Sync", "", "free", "sync", "free" },
    { "OscClfoShape", "OSC 3 LFO", " %", "0.00", "1.00", "0.00" },
    { "OscCvol", "OSC 3 Vol", " db", "-70.000", "6.000", "-70.000" },
    { "OscCpan", "OSC 3 Pan", "", "-1.00", "1.00", "0.00" },
    { "AACutoff", "Filter Cutoff", " Hz", "30", "22000", "22000" },
    { "AARes", "Filter Res.", "", "0.00", "1.00", "0.00" },
    { "AASlope", "Filter Character", " db", "12.00", "24.00", "12.00" },
    { "AAKey", "Filter Key", " %", "0.00", "100.00", "0.00" },
    { "AAHighpass", "Filter HP", " Hz", "30", "22000", "30" },
    { "AACombo", "Filter Combo", "", "Off", "On", "Off" },
    { "AAFilterAttack", "Filter Attack", " ms", "5.00", "1000.00", "5.00" },
    { "AAFilterDecay", "Filter Decay", " ms", "5.00", "1000.00", "250.00" },
    { "AAFilterSustain", "Filter Sustain", "", "0.00", "1.00", "0.50" },
    { "AAFilterRelease", "Filter Release", " ms", "5.00", "1000.00", "250.00" },
    { "AAFilterLoop", "Filter Env Loop", "", "Free", "Loop 1/16", "Free" },
    { "AAFilterAmount", "Filter Env Amount", " %", "-100.00", "100.00", "0.00" },
    { "AAAmpAttack", "Amp Attack", " ms", "5.00", "1000.00", "5.00" },
    { "AAAmpDecay", "Amp Decay", " ms", "5.00", "1000.00", "250.00" },
    { "AAAmpSustain", "Amp Sustain", "", "0.00", "1.00", "0.50" },
    { "AAAmpRelease", "Amp Release", " ms", "5.00", "1000.00", "250.00" },
    { "AAAmpLoop", "Amp Env Loop", "", "Free", "Loop 1/16", "Free" },
    { "AAGain", "Amp Gain", " db", "-70.000", "12.000", "0.000" },
    { "Drive", "Amp Drive", "", "Off", "On", "Off" },
    { "OscAvolAttack", "OSC 1 Vol Attack", " ms", "5.00", "1000.00", "5.00" },
    { "OscAvolDecay", "OSC 1 Vol Decay", " ms", "5.00", "1000.00", "250.00" },
    { "OscAvolSustain", "OSC 1 Vol Sustain", "", "0.00", "1.00", "0.50" },
    { "OscAvolRelease", "OSC 1 Vol Release", " ms", "5.00", "1000.00", "250.00" },
    { "OscAvolLoop", "OSC 1 Vol Env Loop", "", "Free", "Loop 1/16", "Free" },
    { "OscAvolAmount", "OSC 1 Vol Env Amount", " %", "-100.00", "100.00", "0.00" },
    { "OscApitchAttack", "OSC 1 Pitch Attack", " ms", "5.00", "1000.00", "5.00" },
    { "OscApitchDecay", "OSC 1 Pitch Decay", " ms", "5.00", "1000.00", "250.00" },
    { "OscApitchSustain", "OSC 1 Pitch Sustain", "", "0.00", "1.00", "0.50" },
    { "OscApitchRelease", "OSC 1 Pitch Release", " ms", "5.00", "1000.00", "250.00" },
    { "OscApitchLoop", "OSC 1 Pitch Env Loop", "", "Free", "Loop 1/16", "Free" },
    { "OscApitchAmount", "OSC 1 Pitch Env Amount", " st", "-24.0", "24.0", "0.0" },
    { "OscBvolAttack", "OSC 2 Vol Attack", " ms", "5.00", "1000.00", "5.00" },
    { "OscBvolDecay", "OSC 2 Vol Decay", " ms", "5.00", "1000.00", "250.00" },
    { "OscBvolSustain", "OSC 2 Vol Sustain", "", "0.00", "1.00", "0.50" },
    { "OscBvolRelease", "OSC 2 Vol Release", " ms", "5.00", "1000.00", "250.00" },
    { "OscBvolLoop", "OSC 2 Vol Env Loop", "", "Free", "Loop 1/16", "Free" },
    { "OscBvolAmount", "OSC 2 Vol Env Amount", " %", "-100.00", "100.00", "0.00" },
    { "OscBpitchAttack", "OSC 2 Pitch Attack", " ms", "5.00", "1000.00", "5.00" },
    { "OscBpitchDecay", "OSC 2 Pitch Decay", " ms", "5.00", "1000.00", "250.00" },
    { "OscBpitchSustain", "OSC 2 Pitch Sustain", "", "0.00", "1.00", "0.50" },
    { "OscBpitchRelease", "OSC 2 Pitch Release", " ms", "5.00", "1000.00", "250.00" },
    { "OscBpitchLoop", "OSC 2 Pitch Env Loop", "", "Free", "Loop 1/16", "Free" },
    { "OscBpitchAmount", "OSC 2 Pitch Env Amount", " st", "-24.0", "24.0", "0.0" },
    { "OscCvolAttack", "OSC 3 Vol Attack", " ms", "5.00", "1000.00", "5.00" },
    { "OscCvolDecay", "OSC 3 Vol Decay", " ms", "5.00", "1000.00", "250.00" },
    { "OscCvolSustain", "OSC 3 Vol Sustain", "", "0.00", "1.00", "0.50" },
    { "OscCvolRelease", "OSC 3 Vol Release", " ms", "5.00", "1000.00", "250.00" },
    { "OscCvolLoop", "OSC 3 Vol Env Loop", "", "Free", "Loop 1/16", "Free" },
    { "OscCvolAmount", "OSC 3 Vol Env Amount", " %", "-100.00", "100.00", "0.00" },
    { "OscCpitchAttack", "OSC 3 Pitch Attack", " ms", "5.00", "1000.00", "5.00" },
    { "OscCpitchDecay", "OSC 3 Pitch Decay", " ms", "5.00", "1000.00", "250.00" },
    { "OscCpitchSustain", "OSC 3 Pitch Sustain", "", "0.00", "1.00", "0.50" },
    { "OscCpitchRelease", "OSC 3 Pitch Release", " ms", "5.00", "1000.00", "250.00" },
    { "OscCpitchLoop", "OSC 3 Pitch Env Loop", "", "Free", "Loop 1/16", "Free" },
    { "OscCpitchAmount", "OSC 3 Pitch Env Amount", " st", "-24.0", "24.0", "0.0" },
    { "AAPolo", "Mono/Poly", "", "mono", "16 voices", "mono" },
};

// The wrapper numbers a parameter by the hash of its ID text, kept positive.
juce::String hostNumberOf(const char* id)
{
    // hashCode may be negative. Casting it to 32 bits unsigned and clearing the top bit keeps the
    // number in 0 to 2147483647, so a hash of -1 becomes 2147483647. The result is compared as
    // decimal text.
    return juce::String(static_cast<juce::uint32>(juce::String(id).hashCode()) & 0x7fffffffu);
}

// Linear search by full name, allowing up to 1024 characters so names are not cut. The first match
// is returned, or nullptr when none matches, which callers check before use.
juce::AudioProcessorParameter* findByName(juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (juce::AudioProcessorParameter* parameter : instance.getParameters())
        if (parameter->getName(1024) == name)
            return parameter;
    return nullptr;
}

// The preset tree's Factory folder, as the plug-in finds it in this process.
juce::File factoryFolder()
{
#if JUCE_WINDOWS
    // Windows uses the shared documents folder and other platforms the user's documents. The tests
    // write and remove presets under this path, so it must be the folder the instance scans.
    const auto documents = juce::File::commonDocumentsDirectory;
#else
    const auto documents = juce::File::userDocumentsDirectory;
#endif
    return juce::File::getSpecialLocation(documents).getChildFile("Vostrelka/Quelbar/Presets/Factory");
}
} // namespace

TEST_F(HostedPlugin, OffersTheLayoutsParametersInOrder)
{
    // The table itself must hold 101 entries, checked at compile time. The instance offers more
    // than that, because the wrapper adds its own after them, hence the at-least check below.
    static_assert(std::size(layout) == 101);
    const auto instance = createInstance(44100.0, 512);
    ASSERT_NE(instance, nullptr);

    const juce::Array<juce::AudioProcessorParameter*>& parameters = instance->getParameters();
    // An ASSERT rather than an EXPECT, because the loop indexes the parameter array up to the
    // table's size.
    ASSERT_GE(parameters.size(), static_cast<int>(std::size(layout)));

    for (int i = 0; i < static_cast<int>(std::size(layout)); ++i)
    {
        const ExpectedParameter& expected = layout[i];
        SCOPED_TRACE(expected.id);
        // Only a hosted parameter exposes the host-side parameter ID, so a failed cast stops this
        // entry before the other checks.
        auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameters[i]);
        ASSERT_NE(parameter, nullptr);

        // The ID the host sees is the decimal hash of the layout's ID text, not the text itself.
        EXPECT_EQ(parameter->getParameterID(), hostNumberOf(expected.id));
        EXPECT_EQ(parameter->getName(1024), expected.name);
        EXPECT_EQ(parameter->getLabel(), expected.label);
        // Normalised 0 and 1 give the texts at the bottom and top of the range, after skew and
        // interval have been applied.
        EXPECT_EQ(parameter->getText(0.0f, 1024), expected.lowest);
        EXPECT_EQ(parameter->getText(1.0f, 1024), expected.highest);
        EXPECT_EQ(parameter->getText(parameter->getDefaultValue(), 1024), expected.byDefault);
        EXPECT_EQ(parameter->getText(parameter->getValue(), 1024), expected.byDefault);
        EXPECT_TRUE(parameter->isAutomatable());
    }

}

// After the layout's parameters a host finds only what JUCE's VST 3 wrapper
// adds: its bypass; its program parameter, when the instance was made with
// presets in the Factory folder (more than one program); and one parameter
// for each MIDI channel and controller number, 0 to 127, channel pressure
// (128) and the pitch wheel (129), through which a VST 3 host sends them.
TEST_F(HostedPlugin, ListsTheWrappersOwnParametersAfterTheLayouts)
{
    // The layout's 101 parameters; 16 MIDI channels, each with 130 numbers: controllers 0 to 127,
    // then channel pressure as 128 and the pitch wheel as 129.
    constexpr int ownParameters = static_cast<int>(std::size(layout));
    constexpr int channels = 16;
    constexpr int numbers = 130;
    const juce::File factory = factoryFolder();
    // A preset placed only for the second pass. It must not exist beforehand, so that deleting it
    // afterwards removes only what this test created.
    const juce::File placed = factory.getChildFile("Counted by the host test.tovk");
    ASSERT_FALSE(placed.exists());
    // The guard deletes the placed file on every exit, including a failed ASSERT inside the loop.
    const juce::ScopeGuard removePlaced { [&] { placed.deleteFile(); } };

    // The first pass leaves the folder as found; the second places the preset. The folder may
    // already hold presets, so whether a program parameter is expected is decided from what is on
    // disk, not from the pass.
    for (const bool placePreset : { false, true })
    {
        if (placePreset)
            ASSERT_TRUE(factory.createDirectory().wasOk() && placed.replaceWithText("a preset in the list"));
        // Only files matching *.tovk are counted; what the placed file holds plays no part in this
        // count.
        const bool factoryHoldsPresets = factory.getNumberOfChildFiles(juce::File::findFiles, "*.tovk") > 0;
        SCOPED_TRACE(factoryHoldsPresets ? "with Factory presets" : "without Factory presets");

        const auto instance = createInstance(44100.0, 512);
        ASSERT_NE(instance, nullptr);
        const juce::Array<juce::AudioProcessorParameter*>& parameters = instance->getParameters();
        const int program = factoryHoldsPresets ? 1 : 0;
        // Worked count without presets: 101 + 1 bypass + 0 + 16 x 130 = 2182. With presets, the
        // program parameter makes it 2183.
        ASSERT_EQ(parameters.size(), ownParameters + 1 + program + channels * numbers);
        if (!factoryHoldsPresets)
            EXPECT_EQ(parameters.size(), 2182); // as docs/plugin.md and the README count them

        // The bypass comes right after the layout, at index 101, and the program parameter, when
        // present, at index 102.
        EXPECT_EQ(parameters[ownParameters], instance->getBypassParameter());
        EXPECT_EQ(parameters[ownParameters]->getName(1024), "Bypass");
        if (factoryHoldsPresets)
        {
            EXPECT_EQ(parameters[ownParameters + 1]->getName(1024), "Program");
            EXPECT_GT(instance->getNumPrograms(), 1);
        }
        // i starts after the bypass and the optional program and runs channel by channel. Without
        // presets, index 102 is MIDI CC 0|0 and index 231 is MIDI CC 0|129; channels in these
        // names are numbered from 0.
        for (int channel = 0, i = ownParameters + 1 + program; channel < channels; ++channel)
            for (int number = 0; number < numbers; ++number, ++i)
                ASSERT_EQ(parameters[i]->getName(1024), "MIDI CC " + juce::String(channel) + "|" + juce::String(number));
    }
}

// Skew and interval act between the normalised and the plain value.
TEST_F(HostedPlugin, MapsNormalisedValuesThroughSkewAndInterval)
{
    const auto instance = createInstance(44100.0, 512);
    ASSERT_NE(instance, nullptr);

    const struct
    {
        const char* name;
        float normalised;
        const char* text;
    } cases[] = {
        { "Filter Cutoff", 0.5f, "2776" },          // 30 + 21970 x 0.5^(1 / 0.333333)
        { "OSC 1 Detune", 0.5f, "0.354" },          // 0.5^(1 / 0.666666), to the interval 0.001
        { "OSC 1 Vol", 0.5f, "-9.679" },            // -70 + 76 x 0.5^(1 / 3)
        { "OSC 1 Pitch Env Amount", 0.51f, "0.5" }, // 0.48, moved to the nearest step of 0.5
        { "Mono/Poly", 1.0f, "16 voices" },
        { "Filter Env Loop", 0.5f, "Loop 1/2" },    // item 6 of 0 .. 12
    };
    // Each case looks its parameter up by display name and checks the text given for the case's
    // normalised value.
    for (const auto& c : cases)
    {
        juce::AudioProcessorParameter* parameter = findByName(*instance, c.name);
        ASSERT_NE(parameter, nullptr) << c.name;
        EXPECT_EQ(parameter->getText(c.normalised, 1024), c.text) << c.name;
    }

    // 0 dB lies at (70 / 76)^3 of the level's range.
    EXPECT_NEAR(findByName(*instance, "OSC 1 Vol")->getValueForText("0"), 0.78136f, 1.0e-5f);
}

// A program whose Factory preset is damaged, between two good ones: the
// host that chooses it reads back the program that plays, with its name and
// its sound; the good program after it loads.
TEST_F(HostedPlugin, AProgramThatDoesNotLoadIsNotReadBackAsCurrent)
{
    // The Factory folder is created if missing. Three presets go into it: A with a cut-off of 1000
    // Hz, B cut so it cannot load, and C with 3000 Hz.
    const juce::File factory = factoryFolder();
    ASSERT_TRUE(factory.createDirectory().wasOk());
    // Builds a preset's stored bytes from XML carrying a preset name and one cut-off value,
    // wrapped with blockOf.
    const auto presetOf = [](const std::string& name, int hertz) {
        return blockOf("<Parameters PresetName=\"" + name + "\"><PARAM id=\"AACutoff\" value=\"" + std::to_string(hertz)
                       + "\"/></Parameters>");
    };
    juce::MemoryBlock cut = presetOf("B", 2000);
    // Halving the size truncates B's block, damaging its content while the file itself stays in
    // place.
    cut.setSize(cut.getSize() / 2);
    const std::pair<const char*, juce::MemoryBlock> presets[] = { { "A", presetOf("A", 1000) }, { "B", cut }, { "C", presetOf("C", 3000) } };
    for (const auto& [name, bytes] : presets)
        ASSERT_TRUE(factory.getChildFile(juce::String(name) + ".tovk").replaceWithData(bytes.getData(), bytes.getSize()));
    // Removes all three files on any later exit, including a failed assertion further down.
    const juce::ScopeGuard removePresets { [&] {
        for (const auto& [name, bytes] : presets)
            factory.getChildFile(juce::String(name) + ".tovk").deleteFile();
    } };

    const auto instance = createInstance(44100.0, 512);
    ASSERT_NE(instance, nullptr);
    // With the three files in place the instance must offer four programs. The calls below use
    // programs 1, 2 and 3 for A, B and C.
    ASSERT_EQ(instance->getNumPrograms(), 4);
    // The cut-off in the state the instance saves (the host's copy of a
    // parameter follows a program's load only through the plug-in's own
    // message thread).
    const auto cutoffText = [&] {
        // The host's state is XML in binary form. Its IComponent child holds the component's own
        // state as base64, which decodes to XML with a PARAM element for each parameter. Any step
        // that fails yields an empty string, which never matches an expected value, so settled
        // keeps waiting.
        juce::MemoryBlock hostState;
        instance->getStateInformation(hostState);
        const auto hostXml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize()));
        juce::MemoryBlock block;
        if (hostXml == nullptr || !block.fromBase64Encoding(hostXml->getChildElementAllSubText("IComponent", {})))
            return juce::String();
        const auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
        const juce::XmlElement* cutoff = xml != nullptr ? xml->getChildByAttribute("id", "AACutoff") : nullptr;
        return cutoff != nullptr ? cutoff->getStringAttribute("value") : juce::String();
    };

    // What the host reads once the change has gone round through both
    // message threads (the host's and the plug-in's own), or after 5 s.
    const auto settled = [](const auto& read, const auto& expected) {
        // Polls every 10 ms until the read matches or 5 s have passed. It then returns a fresh
        // read, so a failed expectation prints the actual value.
        for (const juce::uint32 end = juce::Time::getMillisecondCounter() + 5000;
             read() != expected && juce::Time::getMillisecondCounter() < end;)
            dispatchMessagesFor(10);
        return read();
    };
    const auto program = [&] { return instance->getCurrentProgram(); };

    // Program 1 is A; its cut-off of 1000 appears in the saved state as the text 1000.0.
    instance->setCurrentProgram(1);
    ASSERT_EQ(settled(cutoffText, juce::String("1000.0")), "1000.0");
    ASSERT_EQ(program(), 1);

    // Program 2 is the damaged B. The program read back must settle on 1, still named A, and the
    // cut-off stays at 1000.0.
    instance->setCurrentProgram(2);
    EXPECT_EQ(settled(program, 1), 1);
    EXPECT_EQ(instance->getProgramName(program()), "A");
    EXPECT_EQ(cutoffText(), "1000.0");

    // The good program after the damaged one still loads: C's 3000 Hz reaches the saved state, and
    // program 3 becomes current.
    instance->setCurrentProgram(3);
    EXPECT_EQ(settled(cutoffText, juce::String("3000.0")), "3000.0");
    EXPECT_EQ(program(), 3);
    EXPECT_EQ(instance->getProgramName(3), "C");
}
