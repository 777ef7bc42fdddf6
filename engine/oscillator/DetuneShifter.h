// State of one detune shifter: two delay-line pitch shifters, one down and
// one up. Their delay lines live in the engine's table of delay buffers.
#pragma once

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
};

struct DetuneShifter
{
    double ratio = 0.0;
    PitchShifter down;
    PitchShifter up;
};
