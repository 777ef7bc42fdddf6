// A fixed set of phrases rendered through the engine, and the reference file
// that holds what the engine gave for them: per phrase an exact hash of all
// its output and return codes, and every third frame of its output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace reference
{
struct Rendered
{
    std::string name;
    std::vector<double> left, right; // every frame; untouched frames keep their fill value
    std::vector<int32_t> codes;      // perform's result, call by call
};

struct Stored
{
    std::string name;
    uint64_t frames = 0;
    uint64_t outputHash = 0; // every bit of left and right
    uint64_t codesHash = 0;  // perform's results
    std::vector<double> left, right; // frames 0, stride, 2 x stride, ...
};

constexpr uint32_t stride = 3;

// Renders every phrase of the set, in order; lanePath 0 leaves the engine's
// own choice of how to run the voices, else it is SynthEngine::lanePath.
// With plainLines the engine keeps its delay lines the plain way
// (SynthEngine::usePlainLines).
std::vector<Rendered> renderAll(int32_t lanePath = 0, bool plainLines = false);

uint64_t hashOutput(const Rendered& r);
uint64_t hashCodes(const Rendered& r);

Stored summarise(const Rendered& r);

// The file: false when it cannot be written, or read back whole.
bool write(const std::string& path, const std::vector<Stored>& phrases);
bool read(const std::string& path, std::vector<Stored>& phrases);
} // namespace reference
