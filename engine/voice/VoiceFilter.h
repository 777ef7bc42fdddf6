// State of one stereo voice filter: 12 dB low-pass, ladder and high-pass.
#pragma once

#include "MathsCache.h"

struct SynthEngine;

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

// The high-pass's coefficients and the inputs they were designed for
// (smoothed frequency, Q and working rate, compared bit for bit): a steady
// high-pass costs no division.
struct HighpassDesign
{
    double frequency = 0.0;
    double q = 0.0;
    double rate = 0.0;
    double filled = 0.0; // 0 until the first design
    double a1 = 0.0;
    double b1 = 0.0;
    double a2 = 0.0;
    double b0 = 0.0;
};

struct VoiceFilter
{
    double smoothedCutoff = 0.0;
    double lowpassCutoffUsed = 0.0;
    double lowpassResonanceUsed = 0.0;
    double lowpassRateUsed = 0.0; // the working rate the low-pass coefficients were computed at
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
    MathsCache highpassCos; // cos and sin of the high-pass design frequency
    MathsCache highpassSin;
    HighpassDesign highpassDesign; // the high-pass coefficients for the last design inputs

    // One stereo frame: cut-off from the control, key tracking and the filter
    // envelope; the 12 dB low-pass and the ladder blended by slope (12 to
    // 24); then the high-pass, which follows the cut-off in combo mode.
    static void process(SynthEngine& engine, VoiceFilter& filter, double left, double right, double keyFrequency,
                        double cutoff, double resonance, double slope, double keyTrack, double highpass,
                        double combo, double envelope, double& outLeft, double& outRight);

    // The 12 dB low-pass's coefficients for the smoothed cut-off, the
    // resonance and the rate, recomputed only when one of them has changed.
    static void updateLowpass(VoiceFilter& f, double cutoff, double resonance, double rate);

    // The ladder's stage and feedback gains at its oversampled rate.
    static void updateLadder(VoiceFilter& f, double cutoff, double resonance);

    // The high-pass's coefficients for smoothed frequency fh and Q at the
    // rate, designed again only when one of them has changed.
    static const HighpassDesign& designHighpass(VoiceFilter& f, double fh, double q, double rate);
};
