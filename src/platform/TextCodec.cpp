/*
 * Turns bytes into UTF-8 fit for one-line output, keeping no state between calls. One path decodes
 * single-byte text through a table of 128 code points. Another walks text that should already be
 * UTF-8, passes well-formed sequences through and writes controls and stray bytes as hex escapes.
 * Quoting for messages is separate: it shortens a long text but escapes nothing, so a caller that
 * needs both must do both.
 */
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstdint>

#include "platform/NumberText.h"

namespace ombrelux {

namespace {

// Code points of the bytes 0x80 to 0xFF.
constexpr std::uint16_t kUpperHalf[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  //
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  //
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  //
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  //
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  //
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  //
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  //
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  //
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  //
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  //
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  //
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  //
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  //
};

// Cuts the code point into groups of six bits behind a lead byte that tells the length; 16 bits
// never need more than three bytes. 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& text, std::uint16_t codePoint) {
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence that `text` starts with, 0 when
// it starts with none: no overlong form, no surrogate, nothing above U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text) {
    // The first byte is read without a size check, so `text` must not be empty. The cast matters
    // where char is signed: bytes from 0x80 up would compare as negative.
    const auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // Only the second byte's range depends on the lead. After E0 a second byte below A0 would be
    // an overlong form, and after ED one above 9F a surrogate. F0 and F4 are narrowed likewise, to
    // stay from U+10000 to U+10FFFF.
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) secondLow = 0xA0;
        if (lead == 0xED) secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) secondLow = 0x90;
        if (lead == 0xF4) secondHigh = 0x8F;
    } else {
        return 0;
    }
    // The size test has to come first: it guards the reads of the second byte here and of the
    // later ones in the loop.
    if (text.size() < length || byte(1) < secondLow || byte(1) > secondHigh) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

}  // namespace

std::string Windows1250ToUtf8(std::string_view text) {
    // An ASCII text is its own UTF-8 and is copied whole: the loader decodes
    // one name for every record.
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (std::all_of(text.begin(), text.end(), ascii)) return std::string(text);
    std::string utf8;
    utf8.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            utf8 += c;
        else
            AppendUtf8(utf8, kUpperHalf[byte - 0x80]);
    }
    return utf8;
}

void AppendEscapedControls(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += text[i++];
            continue;
        }
        // A length of 0 marks a byte that starts no well-formed sequence. That byte alone is
        // escaped and the next one is examined afresh, so E2 82 41 comes out as \xe2\x82A.
        const std::size_t length = byte < 0x80 ? 1 : Utf8SequenceLength(text.substr(i));
        const std::string_view sequence = text.substr(i, length);
        if (length == 0 || byte < 0x80) {
            out += "\\x" + HexByte(byte);
        } else if (StartsWithC1Control(sequence)) {
            // Behind the lead C2 the second byte equals the code point: C2 85 is U+0085 and is
            // written \x85.
            out += "\\x" + HexByte(static_cast<std::uint8_t>(sequence[1]));
        } else {
            out += sequence;
        }
        i += length == 0 ? 1 : length;
    }
}

std::string EscapeControls(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    AppendEscapedControls(result, text);
    return result;
}

std::string ShownText(std::string_view text, std::string_view quote) {
    std::string shown(quote);
    if (text.size() <= ShownTextLimit) {
        shown.append(text).append(quote);
        return shown;
    }
    // The text is longer than the limit here, so `text[cut]` exists. With a three-byte character
    // at bytes 199 to 201, the cut moves from 200 back to 199.
    std::size_t cut = ShownTextLimit;
    // UTF-8 continuation bytes are 10xxxxxx: the cut goes before a character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    shown.append(text.substr(0, cut)).append("\u2026").append(quote);
    return shown + " (" + std::to_string(text.size()) + " bytes)";
}

bool StartsWithC1Control(std::string_view text) {
    if (text.size() < 2) return false;
    const auto lead = static_cast<unsigned char>(text[0]);
    const auto second = static_cast<unsigned char>(text[1]);
    return lead == 0xC2 && second >= 0x80 && second <= 0x9F;
}

}  // namespace ombrelux
