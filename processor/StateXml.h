// A strict reader of the XML text inside a state block: exactly the document
// the instrument writes and nothing beyond it. The text comes from outside (a
// project, a preset file someone sent), so the reader accepts only
//
// - an optional XML declaration (version "1.0", encoding UTF-8, standalone),
// - one root element, its children and no deeper nesting,
// - attributes in double or single quotes, with whitespace around them,
// - the five predefined entities and decimal or hexadecimal character
//   references in attribute values,
// - whitespace, and nothing else, between elements,
// - strict UTF-8 in attribute values,
//
// and refuses everything else: duplicate attributes, processing
// instructions, comments, CDATA, document types, character data, names
// outside ASCII, overlong or truncated UTF-8, surrogates, code points beyond
// U+10FFFF, references to NUL, surrogates or beyond U+10FFFF, raw control
// characters, an end tag that does not match, and anything unterminated.
//
// Character references to control characters (other than NUL) are accepted:
// the framework's writer uses them for such characters in a name, and a file
// or folder name can hold them.
//
// Plain C++ over bytes; it allocates only what it returns.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace state_xml
{
struct Attribute
{
    std::string name;
    std::string value; // UTF-8, references resolved
};

struct Element
{
    std::string name;
    std::vector<Attribute> attributes; // in document order, names unique
    std::vector<Element> children;     // in document order
};

// The root and its children: a state needs no deeper nesting.
constexpr int deepestNesting = 2;

// The root element of the document in text[0, length), or nothing when the
// text is not a document this reader accepts.
std::optional<Element> parse(const char* text, std::size_t length);
} // namespace state_xml
