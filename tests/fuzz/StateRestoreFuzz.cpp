// Fuzz target: a state block from outside restored into an instance, then
// saved; the save restored again (as a reopened project would be); then a
// note played through two short blocks. The instance's own save must be a
// state it reads back, the second restore must give the same host values
// and preset name (nothing saved is lost), and the output must stay finite.
//
// One instance serves the whole run (a new one clears its delay memory, which
// takes longer than a restore); before each input it forgets its restores,
// so that every input is the instance's first restore, theme and folder
// included.
#include "FuzzHome.h"
#include "../processor/ProcessorProbe.h"

#include "processor/StateBlock.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr int blockSize = 64;

TovkAudioProcessor* instance = nullptr;

// A note through two short blocks: on in the first, off in the second.
void playANote(TovkAudioProcessor& processor)
{
    static juce::AudioBuffer<float> buffer(2, blockSize);
    static juce::MidiBuffer midi;
    for (int block = 0; block < 2; ++block)
    {
        buffer.clear();
        midi.clear();
        midi.addEvent(block == 0 ? juce::MidiMessage::noteOn(1, 60, juce::uint8 { 100 }) : juce::MidiMessage::noteOff(1, 60), 0);
        processor.processBlock(buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (!std::isfinite(buffer.getSample(channel, i)))
                    fuzz::fail("the output is not finite");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startJuceInTemporaryHome();
    instance = new TovkAudioProcessor();
    instance->prepareToPlay(44100.0, blockSize);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t>(state_block::maxBlockBytes))
        return -1;
    TovkAudioProcessor& p = *instance;
    TovkAudioProcessorProbe::forgetRestores(p);

    p.setStateInformation(data, static_cast<int>(size));
    const fuzz::HostValues restored = fuzz::hostValues(p);
    const juce::String name = p.presetManager.getCurrentPresetName();
    for (const float value : restored)
        if (!std::isfinite(value))
            fuzz::fail("a restored host value is not finite");

    juce::MemoryBlock saved;
    p.getStateInformation(saved);
    const int savedSize = static_cast<int>(saved.getSize());
    if (!state_block::holdsParameterState(saved.getData(), savedSize))
        fuzz::fail("the instance's own save is not a state it reads");

    p.setStateInformation(saved.getData(), savedSize);
    if (fuzz::hostValues(p) != restored)
        fuzz::fail("the saved state restores other host values");
    if (p.presetManager.getCurrentPresetName() != name)
        fuzz::fail("the saved state restores another preset name");

    playANote(p);
    return 0;
}
