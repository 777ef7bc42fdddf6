/*
 * One sample of one oscillator of a voice. It smooths the level toward the volume control and
 * applies volume modulation, then glides the note and runs the core. The core's sample then goes
 * through the detune shifter, using two delay lines taken from the engine, and is finally panned.
 * When the modulated level is exactly 0, the method writes zeros and returns early, so the core,
 * glide and shifter state do not move that sample.
 */
#include "VoiceOscillator.h"

#include "KernelMaths.h"
#include "NumericFunctions.h"
#include "SynthEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
// One glide step: the glided note closes 1/K of its distance to `target`,
// K being the glide time in samples (at once when K is at most 1).
double glideTowards(double& glided, double target, double samples)
{
    const double coefficient = 1.0 / std::max(samples, 1.0);
    glided = flushToZero(coefficient * (target - glided) + glided);
    return glided;
}
} // namespace

void VoiceOscillator::process(SynthEngine& engine, int32_t voice, int32_t oscillator, double pitchOffset,
                              double fineTune, double width, double pulse, double lfoAmount, double lfoSpeed,
                              double lfoShape, double volume, double pitchWheel, double note,
                              double volumeModulation, double detune, double glideTime, double legato,
                              double lfoKeySync, double lfoPhaseReset, double previousGate, double pan,
                              double& left, double& right, double& frequency)
{
    EngineVoice& owner = engine.voices[voice];
    VoiceOscillator& unit = owner.oscillator[oscillator];

    // -70 dB is the volume control's off position.
    const double targetLevel = (volume == -70.0) ? 0.0 : unit.volumeGain(volume * 0.05, [](double x) { return kernel_maths::exp10(x); });
    unit.level = smoothTowards(unit.level, targetLevel);

    const double level = unit.level;
    double modulatedLevel;
    // Negative modulation pulls the level toward 0 and positive pulls it toward 1. For example,
    // level 0.5 with modulation -0.5 gives 0.25, and with 0.5 gives 0.75.
    if (volumeModulation < 0.0)
        modulatedLevel = level - std::fabs(volumeModulation) * level;
    else
        modulatedLevel = level + (1.0 - level) * volumeModulation;

    if (modulatedLevel == 0.0)
    {
        left = 0.0;
        right = 0.0;
        frequency = 0.0;
        return;
    }

    double targetNote = pitchWheel + note;
    if (glideTime != 0.0)
    {
        // At 48000 Hz a glide time of 50 gives K = 2400, so each sample closes 1/2400 of the
        // distance.
        const double samplesPerMs = engine.rate * 0.001;
        // Legato scales the glide by previousGate, so a previousGate of 0 makes the note jump at
        // once. Each branch keeps its own glided note.
        if (legato > 0.5)
            targetNote = glideTowards(unit.legatoGlideNote, targetNote, std::fabs((glideTime * previousGate) * samplesPerMs));
        else
            targetNote = glideTowards(unit.glideNote, targetNote, std::fabs(samplesPerMs * glideTime));
    }

    double sample;
    double coreFrequency;
    OscillatorCore::process(engine, owner.core[oscillator], targetNote, pitchOffset, fineTune, width, pulse, lfoAmount,
                            lfoSpeed, lfoShape, modulatedLevel, lfoKeySync, lfoPhaseReset, sample, coreFrequency);

    const double x = DetuneShifter::process(engine, owner.detune[oscillator], engine.delayFor(voice, oscillator, 0),
                                            engine.delayFor(voice, oscillator, 1), sample, detune);

    // Linear balance: the far channel fades, the near one stays at full level.
    if (pan < 0.0)
    {
        left = x;
        right = (pan + 1.0) * x;
    }
    else if (pan > 0.0)
    {
        left = (1.0 - pan) * x;
        right = x;
    }
    else
    {
        left = x;
        right = x;
    }
    frequency = coreFrequency;
}
