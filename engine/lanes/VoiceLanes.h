// The voices in lanes: the state of the fifteen voices that run after the
// first one of a frame, transposed so that one field of all of them lies in
// one row, and kernels that run two (SSE2) or four (AVX2) voices at once.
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
constexpr int32_t laneCount = 16; // run positions 1..15 and one lane that never runs
constexpr int32_t firstLanePosition = 1;
constexpr int32_t lanePositions = 15;

// The rows live in the engine record (SynthEngine::voiceRows): row k holds
// the k-th double of every lane's voice record; lane i holds the voice of run
// position i + 1.

// What the paths can do on this processor.
namespace voice_lanes
{
enum Path : int32_t
{
    scalar = 1,
    sse2 = 2,
    avx2 = 4
};

// The widest path this processor runs.
Path widestPath();

// Copies the records of the voices of run positions 1..15 into rows, and back.
void gather(const SynthEngine& engine, double (*rows)[laneCount]);
void scatter(SynthEngine& engine, const double (*rows)[laneCount]);

// One frame of the voices of run positions 1..15: their outputs by run
// position (left[0] and right[0], voice I's, are left alone). The loop
// budget and the error code come out as the voices' own kernels leave them.
void runFrameSse2(SynthEngine& engine, double (*rows)[laneCount], double* left, double* right);
void runFrameAvx2(SynthEngine& engine, double (*rows)[laneCount], double* left, double* right);
} // namespace voice_lanes
