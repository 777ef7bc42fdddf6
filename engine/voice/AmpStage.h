// State of one amplifier stage: the amp envelope (same fields as an envelope
// generator), the latched velocity and the smoothed gain.
#pragma once

#include <cstdint>

#include "MathsCache.h"

struct SynthEngine;

struct AmpStage
{
    double loopPhase = 0.0;
    double lastGate = 0.0;
    double wasOn = 0.0;
    double attackDone = 0.0;
    double smoothedSustain = 0.5;
    double attackDecayLevel = 0.0;
    double releaseLevel = 0.0;
    double latchedVelocity = 1.0;
    double smoothedGain = 0.0;
    MathsCache gainFactor; // 10^(dB / 20) of the gain

    // One stereo sample through the amp envelope, velocity, gain and drive,
    // scaled by 0.4. stillSounding is 1 while the envelope is above 0,
    // gateOpen 1 while the (loop-gated) gate is above 0.
    static void process(SynthEngine& engine, AmpStage& amp, double left, double right, double gate, double attack,
                        double decay, double sustain, double release, double gain, double gateFraction,
                        double loopSwitch, double loopLength, double tempo, double drive, double& outLeft,
                        double& outRight, int32_t& stillSounding, int32_t& gateOpen);

    // One channel with the drive on at a smoothed gain G above 1: the curve
    // at G x x, blended in from the plain path up to G = 2, divided by G.
    static double drivenChannel(double x, double gain);
};
