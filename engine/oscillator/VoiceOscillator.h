// State of one oscillator unit: level, glide and pan around its core.
#pragma once

struct VoiceOscillator
{
    double level = 0.0;           // smoothed linear level
    double glideNote = 0.0;       // current note of the plain glide (semitones)
    double legatoGlideNote = 0.0; // current note of the legato glide (semitones)
};
