// The voices in lanes: the state of the 16 voices, transposed so that one
// field of all of them lies in one row, and kernels that run two (SSE2) or
// four (AVX2) or eight (AVX-512) voices at once.
//
// Every lane does the same IEEE operations in the same order as the voice's
// own kernels (engine/oscillator, engine/voice), so each lane's result is the
// scalar result bit for bit; the loop budget and the error code are counted
// as the kernels count them, voice after voice. The voices' records stay
// where they are: perform copies them into rows at the start of a call and
// back at its end.
#pragma once

#include <cstddef>
#include <cstdint>

struct SynthEngine;
struct EngineVoice;

// Kernel records hold nothing but doubles, so a voice is a row of doubles,
// and a field is found by its offset in the voice's record.
constexpr int32_t laneCount = 16; // lane i holds the voice of run position i

// The rows live in the engine record (SynthEngine::voiceRows): row k holds
// the k-th double of every lane's voice record.

// What the paths can do on this processor.
namespace voice_lanes
{
enum Path : int32_t
{
    scalar = 1,
    sse2 = 2,
    avx2 = 4,
    avx512 = 8
};

// The widest path this processor runs.
Path widestPath();

// The path an engine takes unless told otherwise: the widest, where it pays.
// Two lanes of SSE2 run slower than the voices one by one (the lanes' masks
// and blends outweigh two lanes' work), so without AVX2 the voices run one by
// one.
Path fastestPath();

// Copies the voices' records into rows, and back; or one lane's.
void gather(const SynthEngine& engine, double (*rows)[laneCount]);
void scatter(SynthEngine& engine, const double (*rows)[laneCount]);
void gatherLane(const SynthEngine& engine, double (*rows)[laneCount], int32_t lane);
void scatterLane(SynthEngine& engine, const double (*rows)[laneCount], int32_t lane);

// An upper bound of what the first voice of a frame (run position 0, voice
// I) can take from the loop budget in any frame of a perform call, and the
// parameters it was made from.
struct FirstVoiceBound
{
    static constexpr int32_t parameterCount = 14;
    double parameters[parameterCount];
    double total;
};

// The bound for a call, from voice I's state in the rows at its start.
void boundFirstVoice(const SynthEngine& engine, const double (*rows)[laneCount], FirstVoiceBound& bound);

// True when voice I cannot leave the loop budget below 1 for the loop's own
// check after its turn, whatever it plays in this frame: the frame can then
// run all 16 voices in lanes. (Else the caller runs that voice on its own
// first.) A change of the bound's parameters makes the bound anew.
bool firstVoiceLeavesBudget(const SynthEngine& engine, const double (*rows)[laneCount], FirstVoiceBound& bound);

// One frame of the voices in lanes, their outputs by run position. With
// withFirst, voice I (lane 0) runs too and the loop's own budget check after
// its turn is counted (firstVoiceLeavesBudget must hold); without, lane 0 is
// left alone (left[0] and right[0] too). The loop budget and the error code
// come out as the voices' own kernels leave them.
void runFrameSse2(SynthEngine& engine, double (*rows)[laneCount], double* left, double* right, bool withFirst);
void runFrameAvx2(SynthEngine& engine, double (*rows)[laneCount], double* left, double* right, bool withFirst);
void runFrameAvx512(SynthEngine& engine, double (*rows)[laneCount], double* left, double* right, bool withFirst);
} // namespace voice_lanes
