#include "SynthEngine.h"

#include "NumericFunctions.h"

#include <cstdint>

namespace
{
// Voices by processor slot, in the order they run within a frame
// (I, G, H, F, O, M, N, L, K, J, D, B, C, E, A, ZZZ).
constexpr int32_t runOrder[ep::voiceCount] = { 8, 6, 7, 5, 14, 12, 13, 11, 10, 9, 3, 1, 2, 4, 0, 15 };

constexpr int32_t budgetPerFrame = 100000;

// One frame of one running voice. The kernels' chain is not wired in yet:
// a running voice contributes silence and keeps its flags.
void runVoice(SynthEngine&, int32_t, double& left, double& right)
{
    left = 0.0;
    right = 0.0;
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

    // frames x 100000 in 32 bits holds up to 21474 frames; longer calls get
    // the largest budget that fits instead of an overflow.
    int64_t budget = static_cast<int64_t>(frames) * budgetPerFrame;
    if (budget > INT32_MAX)
        budget = INT32_MAX;
    if (budget < 0)
        budget = 0;
    e.loopBudget = static_cast<int32_t>(budget);

    if (frames <= 0)
        return noError;

    double* const outLeft = outputs[0];
    double* const outRight = outputs[1];

    for (int32_t f = 0; f < frames; ++f)
    {
        double voiceLeft[ep::voiceCount];
        double voiceRight[ep::voiceCount];

        for (int32_t position = 0; position < ep::voiceCount; ++position)
        {
            const int32_t slot = runOrder[position];
            voiceLeft[position] = 0.0;
            voiceRight[position] = 0.0;

            if (e.param(ep::velA + slot) + e.voices[slot].activeFlag > 0.0)
                runVoice(e, slot, voiceLeft[position], voiceRight[position]);

            if (position == 0)
            {
                const int32_t left = e.loopBudget;
                e.loopBudget = left - 1;
                if (left < 1)
                {
                    e.errorCode = budgetExhausted;
                    return budgetExhausted;
                }
            }
        }

        for (DelayBuffer& buffer : e.delays)
            DelayBuffer::step(buffer);

        double sumLeft = voiceLeft[ep::voiceCount - 1];
        double sumRight = voiceRight[ep::voiceCount - 1];
        for (int32_t position = ep::voiceCount - 2; position >= 0; --position)
        {
            sumLeft += voiceLeft[position];
            sumRight += voiceRight[position];
        }
        outLeft[f] = sumLeft;
        outRight[f] = sumRight;
    }

    return e.errorCode;
}
