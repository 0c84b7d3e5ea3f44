// Outside text in the host's messages: escaped control bytes, kept UTF-8,
// and the excerpt length.
#include "PrintableText.h"

#include <gtest/gtest.h>

namespace {

// Passes byte strings through printableExcerpt and printableText and compares the result with the
// expected text, once for what is escaped and once for where the excerpt is cut.
struct Case {
    const char* name;
    std::string text;
    std::string shown;
};

} // namespace

TEST(PrintableText, EscapesWhatATerminalWouldObey)
{
    using namespace std::string_literals;
    // Some literals are split because a hex escape takes every hex digit that follows: "\x9fe"
    // would be read as one number. The s suffix keeps the text after the nul. The last four cases
    // are not valid UTF-8, so each of their bad bytes is escaped singly.
    const Case cases[] = {
        {"plain text", "Test plate 42", "Test plate 42"},
        {"empty", "", ""},
        {"escape sequence", "\x1b[31mred", "\\x1b[31mred"},
        {"nul inside", "a\0b"s, "a\\x00b"},
        {"tab, line feed, carriage return", "a\tb\nc\r", "a\\x09b\\x0ac\\x0d"},
        {"delete", "a\x7f", "a\\x7f"},
        {"utf-8 letters kept", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac"},
        {"c1 control introducer", "\xc2\x9b" "2J", "\\xc2\\x9b2J"},
        {"stray byte", "a\xff" "b", "a\\xffb"},
        {"cut sequence at the end", "a\xe2\x82", "a\\xe2\\x82"},
        {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::printableExcerpt(c.text), c.shown) << c.name;
}

TEST(PrintableText, ExcerptShowsAtMostEightyCharacters)
{
    const std::string umlaut = "\xc3\xbc";
    std::string eightyUmlauts;
    for (int k = 0; k < 80; ++k)
        eightyUmlauts += umlaut;
    // The limit counts characters of the input, the number in brackets its bytes: 80 umlauts of
    // two bytes and one "!" make 161. An escape counts once although it is shown as four
    // characters.
    const Case cases[] = {
        {"exactly eighty", std::string(80, 'x'), std::string(80, 'x')},
        {"eighty-one", std::string(81, 'x'), std::string(80, 'x') + "... (81 bytes)"},
        {"ten megabytes", std::string(10 << 20, 'x'), std::string(80, 'x') + "... (10485760 bytes)"},
        {"characters, not bytes", eightyUmlauts + "!", eightyUmlauts + "... (161 bytes)"},
        {"escapes count as one character", std::string(100, '\x1b'),
         [] {
             std::string shown;
             for (int k = 0; k < 80; ++k)
                 shown += "\\x1b";
             return shown + "... (100 bytes)";
         }()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::printableExcerpt(c.text), c.shown) << c.name;
    // printableText escapes in the same way but never cuts: all 200 letters stay.
    EXPECT_EQ(host::printableText(std::string(200, 'y') + "\x1b"), std::string(200, 'y') + "\\x1b");
}
