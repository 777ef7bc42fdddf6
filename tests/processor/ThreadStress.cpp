// A stress test of the processor's threads, made for ThreadSanitizer
// (QUELBAR_TSAN=ON; see docs/testing.md) and run by hand:
//
//   thread_stress [seconds]        (30 by default)
//
// For that time, all at once, as a host and the editor would:
// - an audio thread renders blocks with notes and pitch-wheel moves;
// - a host thread sets parameters, saves and restores the state and changes
//   programs (which loads presets);
// - a thread reads parameter texts and program names;
// - the message thread (this one) saves presets, rescans the preset tree and
//   runs its messages (the parameter tree's timer among them).
//
// It fails when the output is not finite or nothing ran; ThreadSanitizer
// reports the races it sees itself (and then ends with a non-zero code).
#include "processor/TovkAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

namespace
{
constexpr int blockSize = 256;

std::atomic<bool> stopping { false };
std::atomic<bool> outputNotFinite { false };
std::atomic<long> blocks { 0 }, hostRounds { 0 }, textRounds { 0 }, messageRounds { 0 };

void renderBlocks(TovkAudioProcessor& p)
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    std::minstd_rand random(1);
    int heldNote = -1;
    while (!stopping)
    {
        midi.clear();
        if (random() % 4 == 0)
        {
            if (heldNote >= 0)
                midi.addEvent(juce::MidiMessage::noteOff(1, heldNote), 0);
            heldNote = 36 + static_cast<int>(random() % 48);
            midi.addEvent(juce::MidiMessage::noteOn(1, heldNote, juce::uint8 { 100 }), 1);
        }
        midi.addEvent(juce::MidiMessage::pitchWheel(1, static_cast<int>(random() % 16384)), 2);

        buffer.clear();
        p.processBlock(buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (!std::isfinite(buffer.getSample(channel, i)))
                    outputNotFinite = true;
        ++blocks;
    }
}

void actAsHost(TovkAudioProcessor& p)
{
    std::minstd_rand random(2);
    juce::MemoryBlock saved[2];
    p.getStateInformation(saved[0]);
    p.getStateInformation(saved[1]);
    const juce::Array<juce::AudioProcessorParameter*>& parameters = p.getParameters();
    for (long round = 0; !stopping; ++round)
    {
        parameters[static_cast<int>(random() % static_cast<unsigned>(parameters.size()))]
            ->setValueNotifyingHost(static_cast<float>(random() % 1001) / 1000.0f);
        if (round % 10 == 0)
        {
            juce::MemoryBlock& block = saved[round / 10 % 2];
            p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
            p.getStateInformation(block);
        }
        if (round % 25 == 0)
            p.setCurrentProgram(static_cast<int>(random() % static_cast<unsigned>(p.getNumPrograms() + 1)));
        ++hostRounds;
    }
}

void readTexts(TovkAudioProcessor& p)
{
    while (!stopping)
    {
        for (juce::AudioProcessorParameter* parameter : p.getParameters())
        {
            parameter->getText(parameter->getValue(), 64);
            parameter->getCurrentValueAsText();
        }
        for (int program = 0; program <= p.getNumPrograms(); ++program)
            p.getProgramName(program);
        ++textRounds;
    }
}

// The message thread's part, as the preset strip does it: save, rescan,
// read the lists; it ends the dispatch loop when the time is up.
class MessageThreadWork : public juce::Timer
{
public:
    MessageThreadWork(TovkAudioProcessor& processor, double seconds)
        : p(processor), deadline(juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0)
    {
        startTimer(10);
    }

    void timerCallback() override
    {
        PresetManager& presets = p.presetManager;
        presets.savePreset(presets.getUserFolder().getChildFile("Stress " + juce::String(round % 4) + ".tovk"));
        presets.refreshPresetList();
        presets.refreshCategories();
        for (int i = 0; i < presets.getNumPresets(); ++i)
            presets.getPresetName(i);
        p.themeName.set(round % 2 == 0 ? "Royal" : "Valdorian");
        ++round;
        ++messageRounds;

        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
        {
            stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    }

private:
    TovkAudioProcessor& p;
    const double deadline;
    int round = 0;
};

// A few Factory presets, so that program changes load something.
void makeFactoryPresets()
{
    TovkAudioProcessor maker;
    for (int i = 0; i < 3; ++i)
    {
        maker.getParameters()[i * 7]->setValueNotifyingHost(0.25f * static_cast<float>(i + 1));
        maker.presetManager.savePreset(maker.presetManager.getFactoryFolder().getChildFile("Preset " + juce::String(i) + ".tovk"));
    }
}
} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;

    std::string home = (std::filesystem::temp_directory_path() / "quelbar-stress-home-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr)
    {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("HOME", home.c_str(), 1);

    bool passed = false;
    {
        const juce::ScopedJuceInitialiser_GUI juceRunning;
        makeFactoryPresets();

        TovkAudioProcessor p;
        p.prepareToPlay(44100.0, blockSize);
        {
            MessageThreadWork messageThread(p, seconds);
            std::thread audio(renderBlocks, std::ref(p));
            std::thread host(actAsHost, std::ref(p));
            std::thread texts(readTexts, std::ref(p));
            juce::MessageManager::getInstance()->runDispatchLoop();
            stopping = true;
            audio.join();
            host.join();
            texts.join();
        }

        std::printf("%.0f s: %ld blocks, %ld host rounds, %ld text rounds, %ld message-thread rounds\n", seconds,
                    blocks.load(), hostRounds.load(), textRounds.load(), messageRounds.load());
        passed = !outputNotFinite && blocks > 0 && hostRounds > 0 && textRounds > 0 && messageRounds > 0;
        if (outputNotFinite)
            std::printf("the output was not finite\n");
    }

    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return passed ? 0 : 1;
}
