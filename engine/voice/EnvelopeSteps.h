// The envelope algorithm shared by the envelope generators and the amplifier
// stage. State is any record with the seven envelope fields of
// EnvelopeGenerator (AmpStage starts with the same seven).
#pragma once

#include "NumericFunctions.h"

#include <algorithm>
#include <cmath>

namespace envelope_steps
{
inline double clamp01(double v)
{
    if (v <= 0.0)
        return 0.0;
    return v < 1.0 ? v : 1.0;
}

// A follower moves by this fraction of the remaining distance per sample; a
// segment of three samples or less jumps to its target in one.
inline double followerCoefficient(double segmentTime)
{
    return 1.0 / std::max(std::fabs(segmentTime), 1.0);
}

// The loop clock: a change of gate restarts the cycle, then the phase moves
// on by one sample. One cycle lasts loopLength x 240 / tempo seconds.
template <class State>
inline void advanceLoop(State& s, double invRate, double gate, double loopLength, double tempo)
{
    const double clock = divideOrZero(tempo, loopLength);
    if (gate != s.lastGate)
        s.loopPhase = 0.0;
    s.loopPhase = wrapToRange(clock * 0.0041666666666667 * invRate + s.loopPhase, 0.0, 1.0);
}

struct Step
{
    double level; // Kc + (Mc - Kc) x smoothed sustain
    double gated; // the gate after the loop's gating
};

// One sample of the two followers and the smoothed sustain, after the loop
// clock has advanced. sustainTarget is the already clamped sustain level.
template <class State>
inline Step shape(State& s, double rate, double gate, double attack, double decay, double sustainTarget,
                  double release, double gateFraction, double loopSwitch)
{
    constexpr double overshootUp = 1.0523956964913;
    constexpr double overshootDown = -0.052395696491256;

    const double rememberedGate = flushToZero(gate);

    const double samplesPerMs = rate * 0.001;
    const double sustainCoefficient = divideOrZero(1.0, samplesPerMs * 20.0);

    double gated = gate;
    if (loopSwitch > 0.5 && !(0.95 * gateFraction > s.loopPhase))
        gated = 0.0;

    const double on = gated > 0.0 ? 1.0 : 0.0;
    const bool rising = on - s.wasOn > 0.0;
    s.wasOn = on;
    const bool attacking = on != 0.0 && (rising || s.attackDone == 0.0);

    s.smoothedSustain = flushToZero((s.smoothedSustain - sustainTarget) * (1.0 - sustainCoefficient) + sustainTarget);

    // A third of each segment's length in samples.
    const double attackTime = samplesPerMs * std::max(attack, 0.1) * 0.33333333333333;
    const double decayTime = samplesPerMs * std::max(decay, 0.1) * 0.33333333333333;
    const double releaseTime = samplesPerMs * std::max(release, 0.1) * 0.33333333333333;
    const double fallTime = on != 0.0 ? decayTime : std::max(decayTime, releaseTime);

    const double attackDecayTarget = attacking ? overshootUp : overshootDown;
    const double attackDecayCoefficient = followerCoefficient(attackDecayTarget > s.attackDecayLevel ? attackTime : fallTime);
    s.attackDecayLevel = flushToZero((attackDecayTarget - s.attackDecayLevel) * attackDecayCoefficient + s.attackDecayLevel);
    const double attackDecayClamped = clamp01(s.attackDecayLevel);

    const double releaseTarget = on != 0.0 ? overshootUp : overshootDown;
    const double releaseCoefficient = followerCoefficient(releaseTarget > s.releaseLevel ? attackTime : releaseTime);
    s.releaseLevel = flushToZero((releaseTarget - s.releaseLevel) * releaseCoefficient + s.releaseLevel);
    const double releaseClamped = clamp01(s.releaseLevel);

    s.attackDone = (!attacking || attackDecayClamped >= 1.0) ? 1.0 : 0.0;
    s.lastGate = rememberedGate;

    return { attackDecayClamped + (releaseClamped - attackDecayClamped) * s.smoothedSustain, gated };
}
} // namespace envelope_steps
