#include "DetuneShifter.h"

#include "DelayBuffer.h"
#include "NumericFunctions.h"
#include "SynthEngine.h"

#include <cmath>

namespace
{
// One tap's step at phase p: latches a new window at the start of its sweep,
// then gives its delay and its squared-cosine crossfade weight.
void stepTap(ShifterTap& tap, double p, double window, double& delay, double& weight)
{
    const double step = p - tap.lastPhase;
    tap.lastPhase = p;
    if (tap.lastStep <= 0.0 && step > 0.0)
        tap.windowLength = window;
    tap.lastStep = step;

    delay = p * tap.windowLength;
    const double c = std::cos((p - 0.5) * 3.1415926535898);
    weight = c * c;
}
} // namespace

double PitchShifter::read(SynthEngine& engine, PitchShifter& shifter, const DelayBuffer& line, double factor,
                          double detune)
{
    shifter.phasor = wrapToRange(((1.0 - factor) * 10.0) * engine.invRate + shifter.phasor, 0.0, 1.0);
    const double window = (engine.rate * 0.001) * 100.0;

    const double p1 = floatModulo(shifter.phasor, 1.0);
    const double p2 = floatModulo(shifter.phasor + 0.5, 1.0);
    double delay1, weight1, delay2, weight2;
    stepTap(shifter.taps[0], p1, window, delay1, weight1);
    stepTap(shifter.taps[1], p2, window, delay2, weight2);

    const double r1 = DelayBuffer::read(line, delay1);
    const double r2 = DelayBuffer::read(line, delay2);

    double wet = r2 * weight2 + weight1 * r1;
    if (detune < 0.1)
        wet = wet * (detune * 10.0);
    return wet;
}

double DetuneShifter::process(SynthEngine& engine, DetuneShifter& shifter, DelayBuffer& downLine,
                              DelayBuffer& upLine, double input, double detune)
{
    const double target = zeroIfHuge(shifter.ratioTarget(detune * 0.083333333333333, [](double x) { return std::pow(2.0, x); }));
    shifter.ratio = smoothTowards(shifter.ratio, target);

    // The ratio practically never settles on exactly 1, so both shifters
    // run on nearly every call, also at detune 0 (their output then scaled by 0).
    // Each shifter reads its line before the input is written to it. The
    // two lines share one ring (see SynthEngine::reset), so both shifters
    // read before either writes.
    const double downFactor = divideOrZero(1.0, shifter.ratio);
    const bool downRuns = downFactor != 1.0;
    const bool upRuns = shifter.ratio != 1.0;
    const double down = downRuns ? PitchShifter::read(engine, shifter.down, downLine, downFactor, detune) : 0.0;
    const double up = upRuns ? PitchShifter::read(engine, shifter.up, upLine, shifter.ratio, detune) : 0.0;
    if (downRuns)
        DelayBuffer::write(downLine, input);
    if (upRuns)
        DelayBuffer::write(upLine, input);

    return (up + down) + input;
}
