// MIDI notes to the engine's 16 voices. A note-on waits in a slot of its own
// until the next block makes it a voice; slots below the voice count drive
// engine voices, higher ones hold notes waiting for a voice (no stealing).
// A slot is free while its velocity is 0, so note number 0 never sounds.
//
// How the voices are given out. A note-on takes the lowest free slot: below
// the voice count it sounds from the next block start on, above it waits. A
// voice freed by a note-off goes to the waiting note in the lowest slot. When
// the voice count changes, every voice that is then free, the new ones
// included, goes at once to the notes that have waited longest, in the order
// their note-ons arrived; notes left above a lower count fall silent and wait.
// A note moves to another slot by swapping places with what that slot held,
// so a note that has not yet started never lands on one that has a voice or
// waits for one: it starts in the slot the other note left.
//
// Every event acts at a block start. A note that the engine has rendered in
// any block ends at the block start of its key-up, wherever it is then: in
// a voice, or waiting above a voice count that "Mono/Poly" lowered. A note
// whose key goes up before the engine has ever rendered it still sounds for
// one block when a block start gives it a voice: a note released in the
// block of its note-on sounds through the next block, and a note never heard
// that a block start gives a voice (a voice that rested, one that
// "Mono/Poly" adds, or a voice for a note just arrived) sounds through that
// block even when its key goes up in it. It is released at the next block
// start; its voice then rests for a block, so that the next note on it
// starts with its attack. A note whose key goes up while it waits for a
// voice is dropped, unless it was never heard and a voice is resting: then
// it tries once more at the next block start, when that voice is free
// again. A waiting note that takes a voice freed by another key's note-off
// within a block, and whose own key goes up in that same block, ends there
// unheard, as it would had its key gone up first: a chord released at once
// ends at once, without a blip of the note that waited behind it.
#include "processor/TovkAudioProcessor.h"

#include <algorithm>

void TovkAudioProcessor::handleMidi(const juce::MidiBuffer& midiMessages)
{
    const InternalParameterUpdate update(*this);

    releaseShortNotes();
    if (notesPending)
        activatePendingNotes();
    markNotesGivenAVoice();

    // Every event acts at the block start, whatever its channel.
    for (const juce::MidiMessageMetadata event : midiMessages)
    {
        if (event.numBytes < 3)
            continue;
        const int status = event.data[0] & 0xf0;
        const int first = event.data[1];
        const int second = event.data[2];

        if (status == 0xe0)
            writeEngine(pitchWheelIndex, static_cast<float>(-1.0 + 2.0 * (second * 128 + first) / 16383.0));
        else if (status == 0x90 && second != 0)
            noteOn(first, second);
        else if (status == 0x80 || status == 0x90)
            noteOff(first);
    }

    for (int i = 0; i < voiceCount; ++i)
    {
        if (voiceNotes[i] != 0.0f)
            writeEngine(noteParamIndex + i, voiceNotes[i]);
        writeEngine(velocityParamIndex + i, voiceVelocities[i]);
    }
    for (int i = 0; i < voiceCount; ++i)
        if (voiceVelocities[i] != 0.0f)
            noteHeard[i] = true; // the engine renders it in this block
}

// After the block start has handed out the voices: the notes that hold a
// voice and that the engine has never rendered, whose release a key-up in
// this block puts off to the next block start. Marked anew at every block
// start; a note that a note-off hands a voice within the block is not.
void TovkAudioProcessor::markNotesGivenAVoice()
{
    for (int i = 0; i < noteSlots; ++i)
        startedThisBlock[i] = i < voiceCount && voiceVelocities[i] != 0.0f && !noteHeard[i];
}

// The short notes that sounded through the last block end here; the voices
// that rested through it are free again.
void TovkAudioProcessor::releaseShortNotes()
{
    bool changed = anyVoiceResting();
    std::fill(std::begin(restingVoice), std::end(restingVoice), false);

    for (int slot = 0; slot < noteSlots; ++slot)
    {
        if (!releaseAtBlockStart[slot])
            continue;
        if (slot < voiceCount)
        {
            restingVoice[slot] = true;
        }
        releaseSlot(slot);
        changed = true;
    }
    if (changed)
        compactVoices();
}

// The notes that arrived in the last block become voices (or wait for one).
void TovkAudioProcessor::activatePendingNotes()
{
    for (int i = 0; i < noteSlots; ++i)
    {
        if (pendingNotes[i] == 0.0f)
            continue;

        // Notes move with everything their slot holds (swapSlots), so a
        // note to start never shares its slot with one that has a voice.
        jassert(voiceVelocities[i] == 0.0f);
        activateSlot(i);
    }

    notesPending = false;
    compactVoices();

    // A note already released that found no voice: it waits once for a
    // resting voice, or it is dropped.
    for (int slot = voiceCount; slot < noteSlots; ++slot)
    {
        if (!releaseAtBlockStart[slot])
            continue;
        if (anyVoiceResting() && pendingRelease[slot] == keyReleased)
            waitOnceMore(slot);
        else
            releaseSlot(slot);
    }
}

// A note that arrived in the last block starts in its slot: it sounds when
// the slot is below the voice count, else it waits.
void TovkAudioProcessor::activateSlot(int slot)
{
    if (slot == 0)
    {
        // OSC 1's LFO keeps running through a new note when it follows the key.
        if (currentValue(oscillatorIndex[0][engine_names::lfoSpeedSync]) != 0.0f)
            oscSyncTrigger[0] = true;
        oscSyncTrigger[1] = true;
        oscSyncTrigger[2] = true;
    }

    voiceNotes[slot] = pendingNotes[slot];
    voiceVelocities[slot] = pendingVelocities[slot];
    releaseAtBlockStart[slot] = pendingRelease[slot] != keyHeld;
    noteHeard[slot] = false;
    pendingNotes[slot] = 0.0f;
    pendingVelocities[slot] = 0.0f;
    // pendingRelease stays: activatePendingNotes reads it for the notes left
    // waiting, which keep their slots; a note-on into the slot sets it anew.

    if (slot < voiceCount)
    {
        writeEngine(noteParamIndex + slot, voiceNotes[slot]);
        writeEngine(velocityParamIndex + slot, voiceVelocities[slot]);
    }
}

// The lowest slot that holds no note and is no resting voice; -1 when every
// slot is taken.
int TovkAudioProcessor::freeSlot() const
{
    for (int slot = 0; slot < noteSlots; ++slot)
        if (voiceNotes[slot] == 0.0f && pendingNotes[slot] == 0.0f && !restingVoice[slot])
            return slot;
    return -1;
}

void TovkAudioProcessor::noteOn(int note, int velocity)
{
    notesPending = true;
    const int slot = freeSlot();
    if (slot >= 0)
    {
        pendingNotes[slot] = static_cast<float>(note);
        pendingVelocities[slot] = static_cast<float>(velocity);
        pendingRelease[slot] = keyHeld;
        noteArrival[slot] = ++noteOnsTaken;
    }
    compactVoices();
}

// Releases every slot of the note, but lets a note never heard sound for
// the block first when this block start gave it a voice, and try once more
// for a voice that rests when it waits.
void TovkAudioProcessor::noteOff(int note)
{
    const float released = static_cast<float>(note);
    for (int slot = 0; slot < noteSlots; ++slot)
    {
        if (voiceNotes[slot] == released)
        {
            if (startedThisBlock[slot] && slot < voiceCount)
                releaseAtBlockStart[slot] = true;
            else if (slot >= voiceCount && voiceVelocities[slot] != 0.0f && !noteHeard[slot] && anyVoiceResting())
                waitOnceMore(slot);
            else
                releaseSlot(slot);
        }
        if (pendingNotes[slot] == released && note != 0 && pendingRelease[slot] == keyHeld)
            pendingRelease[slot] = keyReleased;
    }
    compactVoices();
}

// A waiting note never heard whose key went up while a voice rests (in this
// block, or before a block start left it waiting): it waits to start again
// in its slot, as a note released before it started, and takes the voice
// when that is free at the next block start, unless a note still held takes
// it first; it tries no more after that.
void TovkAudioProcessor::waitOnceMore(int slot)
{
    pendingNotes[slot] = voiceNotes[slot];
    pendingVelocities[slot] = voiceVelocities[slot];
    pendingRelease[slot] = keyReleasedAndWaited;
    notesPending = true;
    releaseSlot(slot);
}

bool TovkAudioProcessor::anyVoiceResting() const
{
    return std::any_of(std::begin(restingVoice), std::end(restingVoice), [](bool resting) { return resting; });
}

// Frees a slot; its engine note stays, so the release sounds at its pitch.
void TovkAudioProcessor::releaseSlot(int slot)
{
    if (slot < voiceSlotCount)
        writeEngine(velocityParamIndex + slot, 0.0f);
    voiceNotes[slot] = 0.0f;
    voiceVelocities[slot] = 0.0f;
    startedThisBlock[slot] = false;
    releaseAtBlockStart[slot] = false;
    noteHeard[slot] = false;
}

// Two slots trade everything they hold; a resting voice stays where it is.
void TovkAudioProcessor::swapSlots(int a, int b)
{
    std::swap(voiceNotes[a], voiceNotes[b]);
    std::swap(voiceVelocities[a], voiceVelocities[b]);
    std::swap(startedThisBlock[a], startedThisBlock[b]);
    std::swap(noteHeard[a], noteHeard[b]);
    std::swap(releaseAtBlockStart[a], releaseAtBlockStart[b]);
    std::swap(pendingNotes[a], pendingNotes[b]);
    std::swap(pendingVelocities[a], pendingVelocities[b]);
    std::swap(pendingRelease[a], pendingRelease[b]);
    std::swap(noteArrival[a], noteArrival[b]);
}

// Each free voice takes the waiting note in the lowest slot, so that either
// every voice is held (or resting) or no note waits. A note still to start
// in the free voice's slot goes to the slot the waiting note leaves.
void TovkAudioProcessor::compactVoices()
{
    for (int j = 0; j < voiceCount; ++j)
    {
        if (voiceVelocities[j] != 0.0f || restingVoice[j])
            continue;
        for (int k = voiceCount; k < noteSlots; ++k)
        {
            if (voiceVelocities[k] != 0.0f)
            {
                swapSlots(j, k);
                break;
            }
        }
    }
}

// Right after the voice count changed, at a block start: each voice that is
// free or new, in ascending order, takes the note that has waited longest
// among the notes without a sounding voice (a note still to start in its slot
// moves to the slot that note leaves). Notes above a lower count are among
// them; a voice that rested through the last block is free again. A note
// already released, which ends at this block start, takes no voice.
void TovkAudioProcessor::giveFreeVoicesToOldestNotes(int previousCount)
{
    const int firstWaiting = std::min(previousCount, voiceCount); // no note from here up sounds
    for (int j = 0; j < voiceCount; ++j)
    {
        if (j < firstWaiting && voiceVelocities[j] != 0.0f)
            continue;

        int oldest = -1;
        for (int k = std::max(j, firstWaiting); k < noteSlots; ++k)
            if (voiceVelocities[k] != 0.0f && !releaseAtBlockStart[k] && (oldest < 0 || noteArrival[k] < noteArrival[oldest]))
                oldest = k;
        if (oldest < 0)
            return; // no note waits any more
        if (oldest != j)
            swapSlots(j, oldest);
    }
}

// The whole voice picture after the voice count changed: the voices from the
// count up fall silent.
void TovkAudioProcessor::resendVoiceParameters()
{
    for (int i = 0; i < voiceCount; ++i)
    {
        writeEngine(noteParamIndex + i, voiceNotes[i]);
        writeEngine(velocityParamIndex + i, voiceVelocities[i]);
    }
    for (int i = voiceCount; i < voiceSlotCount; ++i)
        writeEngine(velocityParamIndex + i, 0.0f);
}
