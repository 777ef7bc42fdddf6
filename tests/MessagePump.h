// Runs the messages that JUCE has posted to this (the message) thread, as a
// host's message loop would: asynchronous combo-box changes, button clicks,
// asynchronous parameter updates. Returns once none is left.
#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own dispatch step of its message loop (Linux and Windows).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

inline void dispatchPendingMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

// Runs the message loop for a while, as a host's loop runs while a window
// shows (window-system events arrive through it too).
inline void dispatchMessagesFor(int milliseconds)
{
    const juce::uint32 end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(5);
}
