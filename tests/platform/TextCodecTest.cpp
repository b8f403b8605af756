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

}  // namespace
}  // namespace ombrelux
