// The engine's 156 parameters: name, minimum, maximum and default, in index
// order. This list is the only place where they are written down; the enum,
// the table built by SynthEngine::create and reset's defaults all come from it.
//
// The order is the byte order of the names (upper case before lower case),
// which the processor relies on: 0..101 are the host-fed names ending with
// "OscCwidth", the voice notes are 107..122 and the velocities 139..154.
#pragma once

#include <cstdint>

// X(identifier/name, minimum, maximum, default)
#define QUELBAR_ENGINE_PARAMETERS(X)          \
    X(AAAmpAttack, 5, 79336, 5)               \
    X(AAAmpDecay, 5, 79336, 250)              \
    X(AAAmpLoop, 0, 1, 0)                     \
    X(AAAmpRelease, 5, 79336, 250)            \
    X(AAAmpSustain, 0, 1, 0.7)                \
    X(AACombo, 0, 1, 0)                       \
    X(AACutoff, 30, 22000, 22000)             \
    X(AADetune, 0, 1, 0)                      \
    X(AAFilterAmount, -99, 99, 0)             \
    X(AAFilterAttack, 5, 79336, 5)            \
    X(AAFilterDecay, 5, 79336, 250)           \
    X(AAFilterLoop, 0, 1, 0)                  \
    X(AAFilterRelease, 5, 79336, 250)         \
    X(AAFilterSustain, 0, 1, 0.7)             \
    X(AAGain, -70, 12, 0)                     \
    X(AAGlide, 0, 480000, 0)                  \
    X(AAGlideSync, 0, 1000, 0)                \
    X(AAHighpass, 30, 22000, 30)              \
    X(AAKey, 0, 100, 0)                       \
    X(AALegato, 0, 1, 0)                      \
    X(AAOscASync, 0, 1, 0)                    \
    X(AAOscAamount, 0, 100, 0)                \
    X(AAOscAfine, -1, 1, 0)                   \
    X(AAOscAlfoShape, 0, 1, 0)                \
    X(AAOscApitch, -24, 24, 0)                \
    X(AAOscApulse, 0, 100, 0)                 \
    X(AAOscAspeed, 0.002, 1000, 1)            \
    X(AAOscAspeedSync, 0, 1, 0)               \
    X(AAOscAvol, -70, 0, 0)                   \
    X(AAOscAwidth, 0, 1, 0)                   \
    X(AAPolo, 0, 1, 0)                        \
    X(AARes, 0, 1, 0)                         \
    X(AASlope, 12, 24, 12)                    \
    X(AAThemes, 0, 1000, 0)                   \
    X(DetuneB, 0, 1, 0)                       \
    X(DetuneC, 0, 1, 0)                       \
    X(Drive, 0, 1, 0)                         \
    X(GlideB, 0, 480000, 0)                   \
    X(GlideC, 0, 480000, 0)                   \
    X(GlideSyncB, 0, 1000, 0)                 \
    X(GlideSyncC, 0, 1000, 0)                 \
    X(LegatoB, 0, 1, 0)                       \
    X(LegatoC, 0, 1, 0)                       \
    X(OscApan, -1, 1, 0)                      \
    X(OscApitchAmount, -24, 24, 0)            \
    X(OscApitchAttack, 5, 79336, 5)           \
    X(OscApitchDecay, 5, 79336, 250)          \
    X(OscApitchLoop, 0, 1, 0)                 \
    X(OscApitchRelease, 5, 79336, 250)        \
    X(OscApitchSustain, 0, 1, 0.7)            \
    X(OscAvolAmount, -100, 100, 0)            \
    X(OscAvolAttack, 5, 79336, 5)             \
    X(OscAvolDecay, 5, 79336, 250)            \
    X(OscAvolLoop, 0, 1, 0)                   \
    X(OscAvolRelease, 5, 79336, 250)          \
    X(OscAvolSustain, 0, 1, 0.7)              \
    X(OscBSync, 0, 1, 0)                      \
    X(OscBamount, 0, 100, 0)                  \
    X(OscBfine, -1, 1, 0)                     \
    X(OscBlfoShape, 0, 1, 0)                  \
    X(OscBpan, -1, 1, 0)                      \
    X(OscBpitch, -24, 24, 0)                  \
    X(OscBpitchAmount, -24, 24, 0)            \
    X(OscBpitchAttack, 5, 79336, 5)           \
    X(OscBpitchDecay, 5, 79336, 250)          \
    X(OscBpitchLoop, 0, 1, 0)                 \
    X(OscBpitchRelease, 5, 79336, 250)        \
    X(OscBpitchSustain, 0, 1, 0.7)            \
    X(OscBpulse, 0, 100, 0)                   \
    X(OscBspeed, 0.002, 1000, 1)              \
    X(OscBspeedSync, 0, 1, 0)                 \
    X(OscBvol, -70, 0, -70)                   \
    X(OscBvolAmount, -100, 100, 0)            \
    X(OscBvolAttack, 5, 79336, 5)             \
    X(OscBvolDecay, 5, 79336, 250)            \
    X(OscBvolLoop, 0, 1, 0)                   \
    X(OscBvolRelease, 5, 79336, 250)          \
    X(OscBvolSustain, 0, 1, 0.7)              \
    X(OscBwidth, 0, 1, 0)                     \
    X(OscCSync, 0, 1, 0)                      \
    X(OscCamount, 0, 100, 0)                  \
    X(OscCfine, -1, 1, 0)                     \
    X(OscClfoShape, 0, 1, 0)                  \
    X(OscCpan, -1, 1, 0)                      \
    X(OscCpitch, -24, 24, 0)                  \
    X(OscCpitchAmount, -24, 24, 0)            \
    X(OscCpitchAttack, 5, 79336, 5)           \
    X(OscCpitchDecay, 5, 79336, 250)          \
    X(OscCpitchLoop, 0, 1, 0)                 \
    X(OscCpitchRelease, 5, 79336, 250)        \
    X(OscCpitchSustain, 0, 1, 0.7)            \
    X(OscCpulse, 0, 100, 0)                   \
    X(OscCspeed, 0.002, 1000, 1)              \
    X(OscCspeedSync, 0, 1, 0)                 \
    X(OscCvol, -70, 0, -70)                   \
    X(OscCvolAmount, -100, 100, 0)            \
    X(OscCvolAttack, 5, 79336, 5)             \
    X(OscCvolDecay, 5, 79336, 250)            \
    X(OscCvolLoop, 0, 1, 0)                   \
    X(OscCvolRelease, 5, 79336, 250)          \
    X(OscCvolSustain, 0, 1, 0.7)              \
    X(OscCwidth, 0, 1, 0)                     \
    X(ampBPM, 0, 1, 1)                        \
    X(ampGate, 0, 1, 0.666667)                \
    X(filterBPM, 0, 1, 1)                     \
    X(filterGate, 0, 1, 0.666667)             \
    X(midiBPM, 1, 999, 0)                     \
    X(noteA, 0, 127, 0)                       \
    X(noteB, 0, 127, 0)                       \
    X(noteC, 0, 127, 0)                       \
    X(noteD, 0, 127, 0)                       \
    X(noteE, 0, 127, 0)                       \
    X(noteF, 0, 127, 0)                       \
    X(noteG, 0, 127, 0)                       \
    X(noteH, 0, 127, 0)                       \
    X(noteI, 0, 127, 0)                       \
    X(noteJ, 0, 127, 0)                       \
    X(noteK, 0, 127, 0)                       \
    X(noteL, 0, 127, 0)                       \
    X(noteM, 0, 127, 0)                       \
    X(noteN, 0, 127, 0)                       \
    X(noteO, 0, 127, 0)                       \
    X(noteZZZ, 0, 127, 0)                     \
    X(oscApitchBPM, 0, 1, 1)                  \
    X(oscApitchGate, 0, 1, 0.666667)          \
    X(oscAvolBPM, 0, 1, 1)                    \
    X(oscAvolGate, 0, 1, 0.666667)            \
    X(oscBSync, 0, 1, 0)                      \
    X(oscBpitchBPM, 0, 1, 1)                  \
    X(oscBpitchGate, 0, 1, 0.666667)          \
    X(oscBvolBPM, 0, 1, 1)                    \
    X(oscBvolGate, 0, 1, 0.666667)            \
    X(oscCSync, 0, 1, 0)                      \
    X(oscCpitchBPM, 0, 1, 1)                  \
    X(oscCpitchGate, 0, 1, 0.666667)          \
    X(oscCvolBPM, 0, 1, 1)                    \
    X(oscCvolGate, 0, 1, 0.666667)            \
    X(oscSync, 0, 1, 0)                       \
    X(pitchWheel, -1, 1, 0)                   \
    X(velA, 0, 127, 0)                        \
    X(velB, 0, 127, 0)                        \
    X(velC, 0, 127, 0)                        \
    X(velD, 0, 127, 0)                        \
    X(velE, 0, 127, 0)                        \
    X(velF, 0, 127, 0)                        \
    X(velG, 0, 127, 0)                        \
    X(velH, 0, 127, 0)                        \
    X(velI, 0, 127, 0)                        \
    X(velJ, 0, 127, 0)                        \
    X(velK, 0, 127, 0)                        \
    X(velL, 0, 127, 0)                        \
    X(velM, 0, 127, 0)                        \
    X(velN, 0, 127, 0)                        \
    X(velO, 0, 127, 0)                        \
    X(velZZZ, 0, 127, 0)                      \
    X(ymidiB, 0, 127, 0)

// Engine parameter indices: ep::AACutoff is the index of "AACutoff".
namespace ep
{
// Unscoped enum with an int32_t base, so ep::AACutoff converts to an int index without a cast.
// Each enumerator takes the next value from 0 in list order, so count, written after the last
// entry, equals the number of entries.
enum : int32_t
{
// Each X entry becomes just "name," and its minimum, maximum and default are dropped, so an
// entry's place in the list alone decides its index.
#define QUELBAR_PARAM_ENUM(name, lo, hi, def) name,
    QUELBAR_ENGINE_PARAMETERS(QUELBAR_PARAM_ENUM)
#undef QUELBAR_PARAM_ENUM
    count
};

// Matches the sixteen note entries noteA to noteZZZ and the sixteen velocity entries velA to
// velZZZ, whose runs the asserts below pin to sixteen consecutive indices.
constexpr int32_t voiceCount = 16;

// Adding, removing or moving any entry shifts every later index, so these asserts stop the build
// until the fixed positions they check are updated on purpose.
static_assert(count == 156, "the engine has 156 parameters");
// OscCwidth is the 102nd entry, so its index is 101. ampBPM comes next because lower-case 'a' (97)
// sorts after upper-case 'O' (79).
static_assert(OscCwidth == 101 && ampBPM == 102, "host-fed names end at 101");
// After OscCwidth come ampBPM, ampGate, filterBPM, filterGate and midiBPM at 102 to 106, so noteA
// lands on 107. noteZZZ sorts after noteO since 'Z' (90) is above 'O' (79), which closes the run
// at 122.
static_assert(noteA == 107 && noteZZZ == noteA + 15, "voice notes are consecutive");
// The fifteen entries oscApitchBPM to oscSync take 123 to 137 and pitchWheel takes 138, which puts
// velA at 139 and velZZZ at 154.
static_assert(velA == 139 && velZZZ == velA + 15, "voice velocities are consecutive");
// The lower-case 'y' in ymidiB sorts after every other first byte in the list, so any new entry
// that is meant to sort last must come before or after it by byte order.
static_assert(ymidiB == 155, "ymidiB is last");
} // namespace ep

namespace engine_detail
{
// The names are made by turning each identifier into a string, so parameterNames[ep::AACutoff] is
// "AACutoff" and the names cannot drift from the enum. The array is constexpr so that the
// compile-time order check below can read it.
constexpr const char* const parameterNames[ep::count] = {
#define QUELBAR_PARAM_NAME(name, lo, hi, def) #name,
    QUELBAR_ENGINE_PARAMETERS(QUELBAR_PARAM_NAME)
#undef QUELBAR_PARAM_NAME
};

// Gives a strcmp-style result that can be used in constant expressions, which std::strcmp cannot.
// The result is negative when a sorts first, zero when the strings are equal and positive
// otherwise.
constexpr int compareBytes(const char* a, const char* b)
{
    // Stops at the end of a or at the first byte that differs. If b ends first, its 0 differs from
    // a's nonzero byte, so the loop never reads past either terminator.
    while (*a != 0 && *a == *b)
    {
        // Both pointers advance together, so they always look at the same position in each name.
        ++a;
        ++b;
    }
    // Bytes are compared as unsigned char, so a byte of 0x80 or above sorts after ASCII. For
    // "OscBSync" against "OscBamount" the loop stops at position 4 and returns 83 - 97 = -14, so
    // OscBSync sorts first. A name that is a prefix of the other returns 0 minus a positive byte
    // and so sorts first.
    return static_cast<int>(static_cast<unsigned char>(*a)) - static_cast<int>(static_cast<unsigned char>(*b));
}

// Strictly ascending order also rules out duplicate names, since two equal neighbours compare to 0
// and fail the check.
constexpr bool namesStrictlyAscending()
{
    // Checking only neighbouring pairs is enough, because byte order is transitive, so 155
    // comparisons cover all 156 names.
    for (int i = 1; i < ep::count; ++i)
        if (compareBytes(parameterNames[i - 1], parameterNames[i]) >= 0)
            return false;
    // Reached only when every neighbouring pair is in strict order.
    return true;
}

// Runs at compile time. Appending a name such as "Zoom" after ymidiB would stop the build, because
// 'Z' (90) sorts before 'y' (121).
static_assert(namesStrictlyAscending(), "parameter indices follow the byte order of the names");
} // namespace engine_detail
