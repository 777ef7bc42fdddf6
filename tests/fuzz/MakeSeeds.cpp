// Writes the fuzz targets' seed corpus into a folder:
//   fuzz_seed_maker <folder>    ->  <folder>/state/*, <folder>/engine/*
// state/: blocks that instances of the instrument save (fresh, every
// parameter moved, names and folders with characters XML escapes), and
// hostile blocks aimed at where the reader and the restore could read freed
// memory, never end, read past the text or lose settings. engine/:
// parameter records for the engine target (notes, extreme and non-numbers,
// indices outside the table).
//   fuzz_seed_maker --large <folder>    ->  <folder>/state-large/*
// state-large/: blocks of a megabyte and more, made when the fuzz targets
// are built rather than kept with the sources: preset names that the XML
// writer makes several times as long, whose next save must stay within what
// the reader takes.
#include "../processor/ProcessorProbe.h"
#include "../processor/StateBlockText.h"

#include "processor/StateBlock.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace
{
juce::File folder;

void write(const char* subfolder, const char* name, const void* data, size_t size)
{
    const juce::File file = folder.getChildFile(subfolder).getChildFile(name);
    if (!file.getParentDirectory().createDirectory() || !file.replaceWithData(data, size))
    {
        std::fprintf(stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
        std::exit(1);
    }
}

void writeBlock(const char* name, const std::string& text)
{
    const juce::MemoryBlock block = blockOf(text);
    write("state", name, block.getData(), block.getSize());
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at == std::string::npos)
    {
        std::fprintf(stderr, "no %s in the state\n", from.c_str());
        std::exit(1);
    }
    return text.replace(at, from.size(), to);
}

std::string saved(TovkAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return textOf(block);
}

void writeStates()
{
    TovkAudioProcessor fresh;
    const std::string freshText = saved(fresh);
    writeBlock("fresh", freshText);

    TovkAudioProcessor moved;
    for (juce::AudioProcessorParameter* parameter : moved.getParameters())
        parameter->setValueNotifyingHost(0.6f);
    moved.presetManager.setCurrentFolder(moved.presetManager.getRootFolder().getChildFile("Pads & \"Keys\""));
    moved.presetManager.setPresetName(juce::String::fromUTF8("Tom & Jerry <3> 'a'\n\xc3\xa9\xf0\x9f\x8e\xb9"));
    const std::string movedText = saved(moved);
    writeBlock("every-parameter-moved", movedText);

    std::string lowerCase = movedText;
    for (size_t at = lowerCase.find("Parameters"); at != std::string::npos; at = lowerCase.find("Parameters", at))
        lowerCase.replace(at, 1, "p");
    writeBlock("lower-case-root", lowerCase);

    const std::string cutoff = "<PARAM id=\"AACutoff\" value=\"22000.0\"/>";
    const struct
    {
        const char* name;
        std::string text;
    } hostile[] = {
        { "blanks-around-a-value", replaced(freshText, "value=\"22000.0\"", "value=\" 1000 \"") },
        { "instruction-and-text-in-an-element", "<Parameters><?x?>t</Parameters>" },
        { "unterminated-reference", "<a>&#x" },
        { "two-values-beyond-the-number-reader", replaced(freshText, "value=\"22000.0\"", "value=\"x\" value=\"1e99999999999999999999\"") },
        { "two-values-no-number", replaced(freshText, "value=\"22000.0\"", "value=\"x\" value=\"nan\"") },
        { "two-values", replaced(freshText, "value=\"22000.0\"", "value=\"1000\" value=\"5000\"") },
        { "two-preset-names", replaced(freshText, "PresetName=\"Quelbar\"", "PresetName=\"A\" PresetName=\"B\"") },
        { "two-elements-for-one-parameter", replaced(freshText, cutoff, cutoff + "<PARAM id=\"AACutoff\" value=\"5000\"/>") },
        { "overlong-form-in-a-name", replaced(freshText, "<PARAM id=\"AACutoff\"", "<PARAM\xc0\xaf id=\"AACutoff\"") },
        { "surrogate-in-a-name", replaced(freshText, "<Parameters ", "<Parameters a\xed\xa0\x80=\"x\" ") },
        { "unknown-element-and-attribute", replaced(replaced(freshText, cutoff, "<Unknown/>" + cutoff), "<Parameters ", "<Parameters Unknown=\"x\" ") },
        { "theme-that-is-none", replaced(freshText, "Valdorian", std::string(1000, 'x')) },
    };
    for (const auto& h : hostile)
        writeBlock(h.name, h.text);
}

// Blocks of a fresh instance (cut-off at 1234) whose preset name is
// megabytes once written: 700,000 double quotes (written as "&quot;"), or
// 600,000 U+07FF (written as "&#2047;"), in single quotes.
void writeLargeStates()
{
    TovkAudioProcessor fresh;
    setHostValue(fresh, "AACutoff", 1234.0f);
    const std::string freshText = saved(fresh);
    const struct
    {
        const char* name;
        juce::String presetName;
    } large[] = {
        { "name-of-700000-double-quotes", juce::String::repeatedString("\"", 700000) },
        { "name-of-600000-U+07FF", juce::String::repeatedString(juce::String::charToString(0x07ff), 600000) },
    };
    for (const auto& l : large)
    {
        const juce::MemoryBlock block =
            blockOf(replaced(freshText, "PresetName=\"Quelbar\"", ("PresetName='" + l.presetName + "'").toStdString()));
        write("state-large", l.name, block.getData(), block.getSize());
    }
}

void writeRecords(const char* name, const std::vector<std::pair<std::int32_t, double>>& records)
{
    std::vector<char> bytes;
    for (const auto& [index, value] : records)
    {
        const char* i = reinterpret_cast<const char*>(&index);
        const char* v = reinterpret_cast<const char*>(&value);
        bytes.insert(bytes.end(), i, i + sizeof index);
        bytes.insert(bytes.end(), v, v + sizeof value);
    }
    write("engine", name, bytes.data(), bytes.size());
}

void writeEngineRecords()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    writeRecords("one-note", { { ep::noteA, 60.0 }, { ep::velA, 100.0 } });
    writeRecords("three-notes-detuned-ladder-drive",
                 { { ep::noteA, 48.0 }, { ep::velA, 127.0 }, { ep::noteB, 64.0 }, { ep::velB, 90.0 }, { ep::noteC, 91.0 },
                   { ep::velC, 60.0 }, { ep::AADetune, 1.0 }, { ep::AASlope, 24.0 }, { ep::Drive, 1.0 } });
    writeRecords("non-numbers-and-extremes",
                 { { ep::noteA, nan }, { ep::velA, infinity }, { ep::AACutoff, -infinity }, { ep::AARes, 1e308 },
                   { ep::midiBPM, -1e308 }, { ep::pitchWheel, 5e-324 } });
    writeRecords("indices-outside-the-table",
                 { { -1, 1.0 }, { ep::count, 1.0 }, { std::numeric_limits<std::int32_t>::min(), 0.0 },
                   { std::numeric_limits<std::int32_t>::max(), nan } });

    std::vector<std::pair<std::int32_t, double>> highest;
    for (std::int32_t index = 0; index < ep::count; ++index)
        highest.emplace_back(index, 1e300);
    writeRecords("every-parameter-at-its-highest", highest);
}
} // namespace

int main(int argc, char** argv)
{
    const bool large = argc == 3 && std::string(argv[1]) == "--large";
    if (argc != 2 && !large)
    {
        std::fprintf(stderr, "usage: %s [--large] <corpus folder>\n", argv[0]);
        return 2;
    }
    folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[argc - 1]);

    // The instances' preset folders go to a temporary home.
    const juce::File home = juce::File::createTempFile("quelbar-seeds");
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    {
        const juce::ScopedJuceInitialiser_GUI juceRunning;
        if (large)
            writeLargeStates();
        else
        {
            writeStates();
            writeEngineRecords();
        }
    }
    home.deleteRecursively();
    return 0;
}
