// State of one oscillator core: skewed triangle and pulse, width LFO,
// oversampling and the two-pole low-pass on the oversampled signal.
#pragma once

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
};
