/*
 * Checks the two steps that bring a line of text to UTF-8: telling whether its bytes are valid
 * already, and converting it in place from Windows-1252 when they are not.
 */
#include "studydb/loaders/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Bytes {
    const char* name;
    std::string bytes;
    bool utf8;
};

// Well-formed UTF-8 and the malformed sequences a Windows-1252 line usually makes.
TEST(TextEncoding, ValidUtf8)
{
    const Bytes cases[] = {
        {"ascii", "Rel 1,Lot X", true},
        {"two-byte", "Rivi\xc3\xa8re", true},
        {"three-byte", "\xe2\x82\xac", true},
        {"four-byte", "\xf0\x9f\x90\x9f", true},
        {"lone Windows-1252 byte", "R\xff", false},
        {"lead byte at the end", "R\xc3", false},
        {"continuation without lead", "\x80", false},
        {"overlong two-byte", "\xc0\xaf", false},
        {"overlong three-byte", "\xe0\x80\xaf", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"Windows-1252 accent before ASCII", "caf\xe9 noir", false},
    };
    for (const Bytes& c : cases)
        EXPECT_EQ(c.utf8, textEncoding::isValidUtf8(c.bytes)) << c.name;
}

TEST(TextEncoding, OnlyLinesThatAreNotUtf8AreConverted)
{
    // A hex escape takes every hex digit that follows. Here "\xa8" ends correctly because r is not
    // one; an e or a in its place would become part of the escape.
    std::string utf8 = "Rivi\xc3\xa8re \xe2\x82\xac";
    textEncoding::toUtf8(utf8);
    EXPECT_EQ("Rivi\xc3\xa8re \xe2\x82\xac", utf8);

    // Latin-1 range, the 0x80 to 0x9F block and an undefined byte (0x81).
    std::string cp1252 = "R\xff R\xfe \x80 \x9f \x81";
    textEncoding::toUtf8(cp1252);
    // 0xFF becomes U+00FF, 0x80 the euro sign U+20AC and 0x9F U+0178. The undefined 0x81 is kept
    // as U+0081, so no byte is lost.
    EXPECT_EQ("R\xc3\xbf R\xc3\xbe \xe2\x82\xac \xc5\xb8 \xc2\x81", cp1252);
    EXPECT_TRUE(textEncoding::isValidUtf8(cp1252));
}

} // namespace
