#include "OscillatorCore.h"

#include "KernelMaths.h"
#include "NumericFunctions.h"
#include "SynthEngine.h"

#include <cmath>
#include <cstdint>

double OscillatorCore::frequencyFromSemitones(double semitonesFrom69)
{
    return 440.0 * kernel_maths::exp(semitonesFrom69 * 0.057762265);
}

double OscillatorCore::wrapPhase(double p)
{
    if (0.0 <= p && p < 1.0)
        return p;
    double wrapped = p - std::trunc(p);
    if (p < 0.0)
        wrapped = wrapped + 1.0;
    if (wrapped >= 1.0)
        wrapped = wrapped - 1.0;
    return wrapped;
}

void OscillatorCore::recompute(OscillatorCore& core, double rate, double f)
{
    const double g = zeroIfHuge(kernel_maths::halfPower((f - 200.0) / 11800.0));
    const double k = divideOrZero(48000.0, rate);
    core.cachedRate = rate;
    core.cachedFrequency = f;

    // The count stays a double: a tiny or non-finite rate gives a huge,
    // infinite or NaN count without an out-of-range integer conversion. A
    // huge count ends by the loop budget; NaN runs no sub-step.
    const double n = std::trunc((g * 14.0 + 2.0) * k) + 2.0;
    core.oversampling = n;
    const double r = rate * n;
    core.oversampledRate = r;

    // Cookbook low-pass for a 20 kHz corner at the oversampled rate, Q = 0.5.
    const double w = divideOrZero(125663.70614359, r);
    const double s = kernel_maths::sin(w);
    const double c = kernel_maths::cos(w);
    const double p = divideOrZero(1.0, 1.0 + s);
    core.b0 = (1.0 - c) * 0.5 * p;
    core.b1 = (1.0 - c) * p;
    core.a1 = c * -2.0 * p;
    core.a2 = (1.0 - s) * p;
}

void OscillatorCore::process(SynthEngine& engine, OscillatorCore& core, double note, double pitchOffset,
                             double fineTune, double width, double pulse, double lfoAmount, double lfoSpeed,
                             double lfoShape, double level, double lfoKeySync, double lfoPhaseReset,
                             double& sample, double& frequency)
{
    // The width LFO runs only while it has an amount.
    double modulatedWidth = width;
    if (lfoAmount > 0.0)
    {
        double lfoRate = lfoSpeed;
        if (lfoKeySync > 0.5)
            lfoRate = core.lfoKeyFrequency(note - 69.0, &OscillatorCore::frequencyFromSemitones);
        if (lfoPhaseReset != 0.0)
            core.lfoPhase = 0.0;
        core.lfoPhase = wrapToRange(lfoRate * engine.invRate + core.lfoPhase, 0.0, 1.0);
        const double lfo = skewedTriangle(core.lfoPhase, lfoShape * 0.9 + 0.05);
        modulatedWidth = (width + lfoAmount * 0.005 * lfo) * (1.0 - lfoAmount * 0.01 * 0.5);
    }

    const double f = core.noteFrequency(((note + pitchOffset) + fineTune) - 69.0, &OscillatorCore::frequencyFromSemitones);

    core.smoothedWidth = smoothTowards(core.smoothedWidth, modulatedWidth);
    core.smoothedPulse = smoothTowards(core.smoothedPulse, pulse * 0.01);

    const double rate = engine.rate;
    if (core.cachedRate != rate || core.cachedFrequency != f)
        recompute(core, rate, f);

    const double steps = core.oversampling;
    const double increment = divideOrZero(f, core.oversampledRate);
    const double pulseAmount = core.smoothedPulse;
    const double shape = core.smoothedWidth;
    const double pulseThreshold = shape * 0.96 + 0.02;

    // The sub-steps work on local copies of the state, written back once:
    // the low-pass recursion then runs in registers.
    double phase = core.phase;
    double y1 = core.y1;
    double y2 = core.y2;
    int32_t budget = engine.loopBudget;

    double y = 0.0;
    for (double i = 1.0; i <= steps; i += 1.0)
    {
        const int32_t left = budget;
        budget = (left > INT32_MIN) ? left - 1 : left;
        if (left < 1)
        {
            engine.errorCode = SynthEngine::budgetExhausted;
            break;
        }

        const double p = wrapPhase(phase);
        phase = flushToZero(p + increment);

        const double triangle = (pulseAmount < 1.0) ? (1.0 - pulseAmount) * skewedTriangle(p, shape) : 0.0;
        double pulsePart = 0.0;
        if (pulseAmount > 0.0)
            pulsePart = (p < pulseThreshold) ? 0.0 : pulseAmount;
        const double x = pulsePart + triangle;

        // The low-pass feeds back its own last two outputs, not its inputs:
        // that puts its -3 dB point near 2.6 kHz, the oscillator's tone.
        y = ((x * core.b0 + y1 * core.b1) + y2 * core.b0) - (y2 * core.a2 + y1 * core.a1);
        y2 = flushToZero(y1);
        y1 = flushToZero(y);
    }

    core.phase = phase;
    core.y1 = y1;
    core.y2 = y2;
    engine.loopBudget = budget;

    sample = (y - 0.5) * 2.0 * level;
    frequency = f;
}
