// The state block: its layout, what a restore brings back (the parameter tree
// and, through conversion, the engine), the first-restore rule for theme and
// preset folder, blocks that are odd or hostile, the host program list over
// the preset library, and a mutation run over blocks.
#include "ProcessorProbe.h"
#include "StateBlockText.h"

#include "processor/StateBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace
{
juce::MemoryBlock save(TovkAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

void restore(TovkAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

juce::String replaced(const juce::MemoryBlock& block, const juce::String& from, const juce::String& to)
{
    return juce::String(textOf(block)).replace(from, to);
}

// Every host parameter moved away from its default, the same way each time.
void setEveryParameter(TovkAudioProcessor& p, float normalised)
{
    for (juce::AudioProcessorParameter* parameter : p.getParameters())
        parameter->setValueNotifyingHost(normalised);
}

juce::File presetRoot()
{
    return PresetManager::presetRoot("Quelbar");
}

// Each test starts without a preset tree; the processor makes its folders.
class StateRestore : public testing::Test
{
protected:
    void SetUp() override { presetRoot().deleteRecursively(); }
    void TearDown() override { presetRoot().deleteRecursively(); }
};
using StateRestoreInTime = StateRestore;
} // namespace

TEST_F(StateRestore, AFreshInstanceWritesItsBlockLayout)
{
    TovkAudioProcessor p;
    const juce::MemoryBlock block = save(p);
    const auto* bytes = static_cast<const juce::uint8*>(block.getData());

    ASSERT_GT(block.getSize(), 9u);
    EXPECT_EQ(std::memcmp(bytes, "VC2!", 4), 0);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), block.getSize() - 9);
    EXPECT_EQ(bytes[block.getSize() - 1], 0);

    const std::string text = textOf(block);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters ", 0), 0u) << text.substr(0, 80);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);

    const std::unique_ptr<juce::XmlElement> document = state_block::read(block.getData(), static_cast<int>(block.getSize()));
    ASSERT_NE(document, nullptr);
    const struct
    {
        const char* name;
        juce::String value;
    } attributes[] = {
        { "PresetName", "Quelbar" },
        { "presetDirectory", presetRoot().getChildFile("Factory").getFullPathName() },
        { "Theme", "Valdorian" },
        { "Tags", " " },
        { "PluginName", "Quelbar" },
    };
    ASSERT_EQ(document->getNumAttributes(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(document->getAttributeName(i), attributes[i].name);
        EXPECT_EQ(document->getAttributeValue(i), attributes[i].value);
    }

    // One element per host parameter, in byte order of their IDs.
    juce::StringArray ids;
    for (const juce::XmlElement* child : document->getChildWithTagNameIterator("PARAM"))
        ids.add(child->getStringAttribute("id"));
    ASSERT_EQ(ids.size(), hostParameterCount);
    for (int i = 1; i < ids.size(); ++i)
        EXPECT_LT(std::strcmp(ids[i - 1].toRawUTF8(), ids[i].toRawUTF8()), 0) << ids[i - 1] << " " << ids[i];
    juce::StringArray hostIds = TovkAudioProcessorProbe::programParameterIds(p);
    hostIds.sort(false);
    ids.sort(false);
    EXPECT_EQ(ids, hostIds);
}

// A preset named after a parameter, in a folder named after two others: the
// names stand in the block's text before the parameters' own elements, and
// still every engine parameter gets its saved value.
TEST_F(StateRestore, BringsBackEveryParameterAndTheEngineFollows)
{
    TovkAudioProcessor saved;
    setEveryParameter(saved, 0.37f);
    saved.presetManager.setCurrentFolder(presetRoot().getChildFile("AACutoff AAOscAvol"));
    saved.presetManager.setPresetName("Drive");
    const juce::MemoryBlock block = save(saved);

    TovkAudioProcessor restored;
    restore(restored, block);

    for (const juce::String& id : TovkAudioProcessorProbe::programParameterIds(saved))
        EXPECT_EQ(hostValue(restored, id), hostValue(saved, id)) << id;
    for (int index = 0; index <= ep::OscCwidth; ++index)
        EXPECT_EQ(engineValue(restored, index), engineValue(saved, index)) << saved.engineState->params[index].name;
    EXPECT_EQ(restored.presetManager.getCurrentPresetName(), "Drive");

    // Saving again gives the same block.
    EXPECT_EQ(save(restored), block);
}

// Only an instance's first restore takes the theme and the preset folder,
// whatever it held; the parameters and the name follow every restore.
TEST_F(StateRestore, OnlyTheFirstRestoreAppliesThemeAndFolder)
{
    TovkAudioProcessor source;
    const juce::MemoryBlock fresh = save(source);
    const juce::String user = presetRoot().getChildFile("User").getFullPathName();
    const juce::String factory = presetRoot().getChildFile("Factory").getFullPathName();

    const auto variant = [&](const char* theme, const juce::String& folder, float cutoff) {
        juce::String text = replaced(fresh, "Theme=\"Valdorian\"", juce::String("Theme=\"") + theme + "\"")
                                .replace("presetDirectory=\"" + factory + "\"", "presetDirectory=\"" + folder + "\"");
        juce::MemoryBlock block = blockOf(text.toStdString());
        TovkAudioProcessor scratch;
        restore(scratch, block);
        setHostValue(scratch, "AACutoff", cutoff);
        return save(scratch);
    };
    const juce::MemoryBlock royalInUser = variant("Royal", user, 1000.0f);
    const juce::MemoryBlock natureInFactory = variant("Nature", factory, 2000.0f);
    const juce::MemoryBlock eightBytes(royalInUser.getData(), 8);

    const struct
    {
        const char* name;
        std::vector<const juce::MemoryBlock*> blocks;
        const char* theme;
        juce::String folder;
        float cutoff;
    } cases[] = {
        { "first applies", { &royalInUser }, "Royal", user, 1000.0f },
        { "second does not", { &royalInUser, &natureInFactory }, "Royal", user, 2000.0f },
        { "a block without XML counts", { &eightBytes, &royalInUser }, "Valdorian", factory, 1000.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TovkAudioProcessor p;
        for (const juce::MemoryBlock* block : c.blocks)
            restore(p, *block);
        EXPECT_EQ(p.themeName.get(), c.theme);
        EXPECT_EQ(p.presetManager.getListedFolder().getFullPathName(), c.folder);
        EXPECT_EQ(hostValue(p, "AACutoff"), c.cutoff);
    }
}

// Blocks from outside: each either restores the block's cutoff or changes
// nothing at all, and none of them hurts the instance.
TEST_F(StateRestore, OddAndHostileBlocks)
{
    TovkAudioProcessor source;
    setHostValue(source, "AACutoff", 1234.0f);
    setHostValue(source, "AAFilterSustain", 0.25f);
    const juce::MemoryBlock good = save(source);
    const std::string text = textOf(good);

    // Byte for byte, so that the replacement may hold any bytes.
    const auto withText = [&](const std::string& from, const std::string& to) {
        std::string changed = text;
        for (size_t at = changed.find(from); at != std::string::npos; at = changed.find(from, at + to.size()))
            changed.replace(at, from.size(), to);
        return blockOf(changed);
    };
    const auto bytesChanged = [&](size_t at, juce::uint8 value) {
        juce::MemoryBlock b = good;
        static_cast<juce::uint8*>(b.getData())[at] = value;
        return b;
    };

    std::string deep = "<?xml version=\"1.0\"?><Parameters>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    const std::string entityBomb =
        "<?xml version=\"1.0\"?><!DOCTYPE Parameters [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
        "<Parameters PresetName=\"&d;&d;&d;&d;\"><PARAM id=\"AACutoff\" value=\"1234\"/></Parameters>";

    // Around the cutoff's element, whose text is `cutoff`.
    const std::string cutoff = "<PARAM id=\"AACutoff\" value=\"1234.0\"/>";
    const auto aroundCutoff = [&](const std::string& before, const std::string& after = {}) {
        return withText(cutoff, before + cutoff + after);
    };
    const auto cutAfterCutoff = [&](const std::string& tail) {
        return blockOf(text.substr(0, text.find(cutoff) + cutoff.size()) + tail);
    };

    const struct
    {
        const char* name;
        juce::MemoryBlock block;
        bool restores;
        const char* notSavedAgain = nullptr; // what no later save of the instance holds
    } cases[] = {
        { "the block", good, true },
        { "8 bytes", juce::MemoryBlock(good.getData(), 8), false },
        { "wrong magic", bytesChanged(0, 'W'), false },
        { "length 0", blockOf(text, 0), false },
        { "negative length", blockOf(text, 0x80000010), false },
        { "length beyond the data", blockOf(text, 1 << 20), true },
        { "lower-case root", blockOf(juce::String(text).replace("Parameters", "parameters").toStdString()), true },
        { "foreign root", withText("Parameters", "Settings"), false },
        { "entity bomb", blockOf(entityBomb), false },
        { "deep nesting", blockOf(deep), false },
        { "not UTF-8", bytesChanged(8 + text.find("Valdorian"), 0xff), false },
        { "not XML", blockOf("Parameters AACutoff=1234"), false },
        { "empty", juce::MemoryBlock(), false },
        // A value with blanks around it: the number check once read freed memory.
        { "blanks around a value", withText("\"1234.0\"", "\" 1234.0 \""), true },
        // Instructions and text inside elements sent the framework's reader
        // into an endless loop, an unterminated reference past its text.
        { "instruction and text in an element", blockOf("<Parameters><?x?>t</Parameters>"), false },
        { "instruction and text among the parameters", aroundCutoff("<?x?>t"), false },
        { "unterminated reference", blockOf("<a>&#x"), false },
        { "unterminated reference in a value", cutAfterCutoff("<PARAM id=\"AARes\" value=\"&#x"), false },
        { "text among the parameters", aroundCutoff("t"), false },
        { "comment", aroundCutoff("<!-- c -->"), false },
        { "CDATA section", aroundCutoff("<![CDATA[x]]>"), false },
        { "end tag that does not match", withText("</Parameters>", "</Parameter>"), false },
        { "unterminated root", cutAfterCutoff(""), false },
        { "unterminated value", cutAfterCutoff("<PARAM id=\"AARes\" value=\"0.5"), false },
        { "nested in a parameter", withText(cutoff, "<PARAM id=\"AACutoff\" value=\"1234.0\"><a/></PARAM>"), false },
        // Duplicates: the first value was checked, another one played or saved.
        { "two values, the second beyond the number reader",
          withText("value=\"1234.0\"", "value=\"x\" value=\"1e99999999999999999999\""), false },
        { "two values, the second no number", withText("value=\"1234.0\"", "value=\"x\" value=\"nan\""), false },
        { "two values", withText("value=\"1234.0\"", "value=\"1234.0\" value=\"5000\""), false },
        { "two preset names", withText("PresetName=\"Quelbar\"", "PresetName=\"A\" PresetName=\"B\""), false },
        { "two elements for one parameter", aroundCutoff("", "<PARAM id=\"AACutoff\" value=\"5000.0\"/>"), false },
        // UTF-8 that a save would split: the next save could not be read back.
        { "overlong form in an element name", withText("<PARAM id=\"AACutoff\"", "<PARAM\xc0\xaf id=\"AACutoff\""), false },
        { "overlong form in an attribute name", withText("<Parameters ", "<Parameters a\xc0\xaf=\"x\" "), false },
        { "surrogate in an attribute name", withText("<PARAM id=\"AACutoff\"", "<PARAM \xed\xa0\x80=\"\" id=\"AACutoff\""), false },
        { "overlong form in a value", withText("PresetName=\"Quelbar\"", "PresetName=\"Q\xc0\xaf\""), false },
        { "surrogate in a value", withText("PresetName=\"Quelbar\"", "PresetName=\"Q\xed\xa0\x80\""), false },
        { "truncated sequence in a value", withText("PresetName=\"Quelbar\"", "PresetName=\"Q\xe2\x82\""), false },
        // Only what the instrument knows is carried into later saves.
        { "unknown attribute", withText("<Parameters ", "<Parameters Unknown=\"x\" "), true, "Unknown" },
        { "unknown element", aroundCutoff("<Unknown/>"), true, "Unknown" },
        { "unknown parameter", aroundCutoff("<PARAM id=\"Unknown\" value=\"1\"/>"), true, "Unknown" },
        { "unknown attribute of a parameter", withText(cutoff, "<PARAM id=\"AACutoff\" Unknown=\"x\" value=\"1234.0\"/>"), true,
          "Unknown" },
        { "a theme that is none", withText("Valdorian", "Unknown"), true, "Unknown" },
        { "a theme of 4 MB", withText("Valdorian", juce::String::repeatedString("Unknown", 570000).toStdString()), true, "Unknown" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TovkAudioProcessor p;
        const juce::MemoryBlock before = save(p);
        restore(p, c.block);
        if (c.restores)
        {
            EXPECT_EQ(hostValue(p, "AACutoff"), 1234.0f);
            EXPECT_EQ(engineValue(p, ep::AACutoff), 1234.0);
            EXPECT_EQ(hostValue(p, "AAFilterSustain"), 0.25f);
        }
        else
            EXPECT_EQ(save(p), before);

        // Nothing saved is lost: what the instance saves now reopens as it is.
        const juce::MemoryBlock saved = save(p);
        if (c.notSavedAgain != nullptr)
        {
            EXPECT_EQ(textOf(saved).find(c.notSavedAgain), std::string::npos);
        }
        EXPECT_EQ(p.themeName.get(), "Valdorian");
        TovkAudioProcessor reopened;
        restore(reopened, saved);
        juce::StringArray lost;
        for (const juce::String& id : TovkAudioProcessorProbe::programParameterIds(p))
            if (!(hostValue(reopened, id) == hostValue(p, id)))
                lost.add(id);
        EXPECT_TRUE(lost.isEmpty()) << lost.joinIntoString(" ");
    }

    // Values that are no numbers (or too large to be read) restore their
    // parameter's default.
    TovkAudioProcessor p;
    restore(p, blockOf(juce::String(text).replace("\"1234.0\"", "\"nan\"").replace("\"0.25\"", "\"1e99999999999\"").toStdString()));
    EXPECT_EQ(hostValue(p, "AACutoff"), p.valueTreeState.getParameter("AACutoff")->convertFrom0to1(
                                            p.valueTreeState.getParameter("AACutoff")->getDefaultValue()));
    EXPECT_EQ(hostValue(p, "AAFilterSustain"), 0.5f);
    for (int index = 0; index < ep::count; ++index)
        EXPECT_TRUE(std::isfinite(engineValue(p, index))) << index;
}

// A block that leaves parameters out (an older or hand-made one) still
// restores them to their defaults; the next save holds every parameter with
// its value as a number, so that reopening it never depends on a default.
TEST_F(StateRestore, EveryParameterIsSavedWithItsValue)
{
    TovkAudioProcessor source;
    setHostValue(source, "AACutoff", 1234.0f);
    const std::string text = textOf(save(source));
    const std::string handMade = juce::String(text)
                                     .replace("<PARAM id=\"AAAmpAttack\" value=\"5.0\"/>", "<PARAM id=\"AAAmpAttack\"/>")
                                     .replace("<PARAM id=\"AARes\" value=\"0.0\"/>", "")
                                     .replace("\"1234.0\"", "\" 1234 \"")
                                     .toStdString();
    ASSERT_NE(handMade.find("<PARAM id=\"AAAmpAttack\"/>"), std::string::npos);
    ASSERT_EQ(handMade.find("AARes"), std::string::npos);

    TovkAudioProcessor p; // at the defaults: the restore changes neither of those two
    restore(p, blockOf(handMade));
    EXPECT_EQ(hostValue(p, "AAAmpAttack"), 5.0f);
    EXPECT_EQ(hostValue(p, "AARes"), 0.0f);
    EXPECT_EQ(hostValue(p, "AACutoff"), 1234.0f);

    const juce::MemoryBlock saved = save(p);
    const std::unique_ptr<juce::XmlElement> document = state_block::read(saved.getData(), static_cast<int>(saved.getSize()));
    ASSERT_NE(document, nullptr);
    juce::StringArray ids;
    for (const juce::XmlElement* element : document->getChildWithTagNameIterator("PARAM"))
    {
        const juce::String id = element->getStringAttribute("id");
        ids.add(id);
        ASSERT_TRUE(element->hasAttribute("value")) << id;
        EXPECT_EQ(element->getStringAttribute("value").getFloatValue(), hostValue(p, id)) << id;
    }
    EXPECT_EQ(ids.size(), hostParameterCount);
    ids.sort(false);
    juce::StringArray hostIds = TovkAudioProcessorProbe::programParameterIds(p);
    hostIds.sort(false);
    EXPECT_EQ(ids, hostIds);
    EXPECT_NE(textOf(saved).find("<PARAM id=\"AACutoff\" value=\"1234.0\"/>"), std::string::npos);

    // Reopened where those parameters stand elsewhere, the saved values hold.
    TovkAudioProcessor reopened;
    setHostValue(reopened, "AAAmpAttack", 300.0f);
    setHostValue(reopened, "AARes", 0.5f);
    restore(reopened, saved);
    for (const juce::String& id : hostIds)
        EXPECT_EQ(hostValue(reopened, id), hostValue(p, id)) << id;
}

// A block the reader takes, whose preset name the XML writer would make
// several times as long: 700,000 double quotes (each written as "&quot;") or
// 600,000 U+07FF (each written as "&#2047;"). Restored, saved and reopened in
// a new instance, it gives the same settings: the name is cut to 255
// characters, and the saved block is one the reader takes.
TEST_F(StateRestore, ABlockSavedAfterAHostileNameReopens)
{
    TovkAudioProcessor source;
    setHostValue(source, "AACutoff", 1234.0f);
    setHostValue(source, "AARes", 0.5f);
    const std::string text = textOf(save(source));
    ASSERT_NE(text.find("PresetName=\"Quelbar\""), std::string::npos);

    const struct
    {
        const char* label;
        juce::String name;
    } cases[] = {
        { "700,000 double quotes", juce::String::repeatedString("\"", 700000) },
        { "600,000 U+07FF", juce::String::repeatedString(juce::String::charToString(0x07ff), 600000) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // In single quotes, the double quotes need no reference.
        const std::string hostile =
            juce::String(text).replace("PresetName=\"Quelbar\"", "PresetName='" + c.name + "'").toStdString();
        ASSERT_LE(static_cast<juce::int64>(hostile.size()) + 9, state_block::maxBlockBytes);

        TovkAudioProcessor p;
        restore(p, blockOf(hostile));
        ASSERT_EQ(hostValue(p, "AACutoff"), 1234.0f);
        // Compared, not printed: a failure would print megabytes.
        EXPECT_TRUE(p.presetManager.getCurrentPresetName() == c.name.substring(0, 255));

        const juce::MemoryBlock saved = save(p);
        EXPECT_LE(static_cast<juce::int64>(saved.getSize()), state_block::maxBlockBytes);
        EXPECT_TRUE(state_block::holdsParameterState(saved.getData(), static_cast<int>(saved.getSize())));

        TovkAudioProcessor reopened;
        restore(reopened, saved);
        for (const juce::String& id : TovkAudioProcessorProbe::programParameterIds(p))
            EXPECT_EQ(hostValue(reopened, id), hostValue(p, id)) << id;
        EXPECT_EQ(hostValue(reopened, "AACutoff"), 1234.0f);
        EXPECT_TRUE(reopened.presetManager.getCurrentPresetName() == c.name.substring(0, 255));
    }
}

// What a save writes is a block the reader takes, or nothing at all.
TEST_F(StateRestore, NoBlockIsWrittenThatTheReaderRefuses)
{
    juce::XmlElement document(state_block::stateType);
    document.setAttribute("PresetName", "Pad");
    juce::MemoryBlock block;
    ASSERT_TRUE(state_block::write(document, block));
    EXPECT_TRUE(state_block::holdsParameterState(block.getData(), static_cast<int>(block.getSize())));

    document.setAttribute("PresetName", juce::String::repeatedString("\"", 700000)); // 4.2 MB written
    EXPECT_FALSE(state_block::write(document, block));
    EXPECT_EQ(block.getSize(), 0u);
}

// Blocks as the state's writers lay them out: with or without the
// declaration, attributes quoted either way, on indented lines, and with the
// escapes of XML in the preset's name and folder. Each restores values, name
// and folder, and the instance's next save reopens the same.
TEST_F(StateRestore, ReadsEveryLayoutOfTheState)
{
    TovkAudioProcessor source;
    setHostValue(source, "AACutoff", 1234.0f);
    const juce::MemoryBlock fresh = save(source);
    const juce::File root = presetRoot();
    const juce::String factory = root.getChildFile("Factory").getFullPathName();
    const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

    const juce::String escapedName = "Tom &amp; Jerry &lt;3&gt; &quot;q&quot; &apos;a&apos;&#10;&#233;&#xE9;&#x1F3B9;";
    const juce::String name = juce::String::fromUTF8("Tom & Jerry <3> \"q\" 'a'\n\xc3\xa9\xc3\xa9\xf0\x9f\x8e\xb9");
    const juce::String escaped = replaced(fresh, "PresetName=\"Quelbar\"", "PresetName=\"" + escapedName + "\"")
                                     .replace(factory, root.getFullPathName() + "/Pads &amp; &#75;eys");
    const juce::MemoryBlock escapedBlock = blockOf(escaped.toStdString());
    const std::unique_ptr<juce::XmlElement> escapedState =
        state_block::read(escapedBlock.getData(), static_cast<int>(escapedBlock.getSize()));
    ASSERT_NE(escapedState, nullptr);

    const struct
    {
        const char* label;
        juce::String text;
        juce::String name;
        juce::String folder;
    } cases[] = {
        { "as written", textOf(fresh), "Quelbar", factory },
        { "escapes in name and folder", escaped, name, root.getChildFile("Pads & Keys").getFullPathName() },
        { "single quotes", replaced(fresh, "PresetName=\"Quelbar\"", "PresetName='It&apos;s \"q\"'"), "It's \"q\"", factory },
        { "no declaration", replaced(fresh, header, ""), "Quelbar", factory },
        { "a declaration of its own",
          replaced(fresh, header, "<?xml version='1.0' encoding='utf-8' standalone='no' ?>\r\n"), "Quelbar", factory },
        { "on indented lines", escapedState->toString(), name, root.getChildFile("Pads & Keys").getFullPathName() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        TovkAudioProcessor p;
        restore(p, blockOf(c.text.toStdString()));
        TovkAudioProcessor reopened;
        restore(reopened, save(p));
        for (TovkAudioProcessor* instance : { &p, &reopened })
        {
            EXPECT_EQ(hostValue(*instance, "AACutoff"), 1234.0f);
            EXPECT_EQ(instance->presetManager.getCurrentPresetName(), c.name);
            EXPECT_EQ(instance->presetManager.getListedFolder().getFullPathName(), c.folder);
        }
    }
}

// The block's preset folder is taken only when it is the preset root or one
// of its folders; its name "Untitled" stands for a missing name.
TEST_F(StateRestore, PresetFolderAndName)
{
    TovkAudioProcessor source;
    const juce::MemoryBlock fresh = save(source);
    const juce::File root = presetRoot();
    const juce::String factory = root.getChildFile("Factory").getFullPathName();

    const struct
    {
        const char* name;
        juce::String folderAttribute; // replaces the Factory folder's path
        bool dropFolder;
        juce::String expectedFolder;
    } cases[] = {
        { "User", root.getChildFile("User").getFullPathName(), false, root.getChildFile("User").getFullPathName() },
        { "the root", root.getFullPathName(), false, root.getFullPathName() },
        { "outside", "/tmp", false, factory },
        { "below a category", root.getChildFile("Factory/Old").getFullPathName(), false, factory },
        { "climbing out", root.getFullPathName() + "/User/../../..", false, factory },
        { "relative", "Vostrelka/Quelbar/Presets/User", false, factory },
        { "home-relative", "~/Documents", false, factory },
        { "no folder", {}, true, root.getChildFile("User").getFullPathName() },
        // No file system holds a folder name of more than 255 characters, nor
        // a path of more than 32767.
        { "a name of 255 characters", root.getChildFile(juce::String::repeatedString("x", 255)).getFullPathName(), false,
          root.getChildFile(juce::String::repeatedString("x", 255)).getFullPathName() },
        { "a name of 256 characters", root.getChildFile(juce::String::repeatedString("x", 256)).getFullPathName(), false,
          factory },
        { "a path of 4 MB", root.getFullPathName() + juce::String::repeatedString("/x", 2000000), false, factory },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TovkAudioProcessor p;
        p.presetManager.setCurrentFolder(root.getChildFile("User"));
        const juce::String text = c.dropFolder
                                      ? replaced(fresh, "presetDirectory=\"" + factory + "\"", "")
                                      : replaced(fresh, factory, c.folderAttribute);
        restore(p, blockOf(text.toStdString()));
        EXPECT_EQ(p.presetManager.getListedFolder().getFullPathName(), c.expectedFolder);
    }

    const struct
    {
        const char* stored;
        const char* expected;
    } names[] = { { "Untitled", "Who stole that name?" }, { "", "Who stole that name?" }, { "untitled", "untitled" },
                  { "Drive", "Drive" } };
    for (const auto& n : names)
    {
        TovkAudioProcessor p;
        restore(p, blockOf(replaced(fresh, "PresetName=\"Quelbar\"", juce::String("PresetName=\"") + n.stored + "\"")
                               .toStdString()));
        EXPECT_EQ(p.presetManager.getCurrentPresetName(), n.expected) << n.stored;
    }

    // A longer name is cut to 255 characters, between two of them (of 2 and
    // of 4 bytes here).
    for (const char* character : { "\xc3\xa9", "\xf0\x9f\x8e\xb9" })
    {
        const juce::String one = juce::CharPointer_UTF8(character);
        TovkAudioProcessor p;
        restore(p, blockOf(replaced(fresh, "PresetName=\"Quelbar\"",
                                    "PresetName=\"" + juce::String::repeatedString(one, 300) + "\"")
                               .toStdString()));
        EXPECT_EQ(p.presetManager.getCurrentPresetName(), juce::String::repeatedString(one, 255));
    }
}

// A preset folder text made of runs that path parsing handles slowly, as
// long as a block can hold it or as long as a path may be, restores at once
// (CTest gives these tests a time limit of their own): a project's restore
// and a preset's load alike, each to the folder the text names after
// normalisation, or to Factory when it is out of bounds or outside the tree.
TEST_F(StateRestoreInTime, HostileFolderTextsRestoreAtOnce)
{
    TovkAudioProcessor source;
    const juce::MemoryBlock fresh = save(source);
    const juce::File root = presetRoot();
    const juce::String factory = root.getChildFile("Factory").getFullPathName();
    const juce::String user = root.getChildFile("User").getFullPathName();

    // The text's longest length in a block of the reader's largest size.
    const int blockRoom = state_block::maxTextBytes - static_cast<int>(textOf(fresh).size()) + factory.length();
    const auto run = [&root](const juce::String& unit, int length) {
        const juce::String start = root.getFullPathName();
        return start + juce::String::repeatedString(unit, (length - start.length()) / unit.length());
    };

    const struct
    {
        const char* unit;
        juce::String expectedAtPathLimit; // the block's limit is always beyond the path's
    } runs[] = {
        { "/", root.getFullPathName() },
        { "/.", root.getFullPathName() },
        { "\\", factory }, // one long name on Linux, separators on Windows
        { "/..", factory },
        { "/.//../", root.getFullPathName() }, // ".." takes away the empty name before it
        { "/x/..", root.getFullPathName() },
    };
    for (const auto& r : runs)
    {
        for (const int length : { PresetManager::longestPathCharacters, blockRoom })
        {
            SCOPED_TRACE(testing::Message() << "runs of \"" << r.unit << "\", " << length << " characters");
            const juce::String folder = run(r.unit, length);
            const juce::MemoryBlock block =
                blockOf(replaced(fresh, "presetDirectory=\"" + factory + "\"", "presetDirectory=\"" + folder + "\"")
                            .toStdString());
            ASSERT_LE(block.getSize(), static_cast<size_t>(state_block::maxBlockBytes));

            TovkAudioProcessor restored;
            restored.presetManager.setCurrentFolder(root.getChildFile("User"));
            restore(restored, block);
            EXPECT_EQ(restored.presetManager.getListedFolder().getFullPathName(),
                      length == blockRoom ? factory : r.expectedAtPathLimit);
            EXPECT_EQ(hostValue(restored, "AACutoff"), hostValue(source, "AACutoff"));

            const juce::File preset = root.getChildFile("User").getChildFile("Hostile.tovk");
            ASSERT_TRUE(preset.replaceWithData(block.getData(), block.getSize()));
            TovkAudioProcessor loading;
            ASSERT_TRUE(loading.presetManager.loadPreset(preset));
            EXPECT_EQ(loading.presetManager.getListedFolder().getFullPathName(), user);
        }
    }
}

// Program 0 is the instrument; programs 1 .. n the Factory presets in list
// order, loaded when the host picks one.
TEST_F(StateRestore, HostProgramListFollowsTheFactoryPresets)
{
    const juce::File factory = presetRoot().getChildFile("Factory");
    const struct
    {
        const char* file;
        float cutoff;
    } presets[] = { { "b", 300.0f }, { "A", 100.0f }, { "Pads/a", 200.0f } };
    {
        TovkAudioProcessor maker;
        for (const auto& preset : presets)
        {
            setHostValue(maker, "AACutoff", preset.cutoff);
            const juce::File file = factory.getChildFile(juce::String(preset.file) + ".tovk");
            ASSERT_TRUE(file.getParentDirectory().createDirectory());
            ASSERT_TRUE(file.replaceWithData(save(maker).getData(), save(maker).getSize()));
        }
    }

    TovkAudioProcessor p;
    setHostValue(p, "AACutoff", 5000.0f);
    ASSERT_EQ(p.getNumPrograms(), 4);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    const char* expectedNames[] = { "Quelbar", "A", "a", "b", "" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p.getProgramName(i), expectedNames[i]) << i;

    p.setCurrentProgram(3);
    EXPECT_EQ(p.getCurrentProgram(), 3);
    EXPECT_EQ(hostValue(p, "AACutoff"), 300.0f);
    EXPECT_EQ(engineValue(p, ep::AACutoff), 300.0);
    EXPECT_TRUE(p.hostProgramChanged.load());
    EXPECT_EQ(p.currentProgramName.get(), "b");
    EXPECT_EQ(p.presetManager.getCurrentPresetName(), "b");

    // Once after the preset strip asks, the current program answers the
    // loaded preset's name (one chosen in the editor, say); every other
    // program keeps the name of the preset it loads.
    p.presetManager.setPresetName("Edited");
    p.reportPresetNameOnce = true;
    EXPECT_EQ(p.getProgramName(1), "A");
    EXPECT_EQ(p.getProgramName(3), "Edited");
    EXPECT_EQ(p.getProgramName(3), "b");

    // Program 0 loads nothing and becomes the current program; a program
    // beyond the list loads nothing either and leaves program 0 current.
    for (int index : { 0, 9, -1 })
    {
        p.hostProgramChanged = false;
        p.setCurrentProgram(index);
        EXPECT_EQ(p.getCurrentProgram(), 0);
        EXPECT_EQ(hostValue(p, "AACutoff"), 300.0f);
        EXPECT_EQ(p.hostProgramChanged.load(), index == 0);
        EXPECT_EQ(p.currentProgramName.get(), "Quelbar");
        EXPECT_FALSE(p.takeProgramNotLoaded().has_value()) << "a program without a preset has nothing to tell";
    }

    // A preset added later is listed but not counted; a changed name stays.
    ASSERT_TRUE(factory.getChildFile("0.tovk").replaceWithData(save(p).getData(), save(p).getSize()));
    p.setCurrentProgram(1);
    EXPECT_EQ(p.getNumPrograms(), 4);
    EXPECT_EQ(p.currentProgramName.get(), "0");
    p.changeProgramName(1, "Renamed");
    EXPECT_EQ(p.getProgramName(1), "0");
}

// Mutated blocks, from a fixed seed: whatever they hold, the instance keeps
// finite parameters inside their ranges and can still save and restore.
TEST_F(StateRestore, SurvivesMutatedBlocks)
{
    TovkAudioProcessor source;
    setEveryParameter(source, 0.6f);
    const juce::MemoryBlock good = save(source);

    std::mt19937 random(20261212u);
    const auto pick = [&random](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
    const char* fragments[] = { "<", ">", "/>", "\"", "&", "&amp;", "<!--", "value=\"", "nan", "-1e308", "<PARAM id=\"AAPolo\" value=\"99\"/>",
                                "<![CDATA[", "\xc3", "\0", "Parameters", "OscCwidth" };

    TovkAudioProcessor p;
    int restoredRounds = 0;
    for (int round = 0; round < 1500; ++round)
    {
        std::string bytes(static_cast<const char*>(good.getData()), good.getSize());
        // Mostly edits inside the text, which the parser sees; now and then
        // a cut or a changed header, which the block check sees.
        bool headerEdited = false;
        for (int edits = 1 + static_cast<int>(pick(3)); edits > 0; --edits)
        {
            switch (pick(8))
            {
            case 0:
            case 1: bytes[8 + pick(bytes.size() - 9)] = static_cast<char>(32 + pick(95)); break;
            case 2: bytes[8 + pick(bytes.size() - 9)] = static_cast<char>(pick(256)); break;
            case 3:
            case 4: bytes.insert(8 + pick(bytes.size() - 9), fragments[pick(std::size(fragments))]); break;
            case 5: bytes.erase(8 + pick(bytes.size() - 9), 1 + pick(64)); break;
            case 6: bytes.resize(pick(bytes.size() + 1)); break;
            default: bytes[pick(8)] = static_cast<char>(pick(256)); headerEdited = true; break;
            }
            if (bytes.size() < 10)
                break;
        }
        if (!headerEdited && bytes.size() >= 9)
        {
            const auto length = juce::ByteOrder::swapIfBigEndian(static_cast<juce::uint32>(bytes.size() - 9));
            std::memcpy(&bytes[4], &length, 4);
        }
        p.setStateInformation(bytes.data(), static_cast<int>(bytes.size()));
        if (state_block::holdsParameterState(bytes.data(), static_cast<int>(bytes.size())))
            ++restoredRounds;
    }
    // Enough of the blocks get through to the restore to make the run count
    // (with this seed about a sixth).
    EXPECT_GT(restoredRounds, 200) << restoredRounds;

    for (juce::RangedAudioParameter* parameter : { p.valueTreeState.getParameter("AACutoff"), p.valueTreeState.getParameter("AAPolo") })
        EXPECT_TRUE(std::isfinite(parameter->getValue()));
    for (int index = 0; index <= ep::OscCwidth; ++index)
    {
        const double value = engineValue(p, index);
        EXPECT_TRUE(std::isfinite(value)) << index;
        EXPECT_GE(value, p.engineState->params[index].minimum) << index;
        EXPECT_LE(value, p.engineState->params[index].maximum) << index;
    }
    restore(p, good);
    EXPECT_EQ(save(p).getSize(), good.getSize());
}
