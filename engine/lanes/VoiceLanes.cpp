#include "lanes/VoiceLanes.h"

#include "SynthEngine.h"

#include "NumericFunctions.h"
#include "voice/EnvelopeSteps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace voice_lanes
{
namespace
{
// Voices by slot in perform's run order.
constexpr int32_t runOrder[ep::voiceCount] = { 8, 6, 7, 5, 14, 12, 13, 11, 10, 9, 3, 1, 2, 4, 0, 15 };

static_assert(std::is_trivially_copyable<EngineVoice>::value, "a voice is plain data");
static_assert(sizeof(EngineVoice) % sizeof(double) == 0, "a voice is a row of doubles");
constexpr size_t fields = sizeof(EngineVoice) / sizeof(double);
} // namespace

Path widestPath()
{
#if defined(__x86_64__) || defined(_M_X64)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl")
        && __builtin_cpu_supports("avx512bw"))
        return avx512;
    if (__builtin_cpu_supports("avx2"))
        return avx2;
    return sse2;
#else
    return scalar;
#endif
}

Path fastestPath()
{
    const Path widest = widestPath();
    return widest == sse2 ? scalar : widest;
}

void gatherLane(const SynthEngine& engine, double (*rows)[laneCount], int32_t lane)
{
    double values[fields];
    std::memcpy(values, static_cast<const void*>(&engine.voices[runOrder[lane]]), sizeof values);
    for (size_t k = 0; k < fields; ++k)
        rows[k][lane] = values[k];
}

void scatterLane(SynthEngine& engine, const double (*rows)[laneCount], int32_t lane)
{
    double values[fields];
    for (size_t k = 0; k < fields; ++k)
        values[k] = rows[k][lane];
    std::memcpy(static_cast<void*>(&engine.voices[runOrder[lane]]), values, sizeof values);
}

void gather(const SynthEngine& engine, double (*rows)[laneCount])
{
    for (int32_t lane = 0; lane < laneCount; ++lane)
        gatherLane(engine, rows, lane);
}

void scatter(SynthEngine& engine, const double (*rows)[laneCount])
{
    for (int32_t lane = 0; lane < laneCount; ++lane)
        scatterLane(engine, rows, lane);
}

namespace
{
double field(const double (*rows)[laneCount], size_t offset)
{
    return rows[offset / sizeof(double)][0];
}

// The most sub-steps an oscillator core can ask for in this frame: its
// count now, or what a new frequency below 440 x 2^octaves gives at this
// rate (k = 48000 / rate): its ((f - 200) / 11800)^0.5 is then below
// 2^(octaves / 2) / 5.
double mostSubSteps(double current, double octaves, double k)
{
    if (!(octaves < 2000.0))
        return HUGE_VAL;
    const int64_t half = octaves > 0.0 ? static_cast<int64_t>(octaves * 0.5) + 1 : 0;
    const uint64_t bits = static_cast<uint64_t>(1023 + half) << 52;
    double g;
    std::memcpy(&g, &bits, sizeof g);
    const double fresh = (g * 14.0 + 2.0) * k + 3.0;
    const double steps = current > fresh ? current : fresh;
    return steps >= 0.0 ? steps : 0.0;
}
} // namespace

namespace
{
struct Oscillator
{
    int32_t index;
    int32_t pitch, pitchAmount, pitchSustain, fine;
};
constexpr Oscillator oscillators[] = {
    { oscA, ep::AAOscApitch, ep::OscApitchAmount, ep::OscApitchSustain, ep::AAOscAfine },
    { oscB, ep::OscBpitch, ep::OscBpitchAmount, ep::OscBpitchSustain, ep::OscBfine },
    { oscC, ep::OscCpitch, ep::OscCpitchAmount, ep::OscCpitchSustain, ep::OscCfine }
};

// The parameters the bound reads.
void readBoundParameters(const SynthEngine& e, double* values)
{
    int32_t n = 0;
    values[n++] = e.param(ep::noteA + runOrder[0]);
    values[n++] = e.param(ep::pitchWheel);
    for (const Oscillator& o : oscillators)
    {
        values[n++] = e.param(o.pitch);
        values[n++] = e.param(o.pitchAmount);
        values[n++] = e.param(o.pitchSustain);
        values[n++] = e.param(o.fine);
    }
}

// An upper bound of what voice I's kernels take from the budget in one
// frame: each core's sub-steps (its frequency is bounded by the note, the
// wheel, the glide states, the pitch, its envelope times the envelope's
// amount, and the fine tune), and the ladder's; not finite when there is
// none. With wholeCall the bound holds for every frame of a call in which
// these parameters stay as they are: the glide states move towards the note,
// the sustain smoothing towards its target (unless a rate below 50 Hz makes
// it overshoot: no bound then), and new sub-step counts stay within the
// bound of the frequency.
double budgetBound(const SynthEngine& e, const double (*rows)[laneCount], const double* values, bool wholeCall)
{
    const double rate = e.rate;
    const double k = divideOrZero(48000.0, rate);
    const double target = values[0] + values[1];
    const double w = divideOrZero(1.0, rate * 0.001 * 20.0);
    if (wholeCall && !(w >= 0.0 && w <= 1.0))
        return HUGE_VAL;

    double total = 0.0;
    for (int32_t i = 0; i < oscillatorsPerVoice; ++i)
    {
        const Oscillator& o = oscillators[i];
        const double pitch = values[2 + 4 * i];
        const double amount = values[3 + 4 * i];
        const double sustainTarget = envelope_steps::clamp01(values[4 + 4 * i]);
        const double fine = values[5 + 4 * i];
        const size_t unit = offsetof(EngineVoice, oscillator) + static_cast<size_t>(o.index) * sizeof(VoiceOscillator);
        const size_t core = offsetof(EngineVoice, core) + static_cast<size_t>(o.index) * sizeof(OscillatorCore);
        double note = std::fabs(target);
        note = std::max(note, std::fabs(field(rows, unit + offsetof(VoiceOscillator, glideNote))));
        note = std::max(note, std::fabs(field(rows, unit + offsetof(VoiceOscillator, legatoGlideNote))));
        // An envelope's level is Kc + (Mc - Kc) x its smoothed sustain, with
        // Kc and Mc in 0..1 and the sustain as this frame's step leaves it.
        double envelope = 0.0;
        if (amount != 0.0)
        {
            const size_t record = offsetof(EngineVoice, pitchEnvelope) + static_cast<size_t>(o.index) * sizeof(EnvelopeGenerator);
            const double now = field(rows, record + offsetof(EnvelopeGenerator, smoothedSustain));
            const double sustain = wholeCall ? std::max(std::fabs(now), sustainTarget)
                                             : (now - sustainTarget) * (1.0 - w) + sustainTarget;
            envelope = 1.0 + std::fabs(sustain);
        }
        const double semitones = note + std::fabs(pitch) + std::fabs(amount) * envelope + std::fabs(fine) - 69.0 + 0.001;
        // 440 x e^(semitones x 0.057762265) is below 440 x 2^(semitones x
        // 0.057762265 / ln 2, plus one).
        const double octaves = semitones * (0.057762265 / 0.6931471805599453) + 1.0;
        total += mostSubSteps(field(rows, core + offsetof(OscillatorCore, oversampling)), octaves, k);
    }
    const double ladder = field(rows, offsetof(EngineVoice, filter) + offsetof(VoiceFilter, ladderSubSteps));
    const double freshLadder = rate * 1.1337868480726e-05 + 1.0; // above its whole part
    total += std::max({ ladder, freshLadder, 1.0 });
    return total - total == 0.0 && total < 2e9 ? total : HUGE_VAL;
}
} // namespace

void boundFirstVoice(const SynthEngine& e, const double (*rows)[laneCount], FirstVoiceBound& bound)
{
    readBoundParameters(e, bound.parameters);
    bound.total = budgetBound(e, rows, bound.parameters, true);
}

bool firstVoiceLeavesBudget(const SynthEngine& e, const double (*rows)[laneCount], FirstVoiceBound& bound)
{
    double values[FirstVoiceBound::parameterCount];
    readBoundParameters(e, values);
    if (std::memcmp(values, bound.parameters, sizeof values) != 0)
        boundFirstVoice(e, rows, bound);
    const double budget = static_cast<double>(e.loopBudget);
    if (budget - bound.total >= 1.0)
        return true;
    // No bound for the call, or too little budget for it: this frame's own.
    return budget - budgetBound(e, rows, values, false) >= 1.0;
}
} // namespace voice_lanes
