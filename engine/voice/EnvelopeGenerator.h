// State of one envelope generator (pitch, volume or filter envelope).
#pragma once

struct EnvelopeGenerator
{
    double loopPhase = 0.0;
    double lastGate = 0.0;
    double wasOn = 0.0;
    double attackDone = 0.0;
    double smoothedSustain = 0.5;
    double attackDecayLevel = 0.0;
    double releaseLevel = 0.0;
};
