// State of one oscillator unit: level, glide and pan around its core.
#pragma once

#include <cstdint>

#include "MathsCache.h"

struct SynthEngine;

struct VoiceOscillator
{
    double level = 0.0;           // smoothed linear level
    double glideNote = 0.0;       // current note of the plain glide (semitones)
    double legatoGlideNote = 0.0; // current note of the legato glide (semitones)
    MathsCache volumeGain;        // 10^(dB / 20) of the volume

    // One sample of oscillator `oscillator` of voice `voice` (processor
    // slot): level, glide, core, detune and pan. Writes all three outputs.
    static void process(SynthEngine& engine, int32_t voice, int32_t oscillator, double pitchOffset,
                        double fineTune, double width, double pulse, double lfoAmount, double lfoSpeed,
                        double lfoShape, double volume, double pitchWheel, double note,
                        double volumeModulation, double detune, double glideTime, double legato,
                        double lfoKeySync, double lfoPhaseReset, double previousGate, double pan,
                        double& left, double& right, double& frequency);
};
