// The processor's frame: what construction sets up, which parameters report
// to the processor, the engine buffers across prepareToPlay, the program count.
#include "ProcessorProbe.h"
#include "../Silence.h"

#include <gtest/gtest.h>

#include <map>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")

namespace
{
// A processor that records the changes its parameter tree reports to it.
struct RecordingProcessor : TovkAudioProcessor
{
    void parameterChanged(const juce::String& parameterID, float newValue) override
    {
        reports.push_back({ parameterID, newValue });
    }

    std::vector<std::pair<juce::String, float>> reports;
};

} // namespace

TEST(ProcessorFrame, FindsTheVoiceParametersAtConstruction)
{
    const TovkAudioProcessor processor;
    EXPECT_EQ(TovkAudioProcessorProbe::noteParamIndex(processor), ep::noteA);
    EXPECT_EQ(TovkAudioProcessorProbe::voiceSlotCount(processor), 16);
    EXPECT_EQ(TovkAudioProcessorProbe::velocityParamIndex(processor), ep::velA);
}

// The lookup answers 0 ("AAAmpAttack") for a name the engine lacks, so every
// name the processor looks up must be in the engine's table.
TEST(ProcessorFrame, EveryNameItLooksUpIsAnEngineParameter)
{
    TovkAudioProcessor processor;

    const juce::StringArray& hostIds = TovkAudioProcessorProbe::programParameterIds(processor);
    ASSERT_EQ(hostIds.size(), hostParameterCount);
    for (int i = 0; i < hostIds.size(); ++i)
    {
        SCOPED_TRACE(hostIds[i]);
        EXPECT_EQ(processor.getParameterID(i), hostIds[i]); // the list agrees with the layout
        EXPECT_EQ(processor.getParameterName(processor.findEngineParameterIndex(hostIds[i])), hostIds[i]);
    }

    // The engine names the processor looks up beyond the host IDs.
    std::vector<const char*> names = { engine_names::voiceCount, engine_names::tempo,     engine_names::pitchWheel,
                                       engine_names::firstNote,  engine_names::lastNote, engine_names::firstVelocity };
    for (const engine_names::Oscillator& oscillator : engine_names::oscillators)
    {
        names.insert(names.end(), std::begin(oscillator.names), std::end(oscillator.names));
        names.push_back(oscillator.syncPulse);
    }
    for (const engine_names::Envelope& envelope : engine_names::envelopes)
        names.insert(names.end(), std::begin(envelope.names), std::end(envelope.names));
    for (const char* name : names)
        EXPECT_EQ(processor.getParameterName(processor.findEngineParameterIndex(name)), name) << name;

    EXPECT_EQ(processor.findEngineParameterIndex("NoSuchParameter"), 0);
    EXPECT_EQ(processor.findEngineParameterIndex("aacutoff"), 0); // names match case-sensitively
}

// Each host parameter reports a change once, with its plain value (a choice
// with its item index); "AAThemes", an engine name, has no host parameter.
TEST(ProcessorFrame, EveryHostParameterReportsItsChanges)
{
    RecordingProcessor processor;
    EXPECT_EQ(processor.valueTreeState.getParameter("AAThemes"), nullptr);

    std::map<juce::String, float> reported;
    for (juce::AudioProcessorParameter* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        ASSERT_NE(ranged, nullptr);
        SCOPED_TRACE(ranged->paramID);

        const float target = ranged->getValue() < 0.5f ? 1.0f : 0.0f;
        processor.reports.clear();
        ranged->setValueNotifyingHost(target);

        ASSERT_EQ(processor.reports.size(), 1u);
        EXPECT_EQ(processor.reports[0].first, ranged->paramID);
        EXPECT_EQ(processor.reports[0].second, ranged->convertFrom0to1(target));
        reported[ranged->paramID] = processor.reports[0].second;
    }
    EXPECT_EQ(reported.size(), static_cast<size_t>(hostParameterCount));
    EXPECT_EQ(reported["AAFilterLoop"], 12.0f); // "Loop 1/16"
    EXPECT_EQ(reported["AAPolo"], 15.0f);       // "16 voices"
}

TEST(ProcessorFrame, EngineBuffersOnlyGrow)
{
    TovkAudioProcessor processor;
    EXPECT_EQ(TovkAudioProcessorProbe::allocatedBlockSize(processor), 0);

    processor.prepareToPlay(44100.0, 512);
    const double* buffer512 = TovkAudioProcessorProbe::leftOutput(processor);
    ASSERT_NE(buffer512, nullptr);

    processor.prepareToPlay(44100.0, 256);
    EXPECT_EQ(TovkAudioProcessorProbe::allocatedBlockSize(processor), 512);
    EXPECT_EQ(TovkAudioProcessorProbe::leftOutput(processor), buffer512);

    // A block of the largest size announced so far still fits.
    ASSERT_TRUE(processor.enableAllBuses());
    juce::AudioBuffer<float> block(2, 512);
    block.clear();
    block.setSample(0, 0, 1.0f);
    juce::MidiBuffer midi;
    processor.processBlock(block, midi);
    EXPECT_TRUE(isSilent(block));

    processor.prepareToPlay(96000.0, 1024);
    EXPECT_EQ(TovkAudioProcessorProbe::allocatedBlockSize(processor), 1024);
    EXPECT_EQ(processor.engineState->rate, 96000.0);
    EXPECT_EQ(processor.engineState->sampleRate, 96000.0);
}

// The programs are the presets of the Factory folder and its sub-folders at
// construction (the Init preset left out), after the current sound.
TEST(ProcessorFrame, CountsTheFactoryPresetsAsPrograms)
{
    const juce::File presets = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
                                   .getChildFile("Vostrelka/Quelbar/Presets");
    for (const char* path : { "Factory/Pad.tovk", "Factory/Bass/Deep.tovk", "Factory/Init.tovk", "Factory/notes.txt",
                              "User/Mine.tovk" })
        ASSERT_TRUE(presets.getChildFile(path).create().wasOk()) << path;

    TovkAudioProcessor processor;
    EXPECT_EQ(processor.getNumPrograms(), 3);
    EXPECT_EQ(processor.getProgramName(0), "Quelbar");

    EXPECT_TRUE(presets.deleteRecursively());
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
