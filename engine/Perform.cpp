#include "SynthEngine.h"

#include "NumericFunctions.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace
{
// Voices by processor slot, in the order they run within a frame
// (I, G, H, F, O, M, N, L, K, J, D, B, C, E, A, ZZZ).
constexpr int32_t runOrder[ep::voiceCount] = { 8, 6, 7, 5, 14, 12, 13, 11, 10, 9, 3, 1, 2, 4, 0, 15 };

constexpr int32_t budgetPerFrame = 100000;

// frames x 100000 must fit the 32-bit budget: longer calls run in chunks,
// each with the budget of its own length.
constexpr int32_t longestSingleCall = INT32_MAX / budgetPerFrame; // 21474
constexpr int32_t chunkFrames = 16384;

constexpr double velocityToGate = 0.0078740157480315;

// The oscillator units run B, C, A.
constexpr int32_t unitOrder[oscillatorsPerVoice] = { oscB, oscC, oscA };

// The engine parameters of one oscillator: its envelopes and its unit.
struct OscillatorParameters
{
    int32_t pitch, pitchAmount, pitchAttack, pitchDecay, pitchSustain, pitchRelease, pitchGate, pitchLoop, pitchBars;
    int32_t volAmount, volAttack, volDecay, volSustain, volRelease, volGate, volLoop, volBars;
    int32_t fine, width, pulse, lfoAmount, lfoSpeed, lfoShape, volume, detune, glide, legato, keySync, phaseReset, pan;
};

constexpr OscillatorParameters oscillatorParameters[oscillatorsPerVoice] = {
    { ep::AAOscApitch, ep::OscApitchAmount, ep::OscApitchAttack, ep::OscApitchDecay, ep::OscApitchSustain,
      ep::OscApitchRelease, ep::oscApitchGate, ep::OscApitchLoop, ep::oscApitchBPM, ep::OscAvolAmount,
      ep::OscAvolAttack, ep::OscAvolDecay, ep::OscAvolSustain, ep::OscAvolRelease, ep::oscAvolGate, ep::OscAvolLoop,
      ep::oscAvolBPM, ep::AAOscAfine, ep::AAOscAwidth, ep::AAOscApulse, ep::AAOscAamount, ep::AAOscAspeed,
      ep::AAOscAlfoShape, ep::AAOscAvol, ep::AADetune, ep::AAGlide, ep::AALegato, ep::AAOscAspeedSync, ep::oscSync,
      ep::OscApan },
    { ep::OscBpitch, ep::OscBpitchAmount, ep::OscBpitchAttack, ep::OscBpitchDecay, ep::OscBpitchSustain,
      ep::OscBpitchRelease, ep::oscBpitchGate, ep::OscBpitchLoop, ep::oscBpitchBPM, ep::OscBvolAmount,
      ep::OscBvolAttack, ep::OscBvolDecay, ep::OscBvolSustain, ep::OscBvolRelease, ep::oscBvolGate, ep::OscBvolLoop,
      ep::oscBvolBPM, ep::OscBfine, ep::OscBwidth, ep::OscBpulse, ep::OscBamount, ep::OscBspeed, ep::OscBlfoShape,
      ep::OscBvol, ep::DetuneB, ep::GlideB, ep::LegatoB, ep::OscBspeedSync, ep::oscBSync, ep::OscBpan },
    { ep::OscCpitch, ep::OscCpitchAmount, ep::OscCpitchAttack, ep::OscCpitchDecay, ep::OscCpitchSustain,
      ep::OscCpitchRelease, ep::oscCpitchGate, ep::OscCpitchLoop, ep::oscCpitchBPM, ep::OscCvolAmount,
      ep::OscCvolAttack, ep::OscCvolDecay, ep::OscCvolSustain, ep::OscCvolRelease, ep::oscCvolGate, ep::OscCvolLoop,
      ep::oscCvolBPM, ep::OscCfine, ep::OscCwidth, ep::OscCpulse, ep::OscCamount, ep::OscCspeed, ep::OscClfoShape,
      ep::OscCvol, ep::DetuneC, ep::GlideC, ep::LegatoC, ep::OscCspeedSync, ep::oscCSync, ep::OscCpan },
};

// One frame of one running voice: its envelopes, its three oscillator units
// (B, C, A), the filter envelope, the filter and the amplifier.
void runVoice(SynthEngine& e, int32_t slot, double& left, double& right)
{
    EngineVoice& voice = e.voices[slot];
    const double gate = e.param(ep::velA + slot) * velocityToGate;

    double pitch[oscillatorsPerVoice];
    double volumeModulation[oscillatorsPerVoice];
    for (int32_t o = 0; o < oscillatorsPerVoice; ++o)
    {
        const OscillatorParameters& p = oscillatorParameters[o];

        const double pitchAmount = e.param(p.pitchAmount);
        if (pitchAmount == 0.0)
            pitch[o] = e.param(p.pitch);
        else
        {
            const double envelope = EnvelopeGenerator::process(
                e, voice.pitchEnvelope[o], gate, e.param(p.pitchAttack), e.param(p.pitchDecay),
                e.param(p.pitchSustain), e.param(p.pitchRelease), e.param(p.pitchGate), e.param(p.pitchLoop),
                e.param(p.pitchBars), e.param(ep::midiBPM));
            pitch[o] = e.param(p.pitch) + envelope * pitchAmount;
        }

        const double volAmount = e.param(p.volAmount);
        if (volAmount == 0.0)
            volumeModulation[o] = 0.0;
        else
            volumeModulation[o] = EnvelopeGenerator::processWithDepth(
                e, voice.volumeEnvelope[o], gate, e.param(p.volAttack), e.param(p.volDecay), e.param(p.volSustain),
                e.param(p.volRelease), volAmount, e.param(p.volGate), e.param(p.volLoop), e.param(p.volBars),
                e.param(ep::midiBPM));
    }

    const double note = e.param(ep::noteA + slot);
    double unitLeft[oscillatorsPerVoice];
    double unitRight[oscillatorsPerVoice];
    double frequency[oscillatorsPerVoice];
    for (int32_t o : unitOrder)
    {
        const OscillatorParameters& p = oscillatorParameters[o];
        VoiceOscillator::process(e, slot, o, pitch[o], e.param(p.fine), e.param(p.width), e.param(p.pulse),
                                 e.param(p.lfoAmount), e.param(p.lfoSpeed), e.param(p.lfoShape), e.param(p.volume),
                                 e.param(ep::pitchWheel), note, volumeModulation[o], e.param(p.detune),
                                 e.param(p.glide), e.param(p.legato), e.param(p.keySync), e.param(p.phaseReset),
                                 voice.gateFlag, e.param(p.pan), unitLeft[o], unitRight[o], frequency[o]);
    }

    const double filterModulation = EnvelopeGenerator::processWithDepth(
        e, voice.filterEnvelope, gate, e.param(ep::AAFilterAttack), e.param(ep::AAFilterDecay),
        e.param(ep::AAFilterSustain), e.param(ep::AAFilterRelease), e.param(ep::AAFilterAmount),
        e.param(ep::filterGate), e.param(ep::AAFilterLoop), e.param(ep::filterBPM), e.param(ep::midiBPM));

    double filteredLeft;
    double filteredRight;
    VoiceFilter::process(e, voice.filter, (unitLeft[oscA] + unitLeft[oscB]) + unitLeft[oscC],
                         (unitRight[oscA] + unitRight[oscB]) + unitRight[oscC], frequency[oscA],
                         e.param(ep::AACutoff), e.param(ep::AARes), e.param(ep::AASlope), e.param(ep::AAKey),
                         e.param(ep::AAHighpass), e.param(ep::AACombo), filterModulation, filteredLeft, filteredRight);

    int32_t stillSounding;
    int32_t gateOpen;
    AmpStage::process(e, voice.amp, filteredLeft, filteredRight, gate, e.param(ep::AAAmpAttack),
                      e.param(ep::AAAmpDecay), e.param(ep::AAAmpSustain), e.param(ep::AAAmpRelease),
                      e.param(ep::AAGain), e.param(ep::ampGate), e.param(ep::AAAmpLoop), e.param(ep::ampBPM),
                      e.param(ep::midiBPM), e.param(ep::Drive), left, right, stillSounding, gateOpen);

    voice.gateFlag = static_cast<double>(gateOpen);
    voice.activeFlag = static_cast<double>(stillSounding);
}

bool voiceRuns(const SynthEngine& e, int32_t slot)
{
    return e.param(ep::velA + slot) + e.voices[slot].activeFlag > 0.0;
}

// The voices that run in this frame, one bit per run position. A voice's own
// run is all that changes its flags, so the bits hold while the frame's
// voices run; and when none runs, none runs in any later frame of the call
// either (a velocity that another thread sets meanwhile is read at the next
// call).
uint32_t runningVoices(const SynthEngine& e)
{
    uint32_t running = 0;
    for (int32_t position = 0; position < ep::voiceCount; ++position)
        running |= static_cast<uint32_t>(voiceRuns(e, runOrder[position])) << position;
    return running;
}

// The plain way of keeping the lines (SynthEngine::plainLines), at the end of
// a frame: a 0.0 into every line its shifter did not write.
void writeSilentFrame(SynthEngine& e)
{
    for (DelayBuffer& buffer : e.delays)
    {
        const int32_t at = e.linePosition >= 0 ? e.linePosition : buffer.readIndex;
        if (buffer.writeIndex != at)
            DelayBuffer::writeAt(buffer, at, 0.0);
    }
}

// The rest of a call in which no voice runs: what the frames would do one by
// one (the loop's budget check, the delay lines' steps, silent output), done
// at once. The shifters catch up on the frames they did not write when
// they next run (DetuneShifter::catchUp).
int32_t renderSilence(SynthEngine& e, double* outLeft, double* outRight, int32_t frames)
{
    // Frames pass while the budget read at their check is at least 1.
    const int32_t budget = e.loopBudget;
    const int32_t passing = budget < 1 ? 0 : (budget < frames ? budget : frames);

    for (int32_t f = 0; f < passing; ++f)
    {
        outLeft[f] = 0.0;
        outRight[f] = 0.0;
    }
    if (e.plainLines)
        for (int32_t f = 0; f < passing; ++f)
        {
            writeSilentFrame(e);
            for (DelayBuffer& buffer : e.delays)
                DelayBuffer::step(buffer);
        }
    else
        for (DelayBuffer& buffer : e.delays)
            DelayBuffer::advance(buffer, passing);
    e.frameClock += passing;
    e.loopBudget = budget - passing;

    if (passing < frames)
    {
        e.loopBudget = e.loopBudget - 1;
        e.errorCode = SynthEngine::budgetExhausted;
        return SynthEngine::budgetExhausted;
    }
    return e.errorCode;
}

// The loop's own budget check, right after the first voice's turn: false
// (and error 100) when the budget was spent.
bool budgetCheck(SynthEngine& e)
{
    const int32_t left = e.loopBudget;
    e.loopBudget = left - 1;
    if (left < 1)
    {
        e.errorCode = SynthEngine::budgetExhausted;
        return false;
    }
    return true;
}

// After all voices of a frame: the delay lines step, and the voices' outputs
// are summed, each sum starting with the last voice to run and adding the
// others backwards.
void finishFrame(SynthEngine& e, const double* voiceLeft, const double* voiceRight, double& outLeft,
                 double& outRight)
{
    if (e.plainLines)
        writeSilentFrame(e);
    if (e.linePosition >= 0)
        e.linePosition = (e.linePosition + 1) & (DelayBuffer::longestRing - 1);
    else
        for (DelayBuffer& buffer : e.delays)
            DelayBuffer::step(buffer);
    e.frameClock += 1.0;

    double sumLeft = voiceLeft[ep::voiceCount - 1];
    double sumRight = voiceRight[ep::voiceCount - 1];
    for (int32_t position = ep::voiceCount - 2; position >= 0; --position)
    {
        sumLeft += voiceLeft[position];
        sumRight += voiceRight[position];
    }
    outLeft = sumLeft;
    outRight = sumRight;
}

// The position all 96 delay lines stand at, when they all have rings of the
// engine's ring size with the longest delay and stand at one position (as
// they do but in a damaged record); else -1.
int32_t commonLinePosition(const SynthEngine& e)
{
    const int32_t position = e.delays[0].readIndex;
    if (position < 0 || position >= DelayBuffer::longestRing)
        return -1;
    for (const DelayBuffer& buffer : e.delays)
        if (buffer.samples == nullptr || buffer.length != DelayBuffer::longestRing
            || buffer.wrapMask != e.ringSize - 1 || buffer.maxDelay != DelayBuffer::longestDelay
            || buffer.readIndex != position)
            return -1;
    return position;
}

// Brings the six lines of one voice to the common position, before the voice
// runs on its own.
void placeVoiceLines(SynthEngine& e, int32_t slot)
{
    if (e.linePosition >= 0)
        for (int32_t o = 0; o < oscillatorsPerVoice; ++o)
            for (int32_t upward = 0; upward < 2; ++upward)
                e.delayFor(slot, o, upward).readIndex = e.linePosition;
}

// Ends a call's use of the common position: the lines' own read positions
// are brought to it.
void releaseLines(SynthEngine& e)
{
    if (e.linePosition >= 0)
        for (DelayBuffer& buffer : e.delays)
            buffer.readIndex = e.linePosition;
    e.linePosition = -1;
}

// Frames with every voice run one by one. The delay lines step as one while
// they stand together (SynthEngine::linePosition): only the lines of a voice
// about to run are brought to the common position.
int32_t renderVoiceByVoice(SynthEngine& e, double* outLeft, double* outRight, int32_t frames)
{
    for (int32_t f = 0; f < frames; ++f)
    {
        const uint32_t running = runningVoices(e);
        if (running == 0)
        {
            releaseLines(e);
            return renderSilence(e, outLeft + f, outRight + f, frames - f);
        }
        // A call silent from its first frame does not look at the lines.
        if (f == 0)
            e.linePosition = commonLinePosition(e);

        double voiceLeft[ep::voiceCount];
        double voiceRight[ep::voiceCount];

        for (int32_t position = 0; position < ep::voiceCount; ++position)
        {
            const int32_t slot = runOrder[position];
            voiceLeft[position] = 0.0;
            voiceRight[position] = 0.0;

            if ((running >> position) & 1u)
            {
                placeVoiceLines(e, slot);
                runVoice(e, slot, voiceLeft[position], voiceRight[position]);
            }

            if (position == 0 && !budgetCheck(e))
            {
                releaseLines(e);
                return SynthEngine::budgetExhausted;
            }
        }

        finishFrame(e, voiceLeft, voiceRight, outLeft[f], outRight[f]);
    }
    releaseLines(e);
    return e.errorCode;
}

// Frames with the voices in lanes. Their records are copied into the lanes'
// rows first and back at the end, whatever ends the call. Voice I runs in its
// lane unless its kernels could spend the budget before the loop's check
// after its turn; then it runs on its own first, from its own record. The
// delay lines step as one while they stand together (SynthEngine::linePosition).
int32_t renderInLanes(SynthEngine& e, double* outLeft, double* outRight, int32_t frames)
{
    e.linePosition = commonLinePosition(e);
    voice_lanes::gather(e, e.voiceRows);
    voice_lanes::FirstVoiceBound bound;
    voice_lanes::boundFirstVoice(e, e.voiceRows, bound);
    const double* activeFlags = e.voiceRows[offsetof(EngineVoice, activeFlag) / sizeof(double)];
    const auto runFrame = e.lanePath == voice_lanes::avx512 ? voice_lanes::runFrameAvx512
        : e.lanePath == voice_lanes::avx2                  ? voice_lanes::runFrameAvx2
                                                           : voice_lanes::runFrameSse2;

    int32_t result = SynthEngine::noError;
    int32_t f = 0;
    for (; f < frames; ++f)
    {
        bool any = false;
        for (int32_t lane = 0; lane < laneCount && !any; ++lane)
            any = e.param(ep::velA + runOrder[lane]) + activeFlags[lane] > 0.0;
        if (!any)
            break;

        double voiceLeft[ep::voiceCount];
        double voiceRight[ep::voiceCount];
        if (voice_lanes::firstVoiceLeavesBudget(e, e.voiceRows, bound))
            runFrame(e, e.voiceRows, voiceLeft, voiceRight, true);
        else
        {
            const int32_t firstSlot = runOrder[0];
            placeVoiceLines(e, firstSlot);
            voice_lanes::scatterLane(e, e.voiceRows, 0);
            voiceLeft[0] = 0.0;
            voiceRight[0] = 0.0;
            if (voiceRuns(e, firstSlot))
                runVoice(e, firstSlot, voiceLeft[0], voiceRight[0]);
            voice_lanes::gatherLane(e, e.voiceRows, 0);
            if (!budgetCheck(e))
            {
                result = SynthEngine::budgetExhausted;
                break;
            }
            runFrame(e, e.voiceRows, voiceLeft, voiceRight, false);
        }

        finishFrame(e, voiceLeft, voiceRight, outLeft[f], outRight[f]);
    }

    releaseLines(e);
    voice_lanes::scatter(e, e.voiceRows);
    if (result != SynthEngine::noError)
        return result;
    if (f < frames)
        return renderSilence(e, outLeft + f, outRight + f, frames - f);
    return e.errorCode;
}

// Renders frames (at most longestSingleCall) with a budget of their own. The
// lanes pay off from two voices on.
int32_t renderFrames(SynthEngine& e, double* outLeft, double* outRight, int32_t frames)
{
    e.loopBudget = frames * budgetPerFrame;

    if (e.lanePath == voice_lanes::sse2 || e.lanePath == voice_lanes::avx2 || e.lanePath == voice_lanes::avx512)
    {
        int32_t running = 0;
        for (int32_t position = 0; position < ep::voiceCount; ++position)
            running += voiceRuns(e, runOrder[position]) ? 1 : 0;
        if (running >= 2)
            return renderInLanes(e, outLeft, outRight, frames);
    }
    return renderVoiceByVoice(e, outLeft, outRight, frames);
}
} // namespace

int32_t SynthEngine::perform(SynthEngine* engine, double* const* inputs, double* const* outputs, int32_t frames)
{
    if (engine == nullptr)
        return missingBuffer;

    SynthEngine& e = *engine;
    e.blockLength = frames;

    if (e.errorCode != noError)
        return e.errorCode;

    if (inputs == nullptr || outputs == nullptr || inputs[0] == nullptr || outputs[0] == nullptr
        || outputs[1] == nullptr)
    {
        e.errorCode = missingBuffer;
        return missingBuffer;
    }

    e.invRate = divideOrZero(1.0, e.rate);

    if (frames <= 0)
    {
        e.loopBudget = 0;
        return noError;
    }

    // At a rate that is not a positive, finite number no kernel has a
    // meaning: a shifter's window would not be a length, nor its ring the
    // one that window needs.
    const bool usableRate = e.rate > 0.0 && e.rate <= std::numeric_limits<double>::max();
    if (e.linesMissing || !usableRate)
    {
        for (int32_t f = 0; f < frames; ++f)
            outputs[0][f] = outputs[1][f] = 0.0;
        return usableRate ? missingBuffer : unusableRate;
    }

    if (frames <= longestSingleCall)
        return renderFrames(e, outputs[0], outputs[1], frames);

    for (int32_t done = 0; done < frames; done += chunkFrames)
    {
        const int32_t n = (frames - done < chunkFrames) ? frames - done : chunkFrames;
        const int32_t error = renderFrames(e, outputs[0] + done, outputs[1] + done, n);
        if (error != noError)
            return error;
    }
    return noError;
}
