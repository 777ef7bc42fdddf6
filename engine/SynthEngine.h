// The sound engine: one flat record and plain functions that take it first.
// No framework types, no classes with virtual operations, no hidden globals.
#pragma once

#include "DelayBuffer.h"
#include "EngineParameters.h"
#include "lanes/VoiceLanes.h"
#include "oscillator/DetuneShifter.h"
#include "oscillator/OscillatorCore.h"
#include "oscillator/VoiceOscillator.h"
#include "voice/AmpStage.h"
#include "voice/EnvelopeGenerator.h"
#include "voice/VoiceFilter.h"

#include <cstdint>

// One row of the parameter table.
struct EngineParamInfo
{
    double defaultValue;
    const void* defaultHandle;
    uint8_t hasInputRange;
    uint8_t hasRange;
    double inputLow;
    double inputHigh;
    double minimum;
    double maximum;
    const char* name;
    const char* units;
    int32_t valueKind;
    double scaleExponent;
};

// Oscillators of a voice, in the order of the parameter names.
enum OscillatorIndex : int32_t
{
    oscA = 0,
    oscB = 1,
    oscC = 2,
    oscillatorsPerVoice = 3
};

// One voice: its flags and its own instance of every kernel. Voices are kept
// by processor slot (A = 0 ... O = 14, ZZZ = 15); the run order is perform's.
struct EngineVoice
{
    double gateFlag = 0.0;   // the amplifier stage's gate output of the voice's last run
    double activeFlag = 0.0; // its still-sounding output

    EnvelopeGenerator pitchEnvelope[oscillatorsPerVoice];
    EnvelopeGenerator volumeEnvelope[oscillatorsPerVoice];
    EnvelopeGenerator filterEnvelope;
    VoiceOscillator oscillator[oscillatorsPerVoice];
    OscillatorCore core[oscillatorsPerVoice];
    DetuneShifter detune[oscillatorsPerVoice];
    VoiceFilter filter;
    AmpStage amp;
    // Makes the record 2048 bytes long: a voice's place in the table is then
    // its slot shifted, which the loops over voices find in one instruction.
    double padding[2];
};
static_assert(sizeof(EngineVoice) == 2048, "a voice's record is 2048 bytes");

struct SynthEngine
{
    // Header: read by the processor; field order and types are fixed.
    double sampleRate;
    int32_t vectorSize;
    int32_t inputCount;
    int32_t outputCount;
    const char* const* inputNames;
    const char* const* outputNames;
    int32_t paramCount;
    EngineParamInfo* params;

    // Two delay lines per detune shifter: see delayFor(). The two lines of a
    // shifter share one ring, owned by the downward line.
    static constexpr int32_t delayCount = ep::voiceCount * oscillatorsPerVoice * 2;
    DelayBuffer delays[delayCount];
    int32_t ringSize; // the size of every line's ring (see fitLines)
    // 1 while the lines could not have the rings the rate needs: perform
    // then gives silence and missingBuffer, until a rate is set for which
    // the rings can be had.
    int32_t linesMissing;
    // 1: the lines are kept the plain way, for tests to compare with: rings
    // of longestRing, and a 0.0 written into every line its shifter did not
    // write, frame by frame. The same sound, more slowly.
    int32_t plainLines;
    // Frames rendered since the last reset: how a shifter knows for how
    // many frames it has not written its lines (DetuneShifter::writtenUntil).
    double frameClock;

    int32_t errorCode;   // 0, or 100 (loop budget spent) / 101 (missing buffer) until reset
    int32_t blockLength; // frames of the current block
    int32_t loopBudget;  // iterations left in the current perform call
    double rate;         // working sample rate (Hz)
    double invRate;      // 1 / rate (0 while the rate is 0)

    double paramValues[ep::count]; // written only by reset and setParameter

    EngineVoice voices[ep::voiceCount];

    EngineAllocator allocator; // where the table and the delay memory came from

    // How perform runs the voices: one by one (voice_lanes::scalar) or in
    // lanes of two (sse2), four (avx2) or eight (avx512). Create picks the
    // fastest the processor has; every path gives the same bits.
    int32_t lanePath;
    // The voices in lanes during a perform call (see lanes/VoiceLanes.h).
    double voiceRows[sizeof(EngineVoice) / sizeof(double)][laneCount];
    // During a perform call whose 96 delay lines all stand at one position
    // of rings of ringSize with the longest delay: that position, stepped once per
    // frame in place of the lines' own read positions. A voice's lines are
    // brought to it before the voice runs on its own (the lanes read and
    // write at it directly), and all lines when the call ends. Otherwise -1,
    // and each line steps its own position.
    int32_t linePosition;

    // Error codes of perform.
    static constexpr int32_t noError = 0;
    static constexpr int32_t budgetExhausted = 100;
    static constexpr int32_t missingBuffer = 101;
    static constexpr int32_t unusableRate = 102; // the rate is not a positive, finite number

    // The rates the engine plays soundly at, both included. Below the lowest,
    // the envelopes' sustain smoothing (a step of 1 / (20 ms in samples))
    // overshoots by more than its distance and runs away to infinity; above
    // the highest, the detune shifters' 100 ms window no longer fits the
    // longest delay. At a rate outside, setSampleRate prints "sample rate
    // out of range"; perform still renders at any positive, finite rate,
    // and gives silence and unusableRate at any other.
    static constexpr double lowestRate = 25.0;
    static constexpr double highestRate = DelayBuffer::longestDelay * 10.0; // 882 kHz
    static bool playsAt(double sampleRate) { return sampleRate >= lowestRate && sampleRate <= highestRate; }

    // Lifecycle. create returns null when memory cannot be had; it then
    // prints what failed and keeps nothing.
    static SynthEngine* create(double sampleRate);
    static SynthEngine* create(double sampleRate, const EngineAllocator& allocator);
    static void reset(SynthEngine* engine, double sampleRate, int32_t vectorSize);
    static void resetState(SynthEngine* engine);
    // Also gives the lines rings for the new rate (see fitLines): it may
    // allocate and print, so it is never called while perform runs.
    static void setSampleRate(SynthEngine* engine, double sampleRate, int32_t vectorSize);
    static void destroy(SynthEngine* engine);

    // Gives every line a ring long enough for the longest delay a tap can ask
    // for: the window at `sampleRate` (100 ms), and any longer window a tap
    // latched at an earlier rate and keeps until it latches again. The new
    // rings are allocated and written here, and take what the old ones held
    // behind the lines' position; what lies further back is silence in a
    // longer ring (so right after the rate rises, a tap that latches the
    // longer window within as many frames as it outreaches the old ring
    // hears silence there, where the plain way keeps older audio). With
    // shrink false a ring that is longer than needed is kept. A rate that is not a positive number keeps the
    // rings as they are. False when the memory cannot be had: the old rings
    // are kept, and the engine is silent (linesMissing) while they are too
    // short.
    static bool fitLines(SynthEngine* engine, double sampleRate, bool shrink);
    // Keeps the lines the plain way from now on (plainLines); false when the
    // rings cannot be had.
    static bool usePlainLines(SynthEngine* engine);

    // Parameters by index, on any thread. The setter clamps to the table's
    // range and ignores NaN; out-of-range indices do nothing.
    static void setParameter(SynthEngine* engine, int32_t index, double value);
    static void getParameter(const SynthEngine* engine, int32_t index, double* out);

    static const char* getParameterName(const SynthEngine* engine, int32_t index);
    static double getParameterMin(const SynthEngine* engine, int32_t index);
    static double getParameterMax(const SynthEngine* engine, int32_t index);
    static const char* getParameterUnits(const SynthEngine* engine, int32_t index);

    static constexpr int32_t numParams() { return ep::count; }
    static constexpr int32_t numInputs() { return 1; }
    static constexpr int32_t numOutputs() { return 2; }

    // Renders frames of stereo audio into outputs[0] (left) and outputs[1]
    // (right); inputs[0] must be set but is never read. Returns the error code.
    static int32_t perform(SynthEngine* engine, double* const* inputs, double* const* outputs, int32_t frames);
    static int32_t process(SynthEngine* engine, double* const* inputs, int32_t inputCount,
                           double* const* outputs, int32_t outputCount, int32_t frames);

    // A parameter as perform and the kernels read it: one relaxed 64-bit load,
    // so that writers on other threads never tear it.
    double param(int32_t index) const
    {
        double value;
        __atomic_load(&paramValues[index], &value, __ATOMIC_RELAXED);
        return value;
    }

    // The delay line of one pitch shifter: 0 lowers the pitch, 1 raises it.
    static constexpr int32_t delayIndex(int32_t voice, int32_t oscillator, int32_t upward)
    {
        return (voice * oscillatorsPerVoice + oscillator) * 2 + upward;
    }
    DelayBuffer& delayFor(int32_t voice, int32_t oscillator, int32_t upward)
    {
        return delays[delayIndex(voice, oscillator, upward)];
    }
};
