// State of one oscillator core: skewed triangle and pulse, width LFO,
// oversampling and the two-pole low-pass on the oversampled signal.
#pragma once

#include "MathsCache.h"

struct SynthEngine;

struct OscillatorCore
{
    double lfoPhase = 0.0;
    double phase = 0.0;
    double smoothedWidth = 0.0;
    double smoothedPulse = 0.0;
    double cachedRate = 0.0;
    double cachedFrequency = 0.0;
    double oversampling = 4.0; // sub-steps per sample until the core first computes its own
    double oversampledRate = 0.0;
    double b0 = 0.0;
    double b1 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
    MathsCache noteFrequency;    // the oscillator's frequency for its note
    MathsCache lfoKeyFrequency;  // the key-synced LFO's rate for the note

    // One output sample: the oversampled, low-passed blend of triangle and
    // pulse, scaled by level, and the oscillator's frequency in Hz. Takes one
    // unit of the engine's loop budget per sub-step and records error 100
    // when the budget runs out.
    static void process(SynthEngine& engine, OscillatorCore& core, double note, double pitchOffset,
                        double fineTune, double width, double pulse, double lfoAmount, double lfoSpeed,
                        double lfoShape, double level, double lfoKeySync, double lfoPhaseReset,
                        double& sample, double& frequency);

    // Semitones to a frequency in Hz, 69 being 440 Hz.
    static double frequencyFromSemitones(double semitonesFrom69);

    // A phase left in [1, 2) (or anywhere else) by the last sub-step, back in [0, 1).
    static double wrapPhase(double p);

    // Sub-step count and low-pass coefficients for frequency f at the working
    // rate. Only called when either has changed: this is the core's only use
    // of pow, sin and cos.
    static void recompute(OscillatorCore& core, double rate, double f);
};
