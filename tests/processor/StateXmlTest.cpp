// The strict reader of the state's XML text: what it accepts and how it
// reads it, and the forms it refuses.
#include "processor/StateXml.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Passes the string's full length rather than relying on a terminator, so an embedded zero byte
// (the "zero byte" case below) reaches the parser instead of ending the text early.
std::optional<state_xml::Element> parse(const std::string& text)
{
    return state_xml::parse(text.data(), text.size());
}
} // namespace

// One document packs every accepted form in at once, then a few minimal documents must each parse
// on their own.
TEST(StateXml, ReadsElementsAttributesAndReferences)
{
    // Covers a declaration followed by blanks and a CRLF, blanks around '=', a single-quoted value
    // holding a double quote, a tab before the next attribute, decimal and hexadecimal references,
    // raw UTF-8 and a raw '>' in a value, and an end tag with a blank before '>'.
    const std::optional<state_xml::Element> root =
        parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?> \r\n<Parameters a=\"&amp;&lt;&gt;&quot;&apos;\" b = 'x\"y'\t"
              "c=\"&#65;&#x42;&#x10FFFF;&#1;\xc3\xa9\xf0\x9f\x8e\xb9>\">\n  <PARAM id=\"AACutoff\" value=\"1234.0\"/>\r\n"
              "  <PARAM id='Drive'></PARAM ></Parameters>\n");
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(root->name, "Parameters");
    ASSERT_EQ(root->attributes.size(), 3u);
    EXPECT_EQ(root->attributes[0].name, "a");
    // Each of the five predefined entities decodes to its one character.
    EXPECT_EQ(root->attributes[0].value, "&<>\"'");
    EXPECT_EQ(root->attributes[1].value, "x\"y");
    // References become UTF-8: &#65; gives A, &#x42; gives B, &#x10FFFF; gives the bytes F4 8F BF
    // BF and &#1; gives byte 01, although a raw 01 byte is refused below; the raw two- and
    // four-byte sequences pass through unchanged.
    EXPECT_EQ(root->attributes[2].value, "AB\xf4\x8f\xbf\xbf\x01\xc3\xa9\xf0\x9f\x8e\xb9>");
    // The blanks and line breaks between elements yield no children, only the two PARAM elements.
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[0].name, "PARAM");
    // Attributes keep document order, so value follows id at index 1.
    EXPECT_EQ(root->children[0].attributes[1].value, "1234.0");
    EXPECT_EQ(root->children[1].attributes[0].value, "Drive");
    // A start and end tag with nothing between them reads the same as an empty element.
    EXPECT_TRUE(root->children[1].children.empty());

    // Declarations may use single quotes, a lower-case encoding name, standalone and a trailing
    // blank.
    for (const char* text : { "<a/>", "<a></a>", "<?xml version='1.0'?><a/>", "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n<a/>" })
        EXPECT_TRUE(parse(text).has_value()) << text;
}

TEST(StateXml, RefusesEverythingElse)
{
    // Every entry must be refused; "too deep" shows a third level of nesting is not allowed, and
    // the reference cases show only nonzero, non-surrogate code points up to U+10FFFF, written
    // with a lower-case x when hexadecimal, are read.
    const struct
    {
        const char* label;
        // A std::string, so the zero-byte entry can carry its NUL through an explicit length of 9.
        std::string text;
    } cases[] = {
        { "empty", "" },
        { "blanks only", " \n" },
        { "another version", "<?xml version=\"1.1\"?><a/>" },
        { "another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>" },
        { "declaration without version", "<?xml encoding=\"UTF-8\"?><a/>" },
        { "declaration late", " <?xml version=\"1.0\"?><a/>" },
        { "instruction", "<?xml-stylesheet href=\"x\"?><a/>" },
        { "instruction in an element", "<a><?x?></a>" },
        { "byte order mark", "\xef\xbb\xbf<a/>" },
        { "document type", "<!DOCTYPE a><a/>" },
        { "comment", "<!-- c --><a/>" },
        { "comment inside", "<a><!-- c --></a>" },
        { "CDATA", "<a><![CDATA[x]]></a>" },
        { "text", "<a>x</a>" },
        { "reference as text", "<a>&amp;</a>" },
        { "two roots", "<a/><b/>" },
        { "text after the root", "<a/>x" },
        { "too deep", "<a><b><c/></b></a>" },
        { "end tag that does not match", "<a></b>" },
        { "end tag of another case", "<a></A>" },
        { "unterminated element", "<a>" },
        { "unterminated start tag", "<a b=\"1\"" },
        { "unterminated value", "<a b=\"1/>" },
        { "unterminated reference", "<a b=\"&#x" },
        { "unterminated entity", "<a b=\"&amp\"/>" },
        { "duplicate attribute", "<a b=\"1\" c=\"2\" b=\"1\"/>" },
        { "no blank between attributes", "<a b=\"1\"c=\"2\"/>" },
        { "unquoted value", "<a b=1/>" },
        { "value without name", "<a =\"1\"/>" },
        { "raw < in a value", "<a b=\"<\"/>" },
        { "raw tab in a value", "<a b=\"\t\"/>" },
        { "raw line break in a value", "<a b=\"\n\"/>" },
        { "raw control character", "<a b=\"\x01\"/>" },
        { "zero byte", std::string("<a b=\"\0\"/>", 9) },
        { "unknown entity", "<a b=\"&nbsp;\"/>" },
        { "empty reference", "<a b=\"&#;\"/>" },
        { "empty hex reference", "<a b=\"&#x;\"/>" },
        { "upper-case X", "<a b=\"&#X41;\"/>" },
        { "reference to NUL", "<a b=\"&#0;\"/>" },
        { "reference to a surrogate", "<a b=\"&#xD800;\"/>" },
        { "reference beyond U+10FFFF", "<a b=\"&#x110000;\"/>" },
        { "reference beyond any integer", "<a b=\"&#99999999999999999999999;\"/>" },
        { "overlong two bytes", "<a b=\"\xc0\xaf\"/>" },
        { "overlong three bytes", "<a b=\"\xe0\x80\xaf\"/>" },
        { "overlong four bytes", "<a b=\"\xf0\x80\x80\xaf\"/>" },
        { "surrogate", "<a b=\"\xed\xa0\x80\"/>" },
        { "beyond U+10FFFF", "<a b=\"\xf4\x90\x80\x80\"/>" },
        { "lead byte F5", "<a b=\"\xf5\x80\x80\x80\"/>" },
        { "lone continuation byte", "<a b=\"\x80\"/>" },
        { "truncated sequence", "<a b=\"\xe2\x82\"/>" },
        { "sequence cut by the end", "<a b=\"\xe2\x82" },
        { "noncharacter U+FFFE", "<a b=\"\xef\xbf\xbe\"/>" },
        { "name outside ASCII", "<\xc3\xa9/>" },
        { "name starting with a digit", "<1a/>" },
    };
    // The label names any case that parsed when it should have been refused.
    for (const auto& c : cases)
        EXPECT_FALSE(parse(c.text).has_value()) << c.label;
}
