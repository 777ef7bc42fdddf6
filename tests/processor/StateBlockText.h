// State blocks around any text, and the text of a block: for the tests and
// the fuzz seeds, which make blocks no instrument would write.
#pragma once

#include "processor/StateBlock.h"

#include <juce_core/juce_core.h>

#include <string>

// A block around the text, with the length field given or the text's own.
inline juce::MemoryBlock blockOf(const std::string& text, juce::int64 length = -1)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.writeInt(static_cast<int>(state_block::magic));
    out.writeInt(static_cast<int>(length >= 0 ? length : static_cast<juce::int64>(text.size())));
    out.write(text.data(), text.size());
    out.writeByte(0);
    out.flush();
    return block;
}

// The text of a whole block (without its closing zero byte).
inline std::string textOf(const juce::MemoryBlock& block)
{
    return std::string(static_cast<const char*>(block.getData()) + 8, block.getSize() - 9);
}
