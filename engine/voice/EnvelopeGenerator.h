// State of one envelope generator (pitch, volume or filter envelope).
#pragma once

struct SynthEngine;

struct EnvelopeGenerator
{
    double loopPhase = 0.0;
    double lastGate = 0.0;
    double wasOn = 0.0;
    double attackDone = 0.0;
    double smoothedSustain = 0.5;
    double attackDecayLevel = 0.0;
    double releaseLevel = 0.0;

    // One sample of the envelope: its level, 0 to 1 (pitch envelopes).
    static double process(SynthEngine& engine, EnvelopeGenerator& env, double gate, double attack, double decay,
                          double sustain, double release, double gateFraction, double loopSwitch,
                          double loopLength, double tempo);

    // One sample of the level times amount x 0.01 (volume and filter
    // envelopes). An amount of 0 returns 0 and freezes the envelope; only the
    // loop clock and the remembered gate move on.
    static double processWithDepth(SynthEngine& engine, EnvelopeGenerator& env, double gate, double attack,
                                   double decay, double sustain, double release, double amount,
                                   double gateFraction, double loopSwitch, double loopLength, double tempo);
};
