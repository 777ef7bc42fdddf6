// The instrument playing in a host: notes at their pitch, their release, the
// pitch wheel, tempo-synced times following the host's tempo, the outputs,
// odd block sizes, a change of sample rate, and output that stays finite.
#include "HostedPlugin.h"
#include "../Silence.h"
#include "processor/ParameterLayout.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace
{
// The play head of a host's transport at one tempo (or none).
struct TransportPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(bpm);
        info.setIsPlaying(true);
        return info;
    }

    juce::Optional<double> bpm = 120.0;
};

struct Event
{
    int sample; // acts at the start of the block that holds this sample
    juce::MidiMessage message;
};

// Renders `frames` samples in blocks of `blockSize`; returns every output
// channel. Every sample must be a finite number.
std::vector<std::vector<float>> renderChannels(juce::AudioPluginInstance& instance, int frames, int blockSize,
                                               const std::vector<Event>& events = {})
{
    const int channels = std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer(channels, blockSize);
    juce::MidiBuffer midi;
    std::vector<std::vector<float>> out(static_cast<size_t>(instance.getTotalNumOutputChannels()));

    for (int start = 0; start < frames; start += blockSize)
    {
        const int length = std::min(blockSize, frames - start);
        buffer.setSize(channels, length, false, false, true);
        buffer.clear();
        midi.clear();
        for (const Event& event : events)
            if (event.sample >= start && event.sample < start + length)
                midi.addEvent(event.message, event.sample - start);

        instance.processBlock(buffer, midi);

        for (size_t c = 0; c < out.size(); ++c)
        {
            const float* samples = buffer.getReadPointer(static_cast<int>(c));
            if (!std::all_of(samples, samples + length, [](float s) { return std::isfinite(s); }))
                ADD_FAILURE() << "channel " << c << " is not finite in the block at " << start;
            out[c].insert(out[c].end(), samples, samples + length);
        }
    }
    return out;
}

// The left channel.
std::vector<float> render(juce::AudioPluginInstance& instance, int frames, int blockSize,
                          const std::vector<Event>& events = {})
{
    return renderChannels(instance, frames, blockSize, events).front();
}

double rms(const std::vector<float>& x, size_t from, size_t count)
{
    double sum = 0.0;
    for (size_t i = from; i < from + count; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(count));
}

// The fundamental near `expected` Hz: the lag of the strongest
// autocorrelation within a fifth of the expected period, refined between its
// neighbours.
double fundamental(const std::vector<float>& x, size_t from, size_t count, double sampleRate, double expected)
{
    const double period = sampleRate / expected;
    const int shortest = static_cast<int>(period / 1.5);
    const int longest = static_cast<int>(period * 1.5) + 1;
    const auto correlation = [&](int lag) {
        double sum = 0.0;
        for (size_t i = from; i + static_cast<size_t>(lag) < from + count; ++i)
            sum += static_cast<double>(x[i]) * x[i + static_cast<size_t>(lag)];
        return sum;
    };

    int best = shortest;
    double bestValue = -std::numeric_limits<double>::infinity();
    for (int lag = shortest; lag <= longest; ++lag)
        if (const double value = correlation(lag); value > bestValue)
        {
            best = lag;
            bestValue = value;
        }

    const double before = correlation(best - 1);
    const double after = correlation(best + 1);
    const double bend = before - 2.0 * bestValue + after;
    const double offset = bend != 0.0 ? 0.5 * (before - after) / bend : 0.0;
    return sampleRate / (best + offset);
}

double noteFrequency(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

juce::MidiMessage on(int note)
{
    return juce::MidiMessage::noteOn(1, note, juce::uint8 { 100 });
}

juce::MidiMessage off(int note)
{
    return juce::MidiMessage::noteOff(1, note);
}

juce::AudioProcessorParameter* findByName(juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (juce::AudioProcessorParameter* parameter : instance.getParameters())
        if (parameter->getName(1024) == name)
            return parameter;
    return nullptr;
}

// Sets a host parameter by its name to the value of a text, as automation
// does: the change reaches the plug-in with the next block.
void setParameter(juce::AudioPluginInstance& instance, const char* name, const char* text)
{
    juce::AudioProcessorParameter* parameter = findByName(instance, name);
    ASSERT_NE(parameter, nullptr) << name;
    const float value = parameter->isDiscrete() ? [&] {
        for (int item = 0; item < parameter->getNumSteps(); ++item)
        {
            const float v = static_cast<float>(item) / static_cast<float>(parameter->getNumSteps() - 1);
            if (parameter->getText(v, 1024) == text)
                return v;
        }
        return -1.0f;
    }()
                                                : parameter->getValueForText(text);
    ASSERT_GE(value, 0.0f) << name << " has no value " << text;
    parameter->setValueNotifyingHost(value);
}

constexpr double rate = 44100.0;
constexpr int blockSize = 512;

// An instance with a play head, prepared at a rate and block size.
struct Session
{
    explicit Session(std::unique_ptr<juce::AudioPluginInstance> created) : instance(std::move(created))
    {
        if (instance != nullptr)
            instance->setPlayHead(&playHead);
    }

    void prepare(double sampleRate = rate, int size = blockSize)
    {
        instance->releaseResources();
        instance->prepareToPlay(sampleRate, size);
    }

    TransportPlayHead playHead; // outlives the instance that points to it
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST_F(HostedPlugin, AHeldNoteSoundsAtItsPitch)
{
    Session session(createInstance(rate, blockSize));
    ASSERT_NE(session.instance, nullptr);
    session.prepare();

    for (const int note : { 45, 69, 93 })
    {
        SCOPED_TRACE(note);
        const std::vector<float> sound = render(*session.instance, 16384, blockSize, { { 0, on(note) } });
        ASSERT_GT(rms(sound, 4096, 8192), 0.01);
        EXPECT_NEAR(fundamental(sound, 4096, 8192, rate, noteFrequency(note)) / noteFrequency(note), 1.0, 0.002);
        render(*session.instance, 65536, blockSize, { { 0, off(note) } }); // until it has died away
    }
}

// The release starts with the note-off's block, falls steadily and ends in
// digital silence once the amplifier reports the voice silent.
TEST_F(HostedPlugin, AReleasedNoteDecaysToSilence)
{
    Session session(createInstance(rate, blockSize));
    ASSERT_NE(session.instance, nullptr);
    session.prepare();

    const int noteOff = 8192;
    const std::vector<float> sound =
        render(*session.instance, noteOff + 65536, blockSize, { { 0, on(57) }, { noteOff, off(57) } });

    const size_t window = 2205; // 50 ms
    double previous = rms(sound, static_cast<size_t>(noteOff) - window, window);
    ASSERT_GT(previous, 0.01);
    for (size_t at = static_cast<size_t>(noteOff); previous > 0.0; at += window)
    {
        const double level = rms(sound, at, window);
        EXPECT_LT(level, previous) << "at sample " << at;
        previous = level;
    }

    const auto tail = sound.begin() + noteOff + 44100; // a second after the note-off
    EXPECT_TRUE(std::all_of(tail, sound.end(), [](float s) { return s == 0.0f; }));
}

// Notes far shorter than a block each sound: a note whose key goes up before
// the plug-in has rendered it still plays for one block, then releases.
TEST_F(HostedPlugin, NotesShorterThanABlockEachSound)
{
    constexpr double shortRate = 48000.0;
    constexpr int length = 240;  // 5 ms
    constexpr int spacing = 9600; // 200 ms from one note-on to the next
    for (const int size : { 512, 2048 })
    {
        SCOPED_TRACE(testing::Message() << "blocks of " << size);
        Session session(createInstance(shortRate, size));
        ASSERT_NE(session.instance, nullptr);
        session.prepare(shortRate, size);

        std::vector<Event> notes;
        for (int n = 0; n < 8; ++n)
        {
            const int start = 300 + n * spacing; // anywhere inside a block
            notes.push_back({ start, on(60 + n) });
            notes.push_back({ start + length, off(60 + n) });
        }
        const std::vector<float> sound = render(*session.instance, 8 * spacing, size, notes);

        for (int n = 0; n < 8; ++n)
        {
            SCOPED_TRACE(testing::Message() << "note " << n);
            EXPECT_GT(rms(sound, static_cast<size_t>(300 + n * spacing), spacing - 300), 0.005);
        }
    }
}

// At a rate that a host should not give, but might, the instrument is silent
// and says so once; at the rates it plays at, it sounds. Every sample is a
// finite number (render checks each).
TEST_F(HostedPlugin, SoundsOnlyAtTheRatesTheEnginePlaysAt)
{
    const struct
    {
        double rate;
        bool plays;
    } cases[] = { { 10.0, false },    { 24.0, false }, { 25.0, true },
                  { 48000.0, true },  { 0.0, false },  { std::numeric_limits<double>::quiet_NaN(), false },
                  { std::numeric_limits<double>::infinity(), false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz");
        Session session(createInstance(48000.0, blockSize));
        ASSERT_NE(session.instance, nullptr);

        testing::internal::CaptureStderr();
        session.prepare(c.rate, blockSize);
        const std::vector<float> sound = render(*session.instance, 40 * blockSize, blockSize, { { 0, on(69) } });
        const std::string said = testing::internal::GetCapturedStderr();

        EXPECT_EQ(isSilent(sound), !c.plays);
        const std::string message = "sample rate out of range";
        const size_t first = said.find(message);
        EXPECT_EQ(first != std::string::npos, !c.plays) << said;
        EXPECT_EQ(said.find(message, first == std::string::npos ? 0 : first + 1), std::string::npos) << said;
    }
}

// The wheel bends by up to a semitone each way.
TEST_F(HostedPlugin, ThePitchWheelMovesThePitchByItsRange)
{
    Session session(createInstance(rate, blockSize));
    ASSERT_NE(session.instance, nullptr);
    session.prepare();

    render(*session.instance, blockSize, blockSize, { { 0, on(69) } });
    const std::pair<int, double> cases[] = { { 16383, 1.0 }, { 0, -1.0 }, { 8192, 0.0 }, { 12288, 0.5 } };
    for (const auto& [wheel, semitones] : cases)
    {
        SCOPED_TRACE(wheel);
        const std::vector<float> sound =
            render(*session.instance, 12288, blockSize, { { 0, juce::MidiMessage::pitchWheel(1, wheel) } });
        const double expected = 440.0 * std::pow(2.0, semitones / 12.0);
        EXPECT_NEAR(fundamental(sound, 4096, 8192, rate, expected) / expected, 1.0, 0.002);
    }
}

// With the amp envelope in "Sync" its stages are fractions of the bar: when
// the host's tempo halves, the plug-in sends them again and the attack takes
// twice as long.
TEST_F(HostedPlugin, ATempoChangeResendsTheSyncedTimes)
{
    const auto timeToPeak = [this](double laterTempo) {
        Session session(createInstance(rate, blockSize));
        if (session.instance == nullptr)
            return -1.0;
        session.prepare();
        setParameter(*session.instance, "Amp Env Loop", "Sync");
        setParameter(*session.instance, "Amp Attack", "200");
        render(*session.instance, 4 * blockSize, blockSize); // the first blocks run at 120 bpm
        session.playHead.bpm = laterTempo;

        const std::vector<float> sound = render(*session.instance, 32768, blockSize, { { 0, on(69) } });
        const size_t window = 501; // five periods of 440 Hz: the level of a whole number of cycles
        size_t loudest = 0;
        double peak = 0.0;
        for (size_t at = 0; at + window <= sound.size(); at += 50)
            if (const double level = rms(sound, at, window); level > peak)
            {
                peak = level;
                loudest = at + window / 2;
            }
        return static_cast<double>(loudest) / rate;
    };

    const double at120 = timeToPeak(120.0);
    const double at60 = timeToPeak(60.0);
    ASSERT_GT(at120, 0.05); // the synced attack: 2000 ms x 195 / 3010, about 130 ms
    EXPECT_NEAR(at60 / at120, 2.0, 0.1);
}

// A host that activates only the buses flagged active by default hears the
// instrument on two channels; the input bus, which it never reads, stays off.
TEST_F(HostedPlugin, AHostThatLeavesTheBusesAsFlaggedHearsTwoChannels)
{
    Session session(createInstance(rate, blockSize, Buses::asFlagged));
    ASSERT_NE(session.instance, nullptr);
    session.prepare();
    ASSERT_EQ(session.instance->getTotalNumOutputChannels(), 2);
    EXPECT_EQ(session.instance->getTotalNumInputChannels(), 0);

    const std::vector<std::vector<float>> sound = renderChannels(*session.instance, 8192, blockSize, { { 0, on(69) } });
    EXPECT_GT(rms(sound[0], 4096, 4096), 0.01);
    EXPECT_GT(rms(sound[1], 4096, 4096), 0.01);
}

TEST_F(HostedPlugin, OutputsBeyondTheFirstTwoStaySilent)
{
    Session session(createInstance(rate, blockSize));
    ASSERT_NE(session.instance, nullptr);
    juce::AudioProcessor::BusesLayout layout = session.instance->getBusesLayout();
    layout.outputBuses.getReference(0) = juce::AudioChannelSet::quadraphonic();
    ASSERT_TRUE(session.instance->setBusesLayout(layout));
    session.prepare();
    ASSERT_EQ(session.instance->getTotalNumOutputChannels(), 4);

    const std::vector<std::vector<float>> sound = renderChannels(*session.instance, 8192, blockSize, { { 0, on(69) } });
    EXPECT_GT(rms(sound[0], 4096, 4096), 0.01);
    EXPECT_GT(rms(sound[1], 4096, 4096), 0.01);
    EXPECT_TRUE(isSilent(sound[2]));
    EXPECT_TRUE(isSilent(sound[3]));
}

// Blocks of a single sample play the same sound as blocks of the prepared
// size (the note starts with the block after its note-on in both).
TEST_F(HostedPlugin, SingleSampleBlocksPlayTheSameSound)
{
    const auto play = [this](int size) {
        Session session(createInstance(rate, blockSize));
        if (session.instance == nullptr)
            return std::vector<float>();
        session.prepare();
        render(*session.instance, blockSize, blockSize, { { 0, on(69) } });
        return render(*session.instance, 8192, size, { { 6144, off(69) } });
    };

    const std::vector<float> reference = play(blockSize);
    ASSERT_GT(rms(reference, 0, 4096), 0.01);
    EXPECT_EQ(play(1), reference);
}

TEST_F(HostedPlugin, ASampleRateChangeKeepsThePitch)
{
    Session session(createInstance(rate, blockSize));
    ASSERT_NE(session.instance, nullptr);

    for (const double sampleRate : { 44100.0, 96000.0, 22050.0 })
    {
        SCOPED_TRACE(sampleRate);
        session.prepare(sampleRate, blockSize);
        const int frames = static_cast<int>(sampleRate * 0.4);
        const std::vector<float> sound = render(*session.instance, frames, blockSize, { { 0, on(69) } });
        const size_t from = static_cast<size_t>(sampleRate * 0.1);
        EXPECT_NEAR(fundamental(sound, from, static_cast<size_t>(sampleRate * 0.2), sampleRate, 440.0) / 440.0, 1.0,
                    0.002);
        render(*session.instance, frames, blockSize, { { 0, off(69) } });
    }
}

// Whatever the settings and whatever tempo the host reports, the sound stays
// finite (render checks every sample).
TEST_F(HostedPlugin, OutputStaysFiniteWhateverTheSettingsAndTempo)
{
    Session session(createInstance(rate, blockSize));
    ASSERT_NE(session.instance, nullptr);
    session.prepare();

    const double tempi[] = { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             1.0, 999.0, 1200.0, 1.0e12 };
    std::mt19937 random(6);
    std::uniform_real_distribution<float> anyValue(0.0f, 1.0f);
    const juce::Array<juce::AudioProcessorParameter*>& parameters = session.instance->getParameters();

    for (int round = 0; round < 16; ++round)
    {
        SCOPED_TRACE(round);
        for (int i = 0; i < hostParameterCount; ++i)
            parameters[i]->setValueNotifyingHost(round % 4 == 0 ? static_cast<float>(round / 4 % 2) : anyValue(random));
        session.playHead.bpm = tempi[round % static_cast<int>(std::size(tempi))];

        std::vector<Event> chord;
        for (int note = 0; note < 4; ++note)
            chord.push_back({ 0, on(36 + 17 * note) });
        chord.push_back({ 2048, juce::MidiMessage::pitchWheel(1, round * 1000) });
        chord.push_back({ 3072, off(36) });
        render(*session.instance, 4096, 256, chord);
    }
}

// A host saves an instance with its project and reopens it: a new instance
// restored from the saved state has every parameter back and plays the same
// notes to the last bit.
TEST_F(HostedPlugin, ASavedStateReopensWithTheSameSound)
{
    Session original(createInstance(rate, blockSize));
    ASSERT_NE(original.instance, nullptr);
    constexpr int ownParameters = hostParameterCount; // then the wrapper's own
    std::mt19937 random(7u);
    for (int i = 0; i < ownParameters; ++i)
        original.instance->getParameters()[i]->setValueNotifyingHost(std::uniform_real_distribution<float>(0.2f, 0.8f)(random));
    setParameter(*original.instance, "Amp Drive", "Off");
    setParameter(*original.instance, "Mono/Poly", "4 voices");

    juce::MemoryBlock state;
    original.instance->getStateInformation(state);
    ASSERT_GT(state.getSize(), 0u);

    Session reopened(createInstance(rate, blockSize));
    ASSERT_NE(reopened.instance, nullptr);
    reopened.instance->setStateInformation(state.getData(), static_cast<int>(state.getSize()));

    const juce::Array<juce::AudioProcessorParameter*>& before = original.instance->getParameters();
    const juce::Array<juce::AudioProcessorParameter*>& after = reopened.instance->getParameters();
    ASSERT_EQ(before.size(), after.size());
    for (int i = 0; i < ownParameters; ++i)
        EXPECT_EQ(after[i]->getText(after[i]->getValue(), 64), before[i]->getText(before[i]->getValue(), 64))
            << before[i]->getName(64); // the host keeps the values it set, off the parameters' steps

    original.prepare();
    reopened.prepare();
    const std::vector<Event> phrase = { { 0, on(48) }, { 0, on(55) }, { 3000, on(64) }, { 20000, off(48) },
                                        { 20000, off(55) }, { 26000, off(64) } };
    const std::vector<float> played = render(*original.instance, 40000, blockSize, phrase);
    EXPECT_GT(rms(played, 0, played.size()), 1.0e-5); // quiet with these settings, but playing
    EXPECT_EQ(render(*reopened.instance, 40000, blockSize, phrase), played);
}

// The engine computes its sound with maths functions of its own, not the C
// library's, so every platform's module renders a phrase to the same bits:
// this test runs against the Linux module and, under wine, the Windows one.
// The phrase ends with notes that come back after a pause, having sounded
// for longer than the longest delay ring (what the pause leaves in the
// detune lines is silence). (A change of the instrument's sound changes the
// hash below.)
TEST_F(HostedPlugin, APhraseRendersToTheSameBitsOnEveryPlatform)
{
    Session session(createInstance(48000.0, blockSize));
    ASSERT_NE(session.instance, nullptr);
    for (const auto& [name, text] : { std::pair { "OSC 1 Detune", "0.4" }, { "OSC 2 Vol", "-6" }, { "OSC 2 Pitch", "7" },
                                      { "OSC 2 Detune", "0.7" }, { "OSC 3 Vol", "-9" }, { "OSC 3 Pitch", "-12" },
                                      { "OSC 1 Pulse", "30" }, { "OSC 1 Amount", "40" }, { "Filter Character", "20" },
                                      { "Filter Cutoff", "1500" }, { "Filter Res.", "0.6" }, { "Amp Drive", "On" },
                                      { "Amp Gain", "6" }, { "OSC 1 Pitch Env Amount", "3" } })
        setParameter(*session.instance, name, text);
    session.prepare(48000.0, blockSize);

    std::vector<Event> phrase;
    for (int voice = 0; voice < 6; ++voice)
        phrase.push_back({ voice * 2000, on(40 + 5 * voice) });
    phrase.push_back({ 30000, off(40) });
    phrase.push_back({ 30000, off(50) });
    for (const int note : { 45, 55, 60, 65 })
        phrase.push_back({ 140000, off(note) });
    phrase.push_back({ 170000, on(45) });
    phrase.push_back({ 170000, on(60) });
    const std::vector<std::vector<float>> played = renderChannels(*session.instance, 190000, blockSize, phrase);

    uint64_t hash = 14695981039346656037ull;
    for (const std::vector<float>& channel : { played[0], played[1] })
        for (const float sample : channel)
        {
            uint32_t bits;
            std::memcpy(&bits, &sample, sizeof bits);
            for (int byte = 0; byte < 4; ++byte)
                hash = (hash ^ ((bits >> (8 * byte)) & 0xffu)) * 1099511628211ull;
        }
    EXPECT_GT(rms(played[0], 0, played[0].size()), 0.01);
    EXPECT_EQ(hash, 0x0fe0769a82e86465ull) << std::hex << "0x" << hash;
}

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#include <sys/resource.h>

#include <thread>

namespace
{
// Page faults the calling thread has taken so far.
long threadPageFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The heaviest sound the instrument makes: 16 voices, three detuned
// oscillators at different pitches, the ladder filter.
void setHeavyPatch(juce::AudioPluginInstance& instance)
{
    for (const auto& [name, text] : { std::pair { "Mono/Poly", "16 voices" }, { "OSC 2 Vol", "-6" }, { "OSC 3 Vol", "-6" },
                                      { "OSC 2 Pitch", "7" }, { "OSC 3 Pitch", "-12" }, { "OSC 1 Detune", "0.3" },
                                      { "OSC 2 Detune", "0.5" }, { "OSC 3 Detune", "0.7" }, { "Filter Character", "24" },
                                      { "Filter Cutoff", "2000" }, { "Filter Res.", "0.4" } })
        setParameter(instance, name, text);
}

class HeavyPatch : public HostedPlugin, public testing::WithParamInterface<double>
{
};

// A freshly prepared instance plays ten seconds of the heavy patch (a chord
// of 16 held throughout) on a thread of its own, as a host's audio thread:
// that thread takes no page fault but the few its own new stack costs, and
// the process's memory hardly grows: every page the instrument plays with
// is in memory once it is prepared. At 48 kHz a prepared instance adds at
// most 16 MiB, and playing at most 8 MiB more.
TEST_P(HeavyPatch, PlaysTenSecondsWithoutAPageFaultOrMuchMoreMemory)
{
    const double sampleRate = GetParam();
    const long long before = residentBytes();
    Session session(createInstance(sampleRate, blockSize));
    ASSERT_NE(session.instance, nullptr);
    juce::AudioPluginInstance& instance = *session.instance;
    setHeavyPatch(instance);
    session.prepare(sampleRate, blockSize);

    const int channels = std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer(channels, blockSize);
    juce::MidiBuffer silent;
    juce::MidiBuffer chord;
    for (int voice = 0; voice < 16; ++voice)
        chord.addEvent(on(36 + 3 * voice), 0);
    buffer.clear();
    instance.processBlock(buffer, silent); // the parameters reach the engine; no note yet
    const long long idle = residentBytes();

    const int blocks = static_cast<int>(10.0 * sampleRate) / blockSize;
    long faults = -1;
    float peak = 0.0f;
    bool finite = true;
    std::thread audio([&] {
        const long start = threadPageFaults();
        for (int block = 0; block < blocks; ++block)
        {
            buffer.clear();
            instance.processBlock(buffer, block == 0 ? chord : silent);
            for (int i = 0; i < blockSize; ++i)
            {
                const float x = buffer.getSample(0, i);
                finite = finite && std::isfinite(x);
                peak = std::max(peak, std::fabs(x));
            }
        }
        faults = threadPageFaults() - start;
    });
    audio.join();
    const long long played = residentBytes();

    EXPECT_TRUE(finite);
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(faults, 16) << "page faults on the audio thread";
    const double idleMiB = static_cast<double>(idle - before) / (1 << 20);
    const double playingMiB = static_cast<double>(played - idle) / (1 << 20);
    RecordProperty("faults", static_cast<int>(faults));
    RecordProperty("idleMiB", juce::String(idleMiB, 1).toStdString());
    RecordProperty("playingMiB", juce::String(playingMiB, 1).toStdString());
    std::printf("at %.0f Hz: %ld page faults; a prepared instance adds %.1f MiB, ten seconds of playing %.1f MiB more\n",
                sampleRate, faults, idleMiB, playingMiB);
    if (sampleRate == 48000.0)
    {
        EXPECT_LE(idle - before, 16ll << 20);
        EXPECT_LE(played - idle, 8ll << 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, HeavyPatch, testing::Values(44100.0, 48000.0, 96000.0, 192000.0),
                         [](const testing::TestParamInfo<double>& info) {
                             return std::to_string(static_cast<int>(info.param)) + "Hz";
                         });
} // namespace
#endif
