// State of one stereo voice filter: 12 dB low-pass, ladder and high-pass.
#pragma once

struct BiquadHistory
{
    double x1 = 0.0;
    double x2 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
};

struct LadderChannel
{
    double stage1 = 0.0;
    double stage2 = 0.0;
    double stage3 = 0.0;
    double stage4 = 0.0;
    double feedback = 0.0;
};

struct VoiceFilter
{
    double smoothedCutoff = 0.0;
    double lowpassCutoffUsed = 0.0;
    double lowpassResonanceUsed = 0.0;
    double lowpassB0 = 0.0;
    double lowpassB1 = 0.0;
    double lowpassA1 = 0.0;
    double lowpassA2 = 0.0;
    BiquadHistory lowpassLeft;
    BiquadHistory lowpassRight;
    double ladderRateUsed = 0.0;
    double ladderSubSteps = 0.0;
    double ladderOversampledRate = 0.0;
    double ladderCutoffUsed = 0.0;
    double ladderResonanceUsed = 0.0;
    double ladderStageGain = 0.0;
    double ladderFeedbackGain = 0.0;
    LadderChannel ladderLeft;
    LadderChannel ladderRight;
    double smoothedHighpass = 0.0;
    BiquadHistory highpassLeft;
    BiquadHistory highpassRight;
};
