// Values that the editor and the preset strip share with the host's threads.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <mutex>

// A text written on one thread and read on others. A reader gets its own
// copy; the lock is held only while the text's reference is copied or
// swapped. The audio thread never reads or writes one of these.
class SharedText
{
public:
    juce::String get() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return text;
    }

    void set(const juce::String& newText)
    {
        juce::String replaced(newText);
        const std::lock_guard<std::mutex> lock(mutex);
        text.swapWith(replaced); // the old text is released after the lock
    }

private:
    mutable std::mutex mutex;
    juce::String text;
};

// A 32-bit ARGB colour, read and written whole.
class SharedColour
{
public:
    explicit SharedColour(juce::Colour colour) : argb(colour.getARGB()) {}

    juce::Colour get() const { return juce::Colour(argb.load(std::memory_order_relaxed)); }
    void set(juce::Colour colour) { argb.store(colour.getARGB(), std::memory_order_relaxed); }

private:
    std::atomic<juce::uint32> argb;
};
