#include "DetuneShifter.h"

#include "DelayBuffer.h"
#include "KernelMaths.h"
#include "NumericFunctions.h"
#include "SynthEngine.h"

#include <cmath>
#include <cstring>

namespace
{
// One tap's step at phase p: latches a new window at the start of its sweep.
void stepTap(ShifterTap& tap, double p, double window)
{
    const double step = p - tap.lastPhase;
    tap.lastPhase = p;
    if (tap.lastStep <= 0.0 && step > 0.0)
        tap.windowLength = window;
    tap.lastStep = step;
}

// A tap's squared-cosine crossfade weight at phase p.
double tapWeight(double p)
{
    const double c = kernel_maths::cos((p - 0.5) * 3.1415926535898);
    return c * c;
}
} // namespace

double PitchShifter::read(SynthEngine& engine, PitchShifter& shifter, const DelayBuffer& line, double factor,
                          double detune, bool wetSilent)
{
    shifter.phasor = wrapToRange(((1.0 - factor) * 10.0) * engine.invRate + shifter.phasor, 0.0, 1.0);
    const double window = PitchShifter::windowAt(engine.rate);

    const double p1 = floatModulo(shifter.phasor, 1.0);
    const double p2 = floatModulo(shifter.phasor + 0.5, 1.0);
    stepTap(shifter.taps[0], p1, window);
    stepTap(shifter.taps[1], p2, window);

    // With finite phases the weights are finite, and so is what a line of
    // finite samples gives back: the wet sample would be a zero.
    if (wetSilent && p1 - p1 == 0.0 && p2 - p2 == 0.0)
        return 0.0;

    const double weight1 = tapWeight(p1);
    const double weight2 = tapWeight(p2);
    const double r1 = DelayBuffer::read(line, p1 * shifter.taps[0].windowLength);
    const double r2 = DelayBuffer::read(line, p2 * shifter.taps[1].windowLength);

    double wet = r2 * weight2 + weight1 * r1;
    if (detune < 0.1)
        wet = wet * (detune * 10.0);
    return wet;
}

double DetuneShifter::process(SynthEngine& engine, DetuneShifter& shifter, DelayBuffer& downLine,
                              DelayBuffer& upLine, double input, double detune)
{
    const double target = zeroIfHuge(shifter.ratioTarget(detune * 0.083333333333333, [](double x) { return kernel_maths::exp2(x); }));
    shifter.ratio = smoothTowards(shifter.ratio, target);

    // The ratio practically never settles on exactly 1, so both shifters
    // run on nearly every call, also at detune 0 (their output then scaled by 0).
    // Each shifter reads its line before the input is written to it. The
    // two lines share one ring (see SynthEngine::fitLines), so both shifters
    // read before either writes.
    const double downFactor = divideOrZero(1.0, shifter.ratio);
    const bool downRuns = downFactor != 1.0;
    const bool upRuns = shifter.ratio != 1.0;

    // Frames since the shifter last wrote its lines count as silence in them.
    if ((downRuns || upRuns) && shifter.writtenUntil != engine.frameClock)
        catchUp(engine, shifter.writtenUntil, downLine, downLine.readIndex, upLine, upLine.readIndex);

    // At detune 0 a finite wet sample is scaled to a zero of either sign,
    // which leaves a non-zero input unchanged: then the copies need not be
    // read (the shifters still move on).
    const bool wetSilent = detune == 0.0 && input != 0.0 && !downLine.holdsNonFinite && !upLine.holdsNonFinite;
    const double down = downRuns ? PitchShifter::read(engine, shifter.down, downLine, downFactor, detune, wetSilent) : 0.0;
    const double up = upRuns ? PitchShifter::read(engine, shifter.up, upLine, shifter.ratio, detune, wetSilent) : 0.0;
    if (downRuns)
        DelayBuffer::write(downLine, input);
    if (upRuns)
        DelayBuffer::write(upLine, input);
    if (downRuns || upRuns)
        shifter.writtenUntil = engine.frameClock + 1.0;

    return (up + down) + input;
}

void DetuneShifter::catchUp(const SynthEngine& engine, double writtenUntil, DelayBuffer& downLine, int32_t downAt,
                            DelayBuffer& upLine, int32_t upAt)
{
    // The plain way has written those zeros frame by frame.
    if (engine.plainLines)
        return;
    const double silentFrames = engine.frameClock - writtenUntil;
    DelayBuffer::writeSilence(downLine, downAt, silentFrames);
    // Lines on one ring: it is cleared already, and its written pages are
    // the ones the downward line now knows of.
    if (upLine.samples == downLine.samples)
        std::memcpy(upLine.writtenPages, downLine.writtenPages, sizeof upLine.writtenPages);
    DelayBuffer::writeSilence(upLine, upAt, silentFrames);
}
