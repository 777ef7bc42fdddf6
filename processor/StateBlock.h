// The plug-in's state block: the bytes a host saves with a project and a
// preset file holds. Four bytes "VC2!", a little-endian 32-bit length, that
// many bytes of UTF-8 XML text and a closing zero byte. Blocks come from
// outside (project files, preset files), so reading one never trusts it.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace state_block
{
// The bytes "VC2!" read as a little-endian word.
constexpr juce::uint32 magic = 0x21324356;

// The largest XML text taken from a block, and so the largest preset file
// worth reading. A real state is a few kilobytes.
constexpr int maxTextBytes = 4 * 1024 * 1024;
constexpr juce::int64 maxBlockBytes = maxTextBytes + 9;

// The document type of the parameter state.
inline const char* const stateType = "Parameters";

// The state a block holds, or nullptr when the bytes are not one: fewer
// than 9 bytes, another magic, a length of 0 or with its top bit set, text
// beyond the size limit, text the strict reader refuses (StateXml.h), or two
// "PARAM" elements for one parameter. A length beyond the bytes present ends
// the text at the end of the data; the text ends at its first zero byte.
//
// The state is built from what the reader accepted, and holds only what the
// instrument knows: the root (with its own tag) and its attributes
// "PresetName", "presetDirectory", "Theme" (when it names one of the
// themes), "Tags" and "PluginName" in the block's order, and one "PARAM"
// with "id" and "value" per host parameter the block names.
std::unique_ptr<juce::XmlElement> read(const void* data, int sizeInBytes);

// Whether the bytes are a block whose document is the parameter state (its
// root named "Parameters", in any letter case).
bool holdsParameterState(const void* data, int sizeInBytes);

// The block of a document: what the host saves and a preset file holds.
// Only a block that read() takes back is written: otherwise destination is
// left empty and the answer is false.
bool write(const juce::XmlElement& document, juce::MemoryBlock& destination);
} // namespace state_block
