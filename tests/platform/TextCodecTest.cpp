/*
 * Checks how text is made fit to show: long texts are cut for messages, Windows-1250 bytes are
 * decoded to UTF-8, and control characters and malformed bytes are turned into visible escapes.
 * The decoder is tested against a short table, against iconv outside Windows, and for the form of
 * its output on every byte value. The tests share no state and can run in any order.
 */
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#ifndef _WIN32
#include <cerrno>
#include <cstring>

#include <iconv.h>
#endif

namespace ombrelux {
namespace {

// A text of exactly the limit is shown whole; one byte more brings the ellipsis and the length.
// That length counts the bytes of the full text and stands outside the closing quote.
TEST(ShownText, CutsALongTextAtACharacterAndGivesItsLength) {
    const std::string limit(ShownTextLimit, 'a');
    // 199 letters and a two-byte character make 201 bytes. Cutting at byte 200 would leave half of
    // the character, so the shown part ends at 199.
    const std::string czech = std::string(ShownTextLimit - 1, 'a') + "\xc4\x8d";  // ends with "č" across the limit
    const std::pair<std::string, std::string> cases[] = {
        {"taxi", "'taxi'"},
        {limit, "'" + limit + "'"},
        {limit + "b", "'" + limit + "\u2026' (201 bytes)"},
        {czech, "'" + std::string(ShownTextLimit - 1, 'a') + "\u2026' (201 bytes)"},
        {std::string(8 * 1024 * 1024, 'x'), "'" + std::string(ShownTextLimit, 'x') + "\u2026' (8388608 bytes)"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(ShownText(text, "'"), shown);
    EXPECT_EQ(ShownText("1x"), "1x");
}

TEST(Windows1250ToUtf8, KeepsAsciiAndNulBytes) {
    EXPECT_EQ(Windows1250ToUtf8("alfa8C"), "alfa8C");
    // The explicit length keeps the NUL and the b; built from the bare literal, the string would
    // end at the NUL.
    EXPECT_EQ(Windows1250ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(Windows1250ToUtf8(""), "");
}

TEST(Windows1250ToUtf8, DecodesTheUpperHalf) {
    struct TCase {
        // Unsigned, because values from 0x80 up do not fit a signed char and would be refused in
        // the braces below.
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

#ifndef _WIN32
// Every byte of the upper half decodes as glibc's iconv decodes Windows-1250,
// but for the five bytes that the code page leaves unassigned and iconv
// refuses: each decodes to the C1 control of its own number.
TEST(Windows1250ToUtf8, DecodesTheUpperHalfAsIconvDoes) {
    // Listed by hand because iconv gives no output to compare for these bytes.
    const std::pair<unsigned char, const char*> unassigned[] = {
        {0x81, "\xC2\x81"}, {0x83, "\xC2\x83"}, {0x88, "\xC2\x88"}, {0x90, "\xC2\x90"}, {0x98, "\xC2\x98"},
    };
    const iconv_t codec = iconv_open("UTF-8", "WINDOWS-1250");
    ASSERT_NE(codec, reinterpret_cast<iconv_t>(-1)) << std::strerror(errno);
    // The counter is an int: an unsigned char would wrap from 0xFF to 0 and the loop would not
    // end.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        char in[1] = {static_cast<char>(byte)};
        char out[8] = {};
        char* from = in;
        char* to = out;
        std::size_t inLeft = sizeof in;
        std::size_t outLeft = sizeof out;
        // iconv moves the output pointer past what it wrote, so the range from out to that pointer
        // is the decoded character.
        const bool converted = iconv(codec, &from, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1);
        // Returns the converter to its initial state, so that one byte's result cannot affect the
        // next.
        iconv(codec, nullptr, nullptr, nullptr, nullptr);
        const std::string decoded = Windows1250ToUtf8(std::string(in, sizeof in));
        const auto* const left = std::find_if(std::begin(unassigned), std::end(unassigned),
                                              [byte](const auto& entry) { return entry.first == byte; });
        if (left != std::end(unassigned)) {
            // Checks the list itself: if iconv does decode the byte, it does not belong among the
            // unassigned ones.
            EXPECT_FALSE(converted) << "iconv decodes " << byte;
            EXPECT_EQ(decoded, left->second) << byte;
        } else {
            ASSERT_TRUE(converted) << byte << ": " << std::strerror(errno);
            EXPECT_EQ(decoded, std::string(out, to)) << byte;
        }
    }
    iconv_close(codec);
}
#endif

// The literal is split after its hex escapes; otherwise the e after \xD8 would be taken as another
// hex digit.
TEST(Windows1250ToUtf8, DecodesACzechName) {
    // "Škoda Řeřicha" in Windows-1250.
    EXPECT_EQ(Windows1250ToUtf8("\x8A" "koda \xD8" "e\xF8" "icha"), "Škoda Řeřicha");
}

TEST(Windows1250ToUtf8, GivesValidUtf8ForEveryByte) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string utf8 = Windows1250ToUtf8(std::string(1, static_cast<char>(byte)));
        const auto lead = static_cast<unsigned char>(utf8[0]);
        // The lead byte announces the length: below 0x80 one byte, from 0xE0 three, otherwise two.
        // So 0x80, the euro sign, takes three bytes (E2 82 AC) and 0xE8 takes two (C4 8D).
        const std::size_t expectedLength = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : 2;
        ASSERT_EQ(utf8.size(), expectedLength) << byte;
        for (std::size_t i = 1; i < utf8.size(); ++i)
            EXPECT_EQ(static_cast<unsigned char>(utf8[i]) & 0xC0, 0x80) << byte;
    }
}

// Well-formed UTF-8 passes but for the controls; every byte of a malformed
// sequence is escaped on its own and the text after it is kept.
TEST(EscapeControlsTest, ControlsAndBytesThatAreNotUtf8BecomeHexEscapes) {
    // A C1 control is escaped by its code point, so C2 85 becomes \x85 and a stray byte 80 looks
    // the same as U+0080. The malformed rows include overlong forms (C0 80, E0 80 80), a surrogate
    // (ED A0 80), a value above U+10FFFF (F4 90 80 80) and sequences that break off early.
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
