/*
 * Renders a fixed list of scripted phrases through the synth engine and reduces each take to a
 * summary that can be stored and compared. A Player owns one engine, sets its parameters by index
 * and appends each perform call's stereo output and return code to a Rendered take. renderAll runs
 * each Phrase's score on a fresh Player, in the order of the phrases table. summarise keeps two
 * FNV-1a hashes plus every stride-th frame, and write and read move those summaries through a
 * little-endian file whose runs of zeros are stored as counts.
 */
#include "Phrases.h"

#include "SynthEngine.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace reference
{
namespace
{
// What a frame that perform never wrote holds.
constexpr double unwritten = 7.0;

// One engine as the processor drives it: created at 44100 Hz, then moved to
// the host's rate; parameters by index; blocks rendered into one long take.
class Player
{
public:
    // The engine is always created at 44100 Hz and only then moved to the phrase's rate and block
    // size; the lane path and plain lines are applied before that move.
    Player(const char* name, double rate, int32_t block, int32_t lanePath, bool plainLines) : block_(block)
    {
        engine_ = SynthEngine::create(44100.0);
        // A lanePath of 0 leaves the engine's own lane path in place.
        if (lanePath != 0)
            engine_->lanePath = lanePath;
        if (plainLines)
            SynthEngine::usePlainLines(engine_);
        SynthEngine::setSampleRate(engine_, rate, block);
        out_.name = name;
    }
    // Copying is deleted so that each engine_ has one owner and destroy runs exactly once.
    ~Player() { SynthEngine::destroy(engine_); }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void set(int32_t index, double value) { SynthEngine::setParameter(engine_, index, value); }
    // A slot addresses ep::noteA + slot and ep::velA + slot, so it must stay below ep::voiceCount;
    // the note is set before the velocity.
    void note(int32_t slot, double note, double velocity)
    {
        set(ep::noteA + slot, note);
        set(ep::velA + slot, velocity);
    }
    // A velocity of 0 is how a slot is released; its note value is left as it was.
    void release(int32_t slot) { set(ep::velA + slot, 0.0); }
    // Also updates block_, so later play calls split their frames by the new block size.
    void rate(double sampleRate, int32_t block)
    {
        SynthEngine::setSampleRate(engine_, sampleRate, block);
        block_ = block;
    }

    // frames in blocks of the current block size (the last one shorter).
    void play(int32_t frames)
    {
        // For example, with 1000 frames and a block of 512 this makes calls of 512 and 488 frames;
        // 0 frames makes no call, and block_ must be positive for the loop to end.
        for (int32_t done = 0; done < frames; done += block_)
            call(frames - done < block_ ? frames - done : block_);
    }

    // One perform call of exactly `frames` frames.
    void call(int32_t frames)
    {
        // New frames are filled with `unwritten` first, so any frame that perform leaves alone
        // shows up as 7.0 in the take and in its hash.
        const size_t at = out_.left.size();
        out_.left.resize(at + static_cast<size_t>(frames), unwritten);
        out_.right.resize(at + static_cast<size_t>(frames), unwritten);
        double input = 0.0;
        std::vector<double> in(static_cast<size_t>(frames) + 1, 0.0);
        // With 0 frames the input pointer goes to a local scalar instead of the vector's data, so
        // the engine always gets an input pointer that points at storage.
        double* inputs[] = { frames > 0 ? in.data() : &input };
        // The output pointers are taken only after both resizes, because a resize can move the
        // vectors' storage.
        double* outputs[] = { out_.left.data() + at, out_.right.data() + at };
        // Each call's return code is kept in order; hashCodes covers them separately from the
        // audio.
        out_.codes.push_back(SynthEngine::perform(engine_, inputs, outputs, frames));
    }

    // Moves the take out, so it is meant to be called once, after the score has finished.
    Rendered take() { return std::move(out_); }

private:
    SynthEngine* engine_ = nullptr;
    int32_t block_;
    Rendered out_;
};

// The host layout's default sound where it differs from the engine's own.
void defaultSound(Player& p)
{
    // Every phrase starts from this, so changing a value here changes every stored phrase.
    p.set(ep::midiBPM, 120);
    for (int32_t sustain : { ep::AAAmpSustain, ep::AAFilterSustain, ep::OscApitchSustain, ep::OscAvolSustain,
                             ep::OscBpitchSustain, ep::OscBvolSustain, ep::OscCpitchSustain, ep::OscCvolSustain })
        p.set(sustain, 0.5);
}

// Three oscillators at different pitches, each detuned, through the ladder.
void threeOscillatorLadder(Player& p)
{
    defaultSound(p);
    p.set(ep::OscBvol, -6);
    p.set(ep::OscCvol, -6);
    p.set(ep::OscBpitch, 7);
    p.set(ep::OscCpitch, -12);
    p.set(ep::AADetune, 0.3);
    p.set(ep::DetuneB, 0.5);
    p.set(ep::DetuneC, 0.7);
    p.set(ep::AASlope, 24);
    p.set(ep::AACutoff, 2000);
    p.set(ep::AARes, 0.4);
}

// Fills every slot: slot s gets note lowest + spacing * s and velocity velocity + s % 5, so lowest
// 40, spacing 3 and velocity 60 give slot 0 note 40 at 60 and slot 6 note 58 at 61.
void chord(Player& p, int32_t lowest, int32_t spacing, double velocity)
{
    for (int32_t slot = 0; slot < ep::voiceCount; ++slot)
        p.note(slot, lowest + spacing * slot, velocity + (slot % 5));
}

void releaseAll(Player& p)
{
    for (int32_t slot = 0; slot < ep::voiceCount; ++slot)
        p.release(slot);
}

// The rate and block go to the Player's constructor; score then drives it with parameter changes
// and frame counts.
struct Phrase
{
    const char* name;
    double rate;
    int32_t block;
    std::function<void(Player&)> score;
};

// The order of this table is the order of renderAll's result and so of any stored file; adding,
// removing or reordering entries changes what every stored entry is compared against.
const Phrase phrases[] = {
    { "single note, release, silence, second note", 44100, 512,
      [](Player& p) {
          defaultSound(p);
          p.note(0, 60, 100);
          p.play(8000);
          p.release(0);
          p.play(14000);
          p.note(0, 67, 80);
          p.play(4000);
      } },
    { "chord of 16, default sound", 48000, 512,
      [](Player& p) {
          defaultSound(p);
          chord(p, 40, 3, 60);
          p.play(6000);
          releaseAll(p);
          p.play(4000);
      } },
    { "chord of 16, three oscillators, detune, ladder", 48000, 256,
      [](Player& p) {
          threeOscillatorLadder(p);
          chord(p, 36, 3, 90);
          p.play(5000);
          releaseAll(p);
          p.play(3000);
      } },
    { "glide, legato and the pitch wheel", 44100, 128,
      [](Player& p) {
          defaultSound(p);
          p.set(ep::AAGlide, 80);
          p.set(ep::OscBvol, -6);
          p.set(ep::OscBpitch, 12);
          p.set(ep::GlideB, 30);
          p.set(ep::LegatoB, 1);
          p.set(ep::AADetune, 0.2);
          p.note(0, 60, 100);
          p.play(3000);
          p.set(ep::noteA, 72); // gate held: both glide
          p.play(3000);
          p.set(ep::pitchWheel, -0.7);
          p.set(ep::noteA, 55);
          p.play(3000);
          p.release(0);
          p.play(1500);
          p.note(0, 64, 90); // gate flag 0 again: the legato oscillator jumps
          p.set(ep::pitchWheel, 0.4);
          p.play(4000);
      } },
    { "oscillator sync and the LFO modes", 48000, 512,
      [](Player& p) {
          defaultSound(p);
          p.set(ep::AAOscApulse, 40);
          p.set(ep::AAOscAwidth, 0.3);
          p.set(ep::AAOscAamount, 60);
          p.set(ep::AAOscAspeed, 5);
          p.set(ep::AAOscAlfoShape, 0.2);
          p.set(ep::OscBvol, -3);
          p.set(ep::OscBamount, 80);
          p.set(ep::OscBspeedSync, 1);
          p.set(ep::OscBwidth, 0.7);
          p.set(ep::OscCvol, -9);
          p.set(ep::OscCamount, 100);
          p.set(ep::OscCspeed, 12);
          p.set(ep::OscClfoShape, 1);
          p.set(ep::OscCpulse, 100);
          p.note(0, 57, 110);
          p.note(9, 69, 70);
          p.set(ep::oscSync, 1);
          p.set(ep::oscBSync, 1);
          p.set(ep::oscCSync, 1);
          p.play(512);
          p.set(ep::oscSync, 0);
          p.set(ep::oscBSync, 0);
          p.set(ep::oscCSync, 0);
          p.play(6000);
          p.set(ep::oscCSync, 1);
          p.play(512);
          p.set(ep::oscCSync, 0);
          p.play(3000);
      } },
    { "envelope loops", 48000, 512,
      [](Player& p) {
          defaultSound(p);
          p.set(ep::midiBPM, 140);
          p.set(ep::OscApitchAmount, 5);
          p.set(ep::OscApitchLoop, 1);
          p.set(ep::oscApitchBPM, 0.25);
          p.set(ep::oscApitchGate, 0.5);
          p.set(ep::OscAvolAmount, -60);
          p.set(ep::OscAvolLoop, 1);
          p.set(ep::oscAvolBPM, 0.125);
          p.set(ep::AAFilterAmount, 70);
          p.set(ep::AAFilterLoop, 1);
          p.set(ep::filterBPM, 0.25);
          p.set(ep::AACutoff, 800);
          p.set(ep::AASlope, 18);
          p.set(ep::AAAmpLoop, 1);
          p.set(ep::ampBPM, 0.5);
          p.set(ep::ampGate, 0.6);
          p.note(3, 62, 100);
          p.note(4, 50, 64);
          p.play(20000);
          p.release(3);
          p.play(4000);
      } },
    { "drive", 44100, 512,
      [](Player& p) {
          defaultSound(p);
          p.set(ep::Drive, 1);
          p.set(ep::AAGain, 12);
          p.set(ep::AACutoff, 5000);
          p.set(ep::AARes, 0.7);
          p.set(ep::OscBvol, 0);
          p.set(ep::OscBpitch, -5);
          p.set(ep::AAAmpAttack, 40);
          p.note(1, 48, 127);
          p.note(2, 55, 100);
          p.note(12, 60, 30);
          p.play(6000);
          p.set(ep::AAGain, 4);
          p.play(3000);
          releaseAll(p);
          p.play(4000);
      } },
    { "filter slopes, key tracking, filter envelope", 44100, 300,
      [](Player& p) {
          defaultSound(p);
          p.set(ep::OscApan, -0.5);
          p.set(ep::OscBvol, -4);
          p.set(ep::OscBpan, 0.7);
          p.set(ep::OscBpitch, 3);
          p.set(ep::AARes, 0.9);
          p.set(ep::AAKey, 50);
          p.set(ep::AACutoff, 1200);
          p.set(ep::AAFilterAmount, -50);
          p.note(5, 45, 100);
          p.note(6, 64, 100);
          for (double slope : { 12.0, 15.0, 18.0, 24.0, 21.5 })
          {
              p.set(ep::AASlope, slope);
              p.play(3000);
          }
          releaseAll(p);
          p.play(3000);
      } },
    { "high-pass and combo", 48000, 512,
      [](Player& p) {
          defaultSound(p);
          p.set(ep::AAOscApulse, 70);
          p.set(ep::AAHighpass, 800);
          p.note(7, 40, 100);
          p.play(4000);
          p.set(ep::AACombo, 1);
          p.set(ep::AAHighpass, 5000);
          p.set(ep::AAKey, 100);
          p.set(ep::AARes, 0.5);
          p.set(ep::AACutoff, 3000);
          p.play(4000);
          p.set(ep::AAHighpass, 22000);
          p.set(ep::AASlope, 20);
          p.play(4000);
      } },
    { "sample-rate changes with notes held", 44100, 512,
      [](Player& p) {
          defaultSound(p);
          p.set(ep::AADetune, 0.5);
          p.set(ep::AASlope, 24);
          p.set(ep::AACutoff, 4000);
          p.set(ep::OscCvol, -10);
          p.set(ep::OscCpitch, 12);
          for (int32_t slot = 0; slot < 4; ++slot)
              p.note(slot, 50 + 4 * slot, 100);
          p.play(6000);
          p.rate(96000, 256);
          p.play(8000);
          p.rate(192000, 1024);
          p.play(6000);
          p.rate(32000, 1000);
          p.play(4000);
      } },
    { "calls longer than one budget", 44100, 30000,
      [](Player& p) {
          defaultSound(p);
          p.set(ep::AADetune, 0.6);
          p.note(0, 52, 100);
          p.note(15, 59, 100);
          // call bypasses play's splitting, so each of these is a single perform call far longer
          // than the phrase's block.
          p.call(30000);
          p.release(0);
          p.call(21475);
          p.call(21474);
      } },
    { "notes after silences", 48000, 512,
      [](Player& p) {
          defaultSound(p);
          p.set(ep::AADetune, 0.8);
          p.set(ep::AAAmpRelease, 40);
          p.note(0, 60, 100);
          p.play(5000);
          p.release(0);
          p.play(3000 + 2000); // silent from about frame 7000
          p.note(0, 60, 100);  // the taps still reach back into the first note
          p.play(6000);
          p.release(0);
          p.play(140000); // longer than a ring's length
          p.note(0, 63, 100);
          p.play(6000);
          p.note(1, 70, 100); // a voice that has never sounded
          p.play(6000);
      } },
    // A note after a pause hears nothing of the note before it.
    { "a detuned note longer than a ring, a pause, the note again", 48000, 512,
      [](Player& p) {
          defaultSound(p);
          p.set(ep::AADetune, 0.6);
          p.set(ep::AAAmpRelease, 40);
          p.note(0, 57, 100);
          p.play(140000);
          p.release(0);
          p.play(24000);
          p.note(0, 57, 100);
          p.play(12000);
      } },
    { "a detuned oscillator muted while its voice plays on", 48000, 512,
      [](Player& p) {
          defaultSound(p);
          p.set(ep::OscBvol, -3);
          p.set(ep::OscBpitch, 7);
          p.set(ep::DetuneB, 0.9);
          p.note(4, 50, 100);
          p.play(24000);
          p.set(ep::OscBvol, -70); // its level fades to exactly 0 in about 0.7 s
          p.play(124000);
          p.set(ep::OscBvol, -3);
          p.play(12000);
      } },
    // The first note dies away after its decay (sustain 0), while its
    // oscillators and shifters run on for longer than a ring. The taps of
    // the idle voice keep their 48 kHz windows until they latch again at
    // 96 kHz.
    { "a pause across a change of rate", 48000, 512,
      [](Player& p) {
          defaultSound(p);
          p.set(ep::AADetune, 0.5);
          p.set(ep::AAAmpRelease, 40);
          p.set(ep::AAAmpSustain, 0);
          p.note(2, 62, 100);
          p.play(140000);
          p.release(2);
          p.play(6000);
          p.rate(96000, 512);
          p.play(2048);
          p.set(ep::AAAmpSustain, 0.5);
          p.note(2, 62, 100);
          p.play(24000);
      } },
    { "mono voice, full detune, pitch envelope", 48000, 64,
      [](Player& p) {
          defaultSound(p);
          p.set(ep::AADetune, 1);
          p.set(ep::AAOscAwidth, 1);
          p.set(ep::AAOscApulse, 100);
          p.set(ep::OscApitchAmount, -7);
          p.set(ep::OscApitchDecay, 400);
          p.note(0, 72, 127);
          p.play(12000);
      } },
    { "a spent loop budget", 20, 64,
      [](Player& p) {
          // A 20 Hz rate with blocks of 64, so 256 frames are four calls.
          threeOscillatorLadder(p);
          chord(p, 50, 2, 100);
          p.play(256);
      } },
};
} // namespace

// Each phrase gets a new Player, so no engine state carries from one phrase into the next.
std::vector<Rendered> renderAll(int32_t lanePath, bool plainLines)
{
    std::vector<Rendered> all;
    for (const Phrase& phrase : phrases)
    {
        Player player(phrase.name, phrase.rate, phrase.block, lanePath, plainLines);
        phrase.score(player);
        all.push_back(player.take());
    }
    return all;
}

namespace
{
// The FNV-1a byte hash, fed in pieces through add; h carries over between calls, so the order of
// adds matters.
struct Fnv
{
    uint64_t h = 14695981039346656037ull;
    void add(const void* data, size_t bytes)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < bytes; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    }
};
} // namespace

// Hashes the raw bytes of all left samples, then all right ones, so any bit difference counts,
// including -0.0 against 0.0; the frame count is stored beside it rather than hashed.
uint64_t hashOutput(const Rendered& r)
{
    Fnv fnv;
    fnv.add(r.left.data(), r.left.size() * sizeof(double));
    fnv.add(r.right.data(), r.right.size() * sizeof(double));
    return fnv.h;
}

uint64_t hashCodes(const Rendered& r)
{
    Fnv fnv;
    fnv.add(r.codes.data(), r.codes.size() * sizeof(int32_t));
    return fnv.h;
}

// Keeps frames 0, stride, 2 * stride and so on; with a stride of 100 and 250 frames that is frames
// 0, 100 and 200.
Stored summarise(const Rendered& r)
{
    Stored s;
    s.name = r.name;
    s.frames = r.left.size();
    s.outputHash = hashOutput(r);
    s.codesHash = hashCodes(r);
    for (size_t f = 0; f < r.left.size(); f += stride)
    {
        s.left.push_back(r.left[f]);
        s.right.push_back(r.right[f]);
    }
    return s;
}

// The file, little-endian: "QLBREF01", the phrase count, then per phrase its
// name (length and bytes), frame count, both hashes and its stored samples
// (left, then right), in which each run of exact zeros is kept as a count:
// pairs of (zeros, literals) counts, each followed by its literal values.
namespace
{
constexpr char magic[8] = { 'Q', 'L', 'B', 'R', 'E', 'F', '0', '1' };

// ok stays false after the first short write, and later writes are then skipped.
struct Writer
{
    std::FILE* f;
    bool ok = true;
    void bytes(const void* p, size_t n) { ok = ok && std::fwrite(p, 1, n, f) == n; }
    void u64(uint64_t v) { bytes(&v, sizeof v); }

    // Writes the sample count, then (zeros, literals) pairs each followed by its literals: 0, 0,
    // 1.5, 2.5, 0 becomes count 5, then (2, 2) with 1.5 and 2.5, then (1, 0). Each pair covers at
    // least one sample, so the loop always advances.
    void samples(const std::vector<double>& v)
    {
        u64(v.size());
        size_t i = 0;
        while (i < v.size())
        {
            size_t zeros = 0;
            while (i + zeros < v.size() && isPositiveZero(v[i + zeros]))
                ++zeros;
            size_t literals = 0;
            while (i + zeros + literals < v.size() && !isPositiveZero(v[i + zeros + literals]))
                ++literals;
            u64(zeros);
            u64(literals);
            bytes(v.data() + i + zeros, literals * sizeof(double));
            i += zeros + literals;
        }
    }

    // Compares the bits, so only +0.0 is run-length coded; -0.0 is kept as a literal and reads
    // back unchanged.
    static bool isPositiveZero(double x)
    {
        uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return bits == 0;
    }
};

// Like Writer, ok is sticky: once a read comes up short or a check fails, every later read is
// skipped and u64 returns 0.
struct Reader
{
    std::FILE* f;
    bool ok = true;
    void bytes(void* p, size_t n) { ok = ok && std::fread(p, 1, n, f) == n; }
    uint64_t u64()
    {
        uint64_t v = 0;
        bytes(&v, sizeof v);
        return v;
    }

    std::vector<double> samples()
    {
        const uint64_t count = u64();
        std::vector<double> v;
        // Counts above 2^28 are refused before reserving, so a damaged count cannot ask for a huge
        // allocation.
        if (!ok || count > (1u << 28))
        {
            ok = false;
            return v;
        }
        v.reserve(count);
        while (ok && v.size() < count)
        {
            const uint64_t zeros = u64();
            const uint64_t literals = u64();
            // A pair covering no samples, which Writer never writes, or running past the declared
            // count marks the file bad.
            if (!ok || zeros + literals == 0 || zeros + literals > count - v.size())
            {
                ok = false;
                break;
            }
            // Zero runs come back as +0.0, matching what Writer counted as zero.
            v.insert(v.end(), zeros, 0.0);
            const size_t at = v.size();
            v.resize(at + literals);
            bytes(v.data() + at, literals * sizeof(double));
        }
        return v;
    }
};
} // namespace

// Overwrites any existing file at path; the result is false if opening, any write or closing
// fails.
bool write(const std::string& path, const std::vector<Stored>& phrases)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    Writer w { f };
    w.bytes(magic, sizeof magic);
    w.u64(phrases.size());
    for (const Stored& s : phrases)
    {
        w.u64(s.name.size());
        w.bytes(s.name.data(), s.name.size());
        w.u64(s.frames);
        w.u64(s.outputHash);
        w.u64(s.codesHash);
        w.samples(s.left);
        w.samples(s.right);
    }
    // The close is checked too, since buffered bytes are only written out then.
    return std::fclose(f) == 0 && w.ok;
}

// Appends to phrases without clearing it; entries read before a failure stay appended even though
// the result is false.
bool read(const std::string& path, std::vector<Stored>& phrases)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    Reader r { f };
    char head[sizeof magic];
    r.bytes(head, sizeof head);
    // A wrong magic makes ok false, so nothing after it is read.
    r.ok = r.ok && std::memcmp(head, magic, sizeof magic) == 0;
    const uint64_t count = r.u64();
    // The phrase count and each name length are bounded here; frames is not checked against the
    // number of stored samples.
    r.ok = r.ok && count < 1000;
    for (uint64_t i = 0; r.ok && i < count; ++i)
    {
        Stored s;
        const uint64_t nameLength = r.u64();
        if (!r.ok || nameLength > 1000)
        {
            r.ok = false;
            break;
        }
        s.name.resize(nameLength);
        r.bytes(s.name.data(), nameLength);
        s.frames = r.u64();
        s.outputHash = r.u64();
        s.codesHash = r.u64();
        s.left = r.samples();
        s.right = r.samples();
        phrases.push_back(std::move(s));
    }
    std::fclose(f);
    return r.ok;
}
} // namespace reference
