#include "VoiceFilter.h"

#include "KernelMaths.h"
#include "NumericFunctions.h"
#include "SynthEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Stored filter state is flushed out of the denormal range and kept finite.
double keep(double x)
{
    return zeroIfHuge(flushToZero(x));
}

// Both biquads are designed at most at 0.499 x the working rate: above half
// the rate their recursions would run away.
double designOmega(double frequency, double rate)
{
    const double limit = 0.499 * rate;
    return divideOrZero((frequency > limit ? limit : frequency) * 6.2831853071796, rate);
}

// One direct-form-I step; the caller sums the feedback terms in its own order.
double biquadStep(BiquadHistory& h, double x, double b0, double b1, double feedback)
{
    const double y = (h.x1 * b1 + b0 * h.x2 + b0 * x) - feedback;
    h.y2 = h.y1;
    h.x2 = h.x1;
    h.x1 = keep(x);
    h.y1 = keep(y);
    return y;
}

double lowpassStep(VoiceFilter& f, BiquadHistory& h, double x)
{
    return biquadStep(h, x, f.lowpassB0, f.lowpassB1, f.lowpassA1 * h.y1 + f.lowpassA2 * h.y2);
}

} // namespace

void VoiceFilter::updateLowpass(VoiceFilter& f, double cutoff, double resonance, double rate)
{
    if (cutoff == f.lowpassCutoffUsed && resonance == f.lowpassResonanceUsed && rate == f.lowpassRateUsed)
        return;
    f.lowpassCutoffUsed = cutoff;
    f.lowpassResonanceUsed = resonance;
    f.lowpassRateUsed = rate;

    const double q = (cutoff * 0.00022727272727273 + 1.0) * resonance + 0.5;
    const double w = designOmega(cutoff, rate);
    const double cosW = kernel_maths::cos(w);
    const double alpha = divideOrZero(kernel_maths::sin(w) * 0.5, q);
    const double g = divideOrZero(1.0, 1.0 + alpha);
    f.lowpassB1 = g * (1.0 - cosW);
    f.lowpassA1 = cosW * -2.0 * g;
    f.lowpassA2 = (1.0 - alpha) * g;
    f.lowpassB0 = (1.0 - cosW) * 0.5 * g;
}

void VoiceFilter::updateLadder(VoiceFilter& f, double cutoff, double resonance)
{
    const double rate = f.ladderOversampledRate;
    const double fc = cutoff <= 20.0 ? 20.0 : std::min(rate * 0.25, cutoff);
    const double feedbackAmount = std::clamp(resonance * 0.5, 0.0, 1.0);
    double u = divideOrZero(fc, rate);
    u = u + u;
    const double p = kernel_maths::square(u) * 0.4955 + kernel_maths::cube(u) * 1.873 - u * 0.649 + 0.9988;
    f.ladderStageGain = (1.0 - kernel_maths::exp(p * -3.1415926535898 * u)) * 40000.0;
    f.ladderFeedbackGain = (u * 1.8409 - kernel_maths::square(u) * 3.9364 + 0.9968) * feedbackAmount * 1.15;
}

namespace
{
// One sub-step of one channel: every stage moves by the tanh of the stage
// before it as it stood before this sub-step.
void ladderStep(LadderChannel& s, double x, double stageGain, double feedbackGain)
{
    const double t1 = kernel_maths::tanh(s.stage1 * 2.5e-05);
    const double t2 = kernel_maths::tanh(s.stage2 * 2.5e-05);
    const double t3 = kernel_maths::tanh(s.stage3 * 2.5e-05);
    const double tin = kernel_maths::tanh((x - feedbackGain * s.feedback) * 2.5e-05);
    const double t4 = kernel_maths::tanh(s.stage4 * 2.5e-05);
    s.stage1 = keep((tin - t1) * stageGain + s.stage1);
    s.stage2 = keep((t1 - t2) * stageGain + s.stage2);
    s.stage3 = keep((t2 - t3) * stageGain + s.stage3);
    s.stage4 = keep((t3 - t4) * stageGain + s.stage4);
    s.feedback = 2.0 * s.stage4;
}

// The ladder's sub-steps for one frame, each taking one unit of the loop
// budget; a spent budget sets error 100 and ends them.
void runLadder(SynthEngine& engine, VoiceFilter& f, double left, double right, double cutoff, double resonance)
{
    // A new working rate changes the sub-step count and the oversampled
    // rate, and so makes the cached coefficients stale.
    const double rate = engine.rate;
    bool rateChanged = false;
    if (rate != f.ladderRateUsed)
    {
        const double n = std::trunc(rate * 1.1337868480726e-05);
        f.ladderSubSteps = n < 1.0 ? 1.0 : n;
        f.ladderRateUsed = rate;
        f.ladderOversampledRate = f.ladderSubSteps * rate;
        rateChanged = true;
    }

    double step = 0.0;
    do
    {
        const int32_t before = engine.loopBudget;
        if (before > INT32_MIN) // the count goes on below 0 but never wraps
            engine.loopBudget = before - 1;
        if (before < 1)
        {
            engine.errorCode = SynthEngine::budgetExhausted;
            return;
        }

        if (rateChanged || cutoff != f.ladderCutoffUsed || resonance != f.ladderResonanceUsed)
        {
            rateChanged = false;
            f.ladderCutoffUsed = cutoff;
            f.ladderResonanceUsed = resonance;
            VoiceFilter::updateLadder(f, cutoff, resonance);
        }

        ladderStep(f.ladderLeft, left, f.ladderStageGain, f.ladderFeedbackGain);
        if (right != left)
            ladderStep(f.ladderRight, right, f.ladderStageGain, f.ladderFeedbackGain);
        step += 1.0;
    } while (step < f.ladderSubSteps);
}
} // namespace

namespace
{
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

const HighpassDesign& VoiceFilter::designHighpass(VoiceFilter& f, double fh, double q, double rate)
{
    HighpassDesign& d = f.highpassDesign;
    if (d.filled != 0.0 && sameBits(d.frequency, fh) && sameBits(d.q, q) && sameBits(d.rate, rate))
        return d;

    const double w = designOmega(fh, rate);
    const double cosW = f.highpassCos(w, [](double x) { return kernel_maths::cos(x); });
    const double alpha = divideOrZero(f.highpassSin(w, [](double x) { return kernel_maths::sin(x); }) * 0.5, q);
    const double g = divideOrZero(1.0, 1.0 + alpha);
    d.frequency = fh;
    d.q = q;
    d.rate = rate;
    d.filled = 1.0;
    d.a1 = cosW * -2.0 * g;
    d.b1 = -(cosW + 1.0) * g;
    d.a2 = (1.0 - alpha) * g;
    d.b0 = (cosW + 1.0) * 0.5 * g;
    return d;
}

void VoiceFilter::process(SynthEngine& engine, VoiceFilter& f, double left, double right, double keyFrequency,
                          double cutoff, double resonance, double slope, double keyTrack, double highpass,
                          double combo, double envelope, double& outLeft, double& outRight)
{
    const double rate = engine.rate;

    // Cut-off target: the control, key tracking (full tracking gives three
    // times oscillator A's frequency) and the envelope toward 22000 Hz or 0.
    const double track = keyTrack * 0.01;
    double target = (1.0 - track) * cutoff + keyFrequency * 3.0 * track;
    if (envelope >= 0.0)
        target = (22000.0 - target) * envelope + target;
    else
        target = target - std::fabs(envelope) * target;
    f.smoothedCutoff = zeroIfHuge(smoothTowards(f.smoothedCutoff, target));
    const double smoothed = f.smoothedCutoff;

    double lowLeft = left;
    double lowRight = right;
    if (smoothed < 21000.0 && slope < 24.0)
    {
        updateLowpass(f, smoothed, resonance, rate);
        lowLeft = lowpassStep(f, f.lowpassLeft, left);
        lowRight = right != left ? lowpassStep(f, f.lowpassRight, right) : lowLeft;
    }

    double ladderLeft = left;
    double ladderRight = right;
    if (slope > 12.0)
    {
        runLadder(engine, f, left, right, smoothed, resonance);
        const double gain = resonance * 0.4 + 0.5;
        ladderLeft = gain * f.ladderLeft.feedback;
        ladderRight = right != left ? gain * f.ladderRight.feedback : ladderLeft;
    }

    const double blend = (slope - 12.0) * 0.083333333333333;
    const double mixLeft = ladderLeft * blend + (1.0 - blend) * lowLeft;
    const double mixRight = ladderRight * blend + (1.0 - blend) * lowRight;

    // High-pass: its control's position 0..1, or in combo mode that position
    // times the cut-off target's, so the pair forms a band-pass.
    double position = (highpass - 30.0) * 4.5516613563951e-05;
    double q;
    if (combo == 0.0)
    {
        q = position * 4.5 + 0.5;
    }
    else
    {
        q = resonance * 3.0 + 2.0;
        position = position * ((target - 30.0) * 4.5516613563951e-05);
    }
    f.smoothedHighpass = zeroIfHuge(smoothTowards(f.smoothedHighpass, position * 21970.0 + 30.0));

    const HighpassDesign& design = designHighpass(f, f.smoothedHighpass, q, rate);
    const double a1 = design.a1;
    const double b1 = design.b1;
    const double a2 = design.a2;
    const double b0 = design.b0;

    BiquadHistory& hl = f.highpassLeft;
    outLeft = biquadStep(hl, mixLeft, b0, b1, a2 * hl.y2 + a1 * hl.y1);
    BiquadHistory& hr = f.highpassRight;
    outRight = biquadStep(hr, mixRight, b0, b1, a2 * hr.y2 + a1 * hr.y1);
}
