// The engine parameters that the processor addresses by name beyond a host
// parameter's own: the tempo-synced conversions of the three oscillators and
// the eight envelopes, the tempo, the sync pulses, the pitch wheel and the
// voices. The processor finds each index once, at construction.
#pragma once

namespace engine_names
{
// One oscillator's host-fed parameters that conversion ties together.
enum OscillatorParameter : int
{
    lfoSyncSwitch,
    lfoSpeedSync,
    lfoFreeSpeed,
    glideSync,
    glideTime,
    level,
    oscillatorParameterCount
};

struct Oscillator
{
    const char* names[oscillatorParameterCount];
    const char* syncPulse;   // one block of 1 resets the LFO phase
    bool readsCurrentValues; // OSC 1 reads the parameter tree, OSC 2 and 3 the stored values
};

constexpr int oscillatorCount = 3;

inline constexpr Oscillator oscillators[oscillatorCount] = {
    { { "AAOscASync", "AAOscAspeedSync", "AAOscAspeed", "AAGlideSync", "AAGlide", "AAOscAvol" }, "oscSync", true },
    { { "OscBSync", "OscBspeedSync", "OscBspeed", "GlideSyncB", "GlideB", "OscBvol" }, "oscBSync", false },
    { { "OscCSync", "OscCspeedSync", "OscCspeed", "GlideSyncC", "GlideC", "OscCvol" }, "oscCSync", false },
};

// One envelope: its loop choice, its three stage times, and the two internal
// parameters that the synced release writes.
enum EnvelopeParameter : int
{
    loopChoice,
    attack,
    decay,
    release,
    gate,
    loopLength,
    envelopeParameterCount
};

struct Envelope
{
    const char* names[envelopeParameterCount];
    bool readsCurrentValues; // filter and amp read the parameter tree, the oscillator envelopes the stored values
};

constexpr int envelopeCount = 8;
constexpr int filterEnvelope = 0;
constexpr int ampEnvelope = 1;

inline constexpr Envelope envelopes[envelopeCount] = {
    { { "AAFilterLoop", "AAFilterAttack", "AAFilterDecay", "AAFilterRelease", "filterGate", "filterBPM" }, true },
    { { "AAAmpLoop", "AAAmpAttack", "AAAmpDecay", "AAAmpRelease", "ampGate", "ampBPM" }, true },
    { { "OscAvolLoop", "OscAvolAttack", "OscAvolDecay", "OscAvolRelease", "oscAvolGate", "oscAvolBPM" }, false },
    { { "OscBvolLoop", "OscBvolAttack", "OscBvolDecay", "OscBvolRelease", "oscBvolGate", "oscBvolBPM" }, false },
    { { "OscCvolLoop", "OscCvolAttack", "OscCvolDecay", "OscCvolRelease", "oscCvolGate", "oscCvolBPM" }, false },
    { { "OscApitchLoop", "OscApitchAttack", "OscApitchDecay", "OscApitchRelease", "oscApitchGate", "oscApitchBPM" },
      false },
    { { "OscBpitchLoop", "OscBpitchAttack", "OscBpitchDecay", "OscBpitchRelease", "oscBpitchGate", "oscBpitchBPM" },
      false },
    { { "OscCpitchLoop", "OscCpitchAttack", "OscCpitchDecay", "OscCpitchRelease", "oscCpitchGate", "oscCpitchBPM" },
      false },
};

inline constexpr const char* voiceCount = "AAPolo";
inline constexpr const char* tempo = "midiBPM";
inline constexpr const char* pitchWheel = "pitchWheel";
inline constexpr const char* firstNote = "noteA";
inline constexpr const char* lastNote = "noteZZZ";
inline constexpr const char* firstVelocity = "velA";
} // namespace engine_names
