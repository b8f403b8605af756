#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace ombrelux {
namespace {

TEST(Windows1250ToUtf8, KeepsAsciiAndNulBytes) {
    EXPECT_EQ(Windows1250ToUtf8("alfa8C"), "alfa8C");
    EXPECT_EQ(Windows1250ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(Windows1250ToUtf8(""), "");
}

TEST(Windows1250ToUtf8, DecodesTheUpperHalf) {
    struct TCase {
        unsigned char Byte;
        const char* Utf8;
    };
    const TCase cases[] = {
        {0x80, "\u20AC"}, {0x81, "\u0081"}, {0x8A, "Š"}, {0x8E, "Ž"}, {0x98, "\u0098"}, {0x9A, "š"},
        {0xA0, "\u00A0"}, {0xA1, "ˇ"},      {0xC8, "Č"}, {0xD8, "Ř"}, {0xE8, "č"},      {0xEC, "ě"},
        {0xF8, "ř"},      {0xF9, "ů"},      {0xFD, "ý"}, {0xFF, "˙"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Windows1250ToUtf8(std::string(1, static_cast<char>(c.Byte))), c.Utf8) << int(c.Byte);
    }
}

TEST(Windows1250ToUtf8, DecodesACzechName) {
    // "Škoda Řeřicha" in Windows-1250.
    EXPECT_EQ(Windows1250ToUtf8("\x8A" "koda \xD8" "e\xF8" "icha"), "Škoda Řeřicha");
}

TEST(Windows1250ToUtf8, GivesValidUtf8ForEveryByte) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string utf8 = Windows1250ToUtf8(std::string(1, static_cast<char>(byte)));
        const auto lead = static_cast<unsigned char>(utf8[0]);
        const std::size_t expectedLength = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : 2;
        ASSERT_EQ(utf8.size(), expectedLength) << byte;
        for (std::size_t i = 1; i < utf8.size(); ++i)
            EXPECT_EQ(static_cast<unsigned char>(utf8[i]) & 0xC0, 0x80) << byte;
    }
}

// Well-formed UTF-8 passes but for the controls; every byte of a malformed
// sequence is escaped on its own and the text after it is kept.
TEST(EscapeControlsTest, ControlsAndBytesThatAreNotUtf8BecomeHexEscapes) {
    const struct {
        std::string Text;
        std::string Escaped;
    } cases[] = {
        {"plain (text) 1.5", "plain (text) 1.5"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1f\x20\x7e\x7f", "\\x1f ~\\x7f"},
        {"\xC2\x80\xC2\x85\xC2\x9F\xC2\xA0", "\\x80\\x85\\x9f\xC2\xA0"},
        {"\xC4\x8D\xE2\x82\xAC\xF0\x9F\x9A\x97", "\xC4\x8D\xE2\x82\xAC\xF0\x9F\x9A\x97"},
        {"\x80z", "\\x80z"},
        {"\xC3", "\\xc3"},
        {"\xC3z", "\\xc3z"},
        {"\xC0\x80", "\\xc0\\x80"},
        {"\xE0\x80\x80", "\\xe0\\x80\\x80"},
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},
        {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"\xF0\x9F\x9Az", "\\xf0\\x9f\\x9az"},
        {"\xFE\xFF", "\\xfe\\xff"},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeControls(c.Text), c.Escaped) << c.Escaped;
}

}  // namespace
}  // namespace ombrelux
