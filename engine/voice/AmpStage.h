// State of one amplifier stage: the amp envelope (same fields as an envelope
// generator), the latched velocity and the smoothed gain.
#pragma once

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
};
