// State of one detune shifter: two delay-line pitch shifters, one down and
// one up. Their delay lines live in the engine's table of delay buffers.
#pragma once

#include "MathsCache.h"

struct SynthEngine;
struct DelayBuffer;

struct ShifterTap
{
    double lastPhase = 0.0;
    double lastStep = 0.0;
    double windowLength = 0.0;
};

struct PitchShifter
{
    double phasor = 0.0;
    ShifterTap taps[2];

    // The window a tap latches at a working rate: 100 ms, in samples. The
    // delay lines are sized by the longest (SynthEngine::fitLines).
    static double windowAt(double rate) { return (rate * 0.001) * 100.0; }

    // One step of the shifter with pitch factor `factor`: returns its wet
    // sample, read from `line`. The caller then writes the step's input to
    // the line. With wetSilent the caller only needs to know that the wet
    // sample is finite and will be scaled by 0: the step then returns 0
    // without reading, when its phases are finite.
    static double read(SynthEngine& engine, PitchShifter& shifter, const DelayBuffer& line, double factor,
                       double detune, bool wetSilent);
};

struct DetuneShifter
{
    double ratio = 0.0;
    MathsCache ratioTarget; // 2^(detune / 12)
    PitchShifter down;
    PitchShifter up;
    // The engine's frame count (SynthEngine::frameClock) at the end of the
    // last frame in which the shifter wrote its lines.
    double writtenUntil = 0.0;

    // The input plus its copies shifted down and up by `detune` semitones.
    static double process(SynthEngine& engine, DetuneShifter& shifter, DelayBuffer& downLine,
                          DelayBuffer& upLine, double input, double detune);

    // Before the shifter writes its lines again after frames in which it
    // did not (its voice idle, its oscillator muted): each of those frames
    // counts as a write of 0.0 into both lines (DelayBuffer::writeSilence),
    // so a note never hears what an earlier one left in them. The lines
    // stand at downAt and upAt.
    static void catchUp(const SynthEngine& engine, double writtenUntil, DelayBuffer& downLine, int32_t downAt,
                        DelayBuffer& upLine, int32_t upAt);
};
