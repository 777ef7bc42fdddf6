/*
 * A strict XML reader for state text: it accepts an optional declaration, then exactly one root
 * element holding only nested elements with attributes, and refuses anything else instead of
 * skipping it. parse() wraps a Reader, whose single cursor p only moves forward toward end. Each
 * Reader method either consumes what it recognises and returns true, or returns false, which
 * abandons the whole parse. element() recurses with a depth count capped by deepestNesting, so the
 * recursion depth stays bounded. Attribute values come out with references decoded and their UTF-8
 * checked.
 */
#include "processor/StateXml.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace state_xml
{
namespace
{
// Only the four XML blank characters count here; any other control byte fails wherever it appears.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Names are ASCII only, and only letters, '_' and ':' may start one, so any non-ASCII byte in a
// tag or attribute name is refused.
bool isNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr std::uint32_t lastCodePoint = 0x10ffff;

bool isSurrogate(std::uint32_t c)
{
    return c >= 0xd800 && c <= 0xdfff;
}

// Takes a code point already checked to be at most U+10FFFF and not a surrogate. For example,
// U+2603 is at least 0x800 and below 0x10000, so it takes three bytes: 0xE0|0x2 = E2, 0x80|0x18 =
// 98 and 0x80|0x03 = 83.
void appendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
    else
    {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

class Reader
{
public:
    Reader(const char* text, std::size_t length) : p(text), end(text + length) {}

    std::optional<Element> document()
    {
        // A declaration is recognised only at the very first byte, and only when "<?xml" is
        // followed by a blank. Any other start with "<?", and a leading byte order mark, fail in
        // element() because neither is '<' plus a name start.
        if (startsWith("<?xml") && p + 5 < end && isSpace(p[5]))
        {
            // p is left on the blank because declaration() requires at least one blank before
            // "version".
            p += 5;
            if (!declaration())
                return std::nullopt;
        }
        skipSpace();

        Element root;
        if (!element(root, 1))
            return std::nullopt;
        skipSpace();
        // Only blanks may follow the root; a second element, a comment or trailing text refuses
        // the whole text.
        if (p != end)
            return std::nullopt;
        return root;
    }

private:
    bool atEnd() const { return p == end; }

    bool startsWith(const char* word) const
    {
        const std::size_t n = std::strlen(word);
        return static_cast<std::size_t>(end - p) >= n && std::memcmp(p, word, n) == 0;
    }

    bool take(char c)
    {
        if (atEnd() || *p != c)
            return false;
        ++p;
        return true;
    }

    bool takeWord(const char* word)
    {
        if (!startsWith(word))
            return false;
        p += std::strlen(word);
        return true;
    }

    // Whether there was any.
    bool skipSpace()
    {
        const char* start = p;
        while (!atEnd() && isSpace(*p))
            ++p;
        return p != start;
    }

    bool name(std::string& out)
    {
        if (atEnd() || !isNameStart(*p))
            return false;
        const char* start = p;
        while (!atEnd() && isNameChar(*p))
            ++p;
        out.assign(start, p);
        return true;
    }

    bool equalsSign()
    {
        skipSpace();
        if (!take('='))
            return false;
        skipSpace();
        return true;
    }

    // A quoted value of the declaration: letters, digits and the few marks
    // its values use, no references.
    bool declarationValue(std::string& out)
    {
        if (atEnd() || (*p != '"' && *p != '\''))
            return false;
        const char quote = *p++;
        const char* start = p;
        while (!atEnd() && *p != quote)
        {
            if (!isNameChar(*p))
                return false;
            ++p;
        }
        if (atEnd())
            return false;
        out.assign(start, p++);
        return true;
    }

    static bool equalsIgnoringCase(const std::string& text, const char* word)
    {
        if (text.size() != std::strlen(word))
            return false;
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            char c = text[i];
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            if (c != word[i])
                return false;
        }
        return true;
    }

    // After "<?xml": version, then optionally encoding and standalone, in
    // that order, then "?>".
    bool declaration()
    {
        std::string value;
        if (!skipSpace() || !takeWord("version") || !equalsSign() || !declarationValue(value) || value != "1.0")
            return false;

        // spaced records whether a blank came before the next pseudo-attribute, and each one needs
        // that blank. encoding is tried only before standalone, so writing "standalone" then
        // "encoding" leaves "encoding" where "?>" is expected, and the declaration fails.
        bool spaced = skipSpace();
        if (spaced && takeWord("encoding"))
        {
            if (!equalsSign() || !declarationValue(value) || !equalsIgnoringCase(value, "UTF-8"))
                return false;
            spaced = skipSpace();
        }
        if (spaced && takeWord("standalone"))
        {
            if (!equalsSign() || !declarationValue(value) || (value != "yes" && value != "no"))
                return false;
            skipSpace();
        }
        return takeWord("?>");
    }

    // One code point of strict UTF-8 (no overlong forms, no surrogates,
    // nothing beyond U+10FFFF, nothing cut short).
    bool utf8(std::uint32_t& c)
    {
        const auto byte = [this](std::ptrdiff_t i) { return static_cast<unsigned char>(p[i]); };
        const unsigned char first = byte(0);
        int length = 0;
        // low and high bound the second byte. They start at the full continuation range 0x80..0xBF
        // and are narrowed for E0, ED, F0 and F4; for example, ED A0 80 (U+D800) fails because A0
        // is above 9F.
        unsigned char low = 0x80;
        unsigned char high = 0xbf;

        if (first >= 0xc2 && first <= 0xdf)
            length = 2;
        else if (first >= 0xe0 && first <= 0xef)
        {
            length = 3;
            if (first == 0xe0)
                low = 0xa0; // overlong below
            else if (first == 0xed)
                high = 0x9f; // surrogates above
        }
        else if (first >= 0xf0 && first <= 0xf4)
        {
            length = 4;
            if (first == 0xf0)
                low = 0x90; // overlong below
            else if (first == 0xf4)
                high = 0x8f; // beyond U+10FFFF above
        }
        else
            return false;

        // The length is checked first so that byte(1) is never read past end.
        if (end - p < length || byte(1) < low || byte(1) > high)
            return false;
        // The mask keeps the lead byte's payload bits: 0x7F >> 2 = 0x1F, >> 3 = 0x0F and >> 4 =
        // 0x07. For example, C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        c = first & (0x7f >> length);
        for (int i = 1; i < length; ++i)
        {
            if ((byte(i) & 0xc0) != 0x80)
                return false;
            c = (c << 6) | (byte(i) & 0x3f);
        }
        p += length;
        return true;
    }

    // After "&": a predefined entity or a character reference, up to its ';'.
    bool reference(std::string& out)
    {
        // Each name includes its ';', so "&amp" without one matches nothing here and then fails
        // the '#' test.
        static const struct
        {
            const char* name;
            char character;
        } entities[] = { { "amp;", '&' }, { "lt;", '<' }, { "gt;", '>' }, { "quot;", '"' }, { "apos;", '\'' } };
        for (const auto& entity : entities)
            if (takeWord(entity.name))
            {
                out += entity.character;
                return true;
            }

        if (!take('#'))
            return false;
        // Only a lowercase 'x' starts a hex reference; "&#X41;" is read as decimal and refused at
        // the 'X'.
        const bool hex = take('x');
        std::uint32_t c = 0;
        int digits = 0;
        for (; !atEnd() && *p != ';'; ++p, ++digits)
        {
            const int digit = hex ? hexDigit(*p) : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
            if (digit < 0)
                return false;
            c = c * (hex ? 16u : 10u) + static_cast<std::uint32_t>(digit);
            // The check after each digit keeps c at most 0x10FFFF before the next multiply, so c *
            // 16 + 15 cannot wrap 32 bits. Leading zeros leave c at 0 and are accepted.
            if (c > lastCodePoint)
                return false;
        }
        // An empty "&#;", a missing ';', U+0000 and surrogates are refused. For example,
        // "&#x2603;" yields U+2603, which is appended as three bytes.
        if (digits == 0 || !take(';') || c == 0 || isSurrogate(c))
            return false;
        appendUtf8(out, c);
        return true;
    }

    bool attributeValue(std::string& out)
    {
        if (atEnd() || (*p != '"' && *p != '\''))
            return false;
        const char quote = *p++;
        while (!atEnd() && *p != quote)
        {
            const auto c = static_cast<unsigned char>(*p);
            if (c == '&')
            {
                ++p;
                if (!reference(out))
                    return false;
            }
            else if (c < 0x80)
            {
                // Line breaks and tabs are written as references; raw, they
                // would be read as blanks by other readers.
                if (c < 0x20 || c == '<')
                    return false;
                out += *p++;
            }
            else
            {
                const char* start = p;
                std::uint32_t code = 0;
                // The strict decode only validates the sequence: the original bytes are copied
                // unchanged, and U+FFFE and U+FFFF are refused.
                if (!utf8(code) || code == 0xfffe || code == 0xffff)
                    return false;
                out.append(start, p);
            }
        }
        // Fails when the text ends before the closing quote.
        return take(quote);
    }

    // Sorted rather than compared pair by pair: a start tag may hold
    // hundreds of thousands of attributes.
    static bool namesAreUnique(const Element& e)
    {
        std::vector<std::string_view> names;
        names.reserve(e.attributes.size());
        for (const Attribute& a : e.attributes)
            names.emplace_back(a.name);
        std::sort(names.begin(), names.end());
        return std::adjacent_find(names.begin(), names.end()) == names.end();
    }

    // From its '<' to the end of its end tag (or of "/>").
    bool element(Element& e, int depth)
    {
        if (!take('<') || !name(e.name))
            return false;

        for (;;)
        {
            // Each attribute must follow a blank, so "<a b='1'c='2'>" is refused at c. "/>" and
            // ">" may come straight after the name or a value.
            const bool spaced = skipSpace();
            if (takeWord("/>"))
                return namesAreUnique(e);
            if (take('>'))
            {
                if (!namesAreUnique(e))
                    return false;
                break;
            }

            Attribute a;
            if (!spaced || !name(a.name) || !equalsSign() || !attributeValue(a.value))
                return false;
            e.attributes.push_back(std::move(a));
        }

        for (;;)
        {
            skipSpace();
            if (takeWord("</"))
            {
                std::string closing;
                // Names are compared exactly, so "<a></A>" is refused; a blank is allowed only
                // between the name and '>'.
                if (!name(closing) || closing != e.name)
                    return false;
                skipSpace();
                return take('>');
            }

            // Only elements: no text, references, comments, sections,
            // instructions or declarations between them.
            if (atEnd() || *p != '<' || end - p < 2 || !isNameStart(p[1]) || depth >= deepestNesting)
                return false;
            // A child is read only when '<' and a name start are present and depth is below
            // deepestNesting, so the deepest element accepted sits at depth deepestNesting. The
            // tests run left to right, so p[1] is read only when two bytes remain.
            e.children.emplace_back();
            if (!element(e.children.back(), depth + 1))
                return false;
        }
    }

    const char* p;
    const char* const end;
};
} // namespace

std::optional<Element> parse(const char* text, std::size_t length)
{
    // A zero length with a non-null pointer fails in document(), since no '<' is found.
    if (text == nullptr)
        return std::nullopt;
    return Reader(text, length).document();
}
} // namespace state_xml
