#include "processor/StateBlock.h"

#include "processor/ParameterLayout.h"
#include "processor/StateXml.h"
#include "processor/ThemeNames.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
// The root's attributes a state carries; any other is left behind.
constexpr const char* knownRootAttributes[] = { "PresetName", "presetDirectory", "Theme", "Tags", "PluginName" };

bool isKnownRootAttribute(const std::string& name)
{
    return std::any_of(std::begin(knownRootAttributes), std::end(knownRootAttributes),
                       [&name](const char* known) { return name == known; });
}

// The host parameter's position, or -1 for an ID no parameter has.
int hostParameterPosition(const std::string& id)
{
    for (int i = 0; i < hostParameterCount; ++i)
        if (id == hostParameters[static_cast<size_t>(i)].id)
            return i;
    return -1;
}

const state_xml::Attribute* findAttribute(const state_xml::Element& element, const char* name)
{
    for (const state_xml::Attribute& attribute : element.attributes)
        if (attribute.name == name)
            return &attribute;
    return nullptr;
}

juce::String textOf(const std::string& utf8)
{
    return juce::String::fromUTF8(utf8.data(), static_cast<int>(utf8.size()));
}

// The state as the instrument knows it, built from what the reader accepted:
// the root's known attributes (a theme only when it is one of the themes)
// and one "PARAM" with its "id" and "value" per host parameter. Everything
// else is left behind, so that no later save carries it on. Two elements
// for one parameter make no state: no instrument writes them, and either
// reading would lose the other.
std::unique_ptr<juce::XmlElement> stateOf(const state_xml::Element& root)
{
    auto state = std::make_unique<juce::XmlElement>(textOf(root.name));

    for (const state_xml::Attribute& attribute : root.attributes)
        if (isKnownRootAttribute(attribute.name)
            && (attribute.name != "Theme" || theme_names::isThemeName(attribute.value)))
            state->setAttribute(textOf(attribute.name), textOf(attribute.value));

    std::array<bool, hostParameterCount> seen {};
    for (const state_xml::Element& child : root.children)
    {
        const state_xml::Attribute* id = findAttribute(child, "id");
        const int position = child.name == "PARAM" && id != nullptr ? hostParameterPosition(id->value) : -1;
        if (position < 0)
            continue;
        if (seen[static_cast<size_t>(position)])
            return nullptr;
        seen[static_cast<size_t>(position)] = true;

        juce::XmlElement* parameter = state->createNewChildElement("PARAM");
        parameter->setAttribute("id", textOf(id->value));
        if (const state_xml::Attribute* value = findAttribute(child, "value"))
            parameter->setAttribute("value", textOf(value->value));
    }
    return state;
}
} // namespace

namespace state_block
{
std::unique_ptr<juce::XmlElement> read(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != magic)
        return nullptr;

    const auto length = static_cast<juce::int32>(juce::ByteOrder::littleEndianInt(bytes + 4));
    if (length <= 0)
        return nullptr;

    const int textBytes = std::min(sizeInBytes - 8, static_cast<int>(length));
    if (textBytes > maxTextBytes)
        return nullptr;

    // The text ends at its first zero byte, as the framework reads a block:
    // a length beyond the data takes the block's closing zero with it.
    const char* text = bytes + 8;
    const auto* zero = static_cast<const char*>(std::memchr(text, 0, static_cast<size_t>(textBytes)));
    const size_t textLength = zero != nullptr ? static_cast<size_t>(zero - text) : static_cast<size_t>(textBytes);

    const std::optional<state_xml::Element> root = state_xml::parse(text, textLength);
    return root.has_value() ? stateOf(*root) : nullptr;
}

bool holdsParameterState(const void* data, int sizeInBytes)
{
    const std::unique_ptr<juce::XmlElement> document = read(data, sizeInBytes);
    return document != nullptr && document->getTagName().equalsIgnoreCase(stateType);
}

bool write(const juce::XmlElement& document, juce::MemoryBlock& destination)
{
    juce::AudioProcessor::copyXmlToBinary(document, destination);
    const auto size = static_cast<juce::int64>(destination.getSize());
    if (size <= maxBlockBytes && read(destination.getData(), static_cast<int>(size)) != nullptr)
        return true;
    destination.reset();
    return false;
}
} // namespace state_block
