#include "AmpStage.h"

#include "EnvelopeSteps.h"
#include "KernelMaths.h"
#include "SynthEngine.h"

#include <cmath>

namespace
{
// The saturation curve: about 1.5 x u near 0, tending to +1 and -1, with
// negative inputs swinging below -1 on the way. Beyond |u| = 709 its
// exponentials would overflow; the curve is at its limits there.
double driveCurve(double u)
{
    if (u > 709.0)
        return 1.0;
    if (u < -709.0)
        return -1.0;
    const double bend = -(1.0 + kernel_maths::exp(-0.75 * std::sqrt(std::fabs(u)))) * u;
    return divideOrZero(kernel_maths::exp(u) - kernel_maths::exp(bend), kernel_maths::exp(u) + kernel_maths::exp(-u));
}

// One channel at the smoothed gain G: plain gain, or driven.
double shapeChannel(double x, double gain, bool driven)
{
    if (!driven)
        return gain * x;
    return AmpStage::drivenChannel(x, gain);
}
} // namespace

double AmpStage::drivenChannel(double x, double gain)
{
    double y = driveCurve(gain * x);
    if (gain < 2.0)
        y = (1.0 - (gain - 1.0)) * x + (gain - 1.0) * y;
    return y / gain;
}

void AmpStage::process(SynthEngine& engine, AmpStage& amp, double left, double right, double gate, double attack,
                       double decay, double sustain, double release, double gain, double gateFraction,
                       double loopSwitch, double loopLength, double tempo, double drive, double& outLeft,
                       double& outRight, int32_t& stillSounding, int32_t& gateOpen)
{
    envelope_steps::advanceLoop(amp, engine.invRate, gate, loopLength, tempo);

    // The held level never quite reaches 0: sustain 0 holds at 0.001.
    const envelope_steps::Step step = envelope_steps::shape(amp, engine.rate, gate, attack, decay,
                                                            envelope_steps::clamp01(sustain) + 0.001, release,
                                                            gateFraction, loopSwitch);
    if (step.gated > 0.0)
        amp.latchedVelocity = step.gated;
    const double env = step.level * amp.latchedVelocity;

    stillSounding = env > 0.0 ? 1 : 0;

    // Below 0.001 the envelope no longer opens the gain, though the voice
    // still sounds until the envelope reaches 0.
    const double audible = env > 0.001 ? env : 0.0;
    amp.smoothedGain = smoothTowards(amp.smoothedGain, amp.gainFactor(gain * 0.05, [](double x) { return kernel_maths::exp10(x); }) * audible);

    const double g = amp.smoothedGain;
    const bool driven = drive == 1.0 && g > 1.0;
    outLeft = shapeChannel(left, g, driven) * 0.4;
    outRight = shapeChannel(right, g, driven) * 0.4;
    gateOpen = step.gated > 0.0 ? 1 : 0;
}
