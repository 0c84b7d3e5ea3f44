// Filters of the outside texts that reach the LPD control file, the spool
// file names and the PJL frame.
#include "LpdFields.h"

#include <gtest/gtest.h>

using namespace Lumbra::Drivers;

TEST(LpdFields, ControlBytesAreDropped)
{
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    // The explicit length 7 keeps the text from ending at its NUL. The literal is split because a
    // hex escape takes in every hex digit that follows, so the E and the c would otherwise become
    // part of the escapes.
    const Case cases[] = {
        {"plain text stays", "Plate 7 (oak)", "Plate 7 (oak)"},
        {"line ends", "J1\nUdfA001evil\r\n", "J1UdfA001evil"},
        {"NUL, escape and DEL", std::string("a\0b\x1B" "E\x7F" "c", 7), "abEc"},
        {"tabs are control bytes too", "a\tb", "ab"},
        {"UTF-8 stays", "Eichenbrett \xC3\xA4", "Eichenbrett \xC3\xA4"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withoutControlBytes(c.text), c.expected) << c.name;
}

TEST(LpdFields, HostNameKeepsOnlyFileNameSafeBytes)
{
    struct Case {
        const char* name;
        std::string host;
        std::string expected;
    };
    // Dots are kept and slashes dropped, so a path collapses into a single name. The result can be
    // empty, which callers building a file name from it have to expect.
    const Case cases[] = {
        {"ordinary", "workshop-pc.local", "workshop-pc.local"},
        {"path separators", "../../etc/x", "....etcx"},
        {"blanks and control bytes", "pc 1\n", "pc1"},
        {"underscore and non-ASCII", "my_pc\xC3\xA4", "mypc"},
        {"nothing usable", "/_/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spoolHostName(c.host), c.expected) << c.name;
}

TEST(LpdFields, JobNumbersAreDecimalDigitsOnly)
{
    struct Case {
        const char* number;
        bool accepted;
    };
    // Leading zeros are accepted, but nothing is trimmed: a sign, a blank, a trailing line end or
    // a non-ASCII byte rejects the whole text, as does an empty one.
    const Case cases[] = {
        {"123", true}, {"0", true}, {"000123", true}, {"", false}, {"12a", false},
        {"-1", false}, {" 12", false}, {"1/2", false}, {"12\n", false}, {"\xD9\xA3", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isJobNumber(c.number), c.accepted) << '"' << c.number << '"';
}
