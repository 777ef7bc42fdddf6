#include "processor/StateBlock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstring>

namespace
{
// Deeper than the two levels of a state, shallow enough for the recursive
// parser's stack.
constexpr int deepestNesting = 64;

// Walks the markup as the parser will and tells whether elements nest deeper
// than the limit. Comments, sections and quoted attribute values are skipped,
// so that nothing inside them counts as a tag.
bool nestsTooDeeply(const juce::String& text)
{
    juce::String::CharPointerType p = text.getCharPointer();
    int depth = 0;

    const auto skipPast = [&p](const char* end) {
        const int index = p.indexOf(juce::CharPointer_ASCII(end));
        if (index < 0)
            return false;
        p += index + static_cast<int>(std::strlen(end));
        return true;
    };

    while (!p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (p.compareUpTo(juce::CharPointer_ASCII("<!--"), 4) == 0)
        {
            if (!skipPast("-->"))
                return false;
        }
        else if (p.compareUpTo(juce::CharPointer_ASCII("<![CDATA["), 9) == 0)
        {
            if (!skipPast("]]>"))
                return false;
        }
        else if (p[1] == '?')
        {
            if (!skipPast("?>"))
                return false;
        }
        else if (p[1] == '!' || p[1] == '/')
        {
            if (p[1] == '/')
                --depth;
            if (!skipPast(">"))
                return false;
        }
        else
        {
            // A start tag: its attributes, up to the closing '>' outside quotes.
            ++p;
            juce::juce_wchar quote = 0;
            juce::juce_wchar previous = 0;
            while (!p.isEmpty())
            {
                const juce::juce_wchar c = *p;
                ++p;
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                {
                    if (previous != '/' && ++depth > deepestNesting)
                        return true;
                    break;
                }
                previous = c;
            }
        }
    }
    return false;
}

bool declaresDocumentTypeOrEntities(const juce::String& text)
{
    return text.contains("<!DOCTYPE") || text.contains("<!ENTITY");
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
    if (textBytes > maxTextBytes || !juce::CharPointer_UTF8::isValidString(bytes + 8, textBytes))
        return nullptr;

    const juce::String text = juce::String::fromUTF8(bytes + 8, textBytes);
    if (declaresDocumentTypeOrEntities(text) || nestsTooDeeply(text))
        return nullptr;

    return juce::parseXML(text);
}

bool holdsParameterState(const void* data, int sizeInBytes)
{
    const std::unique_ptr<juce::XmlElement> document = read(data, sizeInBytes);
    return document != nullptr && document->getTagName().equalsIgnoreCase(stateType);
}

void write(const juce::XmlElement& document, juce::MemoryBlock& destination)
{
    juce::AudioProcessor::copyXmlToBinary(document, destination);
}
} // namespace state_block
