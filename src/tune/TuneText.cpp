#include "tune/TuneText.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "data/Messages.h"
#include "platform/NumberText.h"

namespace ombrelux {

namespace {

void AppendHexEscape(std::string& text, const char* prefix, unsigned char value) {
    static constexpr char Hex[] = "0123456789abcdef";
    text += prefix;
    text += Hex[value >> 4];
    text += Hex[value & 0xF];
}

// The length of the well-formed UTF-8 sequence that `text` starts with, 0 when
// it starts with none: no overlong form, no surrogate, nothing above U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text) {
    const auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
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
    if (text.size() < length || byte(1) < secondLow || byte(1) > secondHigh) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

// U+0080 to U+009F are the two bytes C2 80 to C2 9F.
bool IsC1Control(std::string_view sequence) {
    return sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xC2 &&
           static_cast<unsigned char>(sequence[1]) <= 0x9F;
}

}  // namespace

std::string EscapeControls(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = byte < 0x80 ? 1 : Utf8SequenceLength(text.substr(i));
        const std::string_view sequence = text.substr(i, length);
        if (length == 0 || byte < 0x20 || byte == 0x7F) {
            AppendHexEscape(result, "\\x", byte);
        } else if (IsC1Control(sequence)) {
            AppendHexEscape(result, "\\x", static_cast<unsigned char>(sequence[1]));
        } else {
            result += sequence;
        }
        i += length == 0 ? 1 : length;
    }
    return result;
}

std::string NamingFile(const std::string& path, const std::string& message) {
    return message.find(path) == std::string::npos ? path + ": " + message : message;
}

std::string WithReason(const std::string& message, const std::string& reason) {
    return reason.empty() ? message : message + ": " + reason;
}

std::string HexByte(std::uint8_t byte) {
    static constexpr char Hex[] = "0123456789abcdef";
    return {Hex[byte >> 4], Hex[byte & 0xF]};
}

// A whole number goes in as the integer that the shortest text stands for, so
// that a large one keeps its few digits (1.2345679e17, stored as
// 123456790519087104, is written 123456790000000000); any other value as the
// float32 itself.
TJson ValueJson(float value) {
    if (!std::isfinite(value)) return nullptr;
    const std::string text = ShortestFloat32Text(value);
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        throw Exception(TuneMessage::NumberTextUnread(text));
    if (number == std::trunc(number) && std::fabs(number) < 9.0e18 && !(number == 0 && std::signbit(number)))
        return static_cast<std::int64_t>(number);
    return value;
}

// The dumped text is valid UTF-8, and outside its strings it is ASCII without
// DEL, so every 7F byte and every C2 80 to C2 9F pair lies inside a string.
std::string JsonText(const TJson& json) {
    const std::string dumped = json.dump(2, ' ', false, TJson::error_handler_t::replace);
    std::string text;
    text.reserve(dumped.size());
    for (std::size_t i = 0; i < dumped.size(); ++i) {
        const std::string_view rest = std::string_view(dumped).substr(i, 2);
        if (static_cast<unsigned char>(dumped[i]) == 0x7F) {
            AppendHexEscape(text, "\\u00", 0x7F);
        } else if (IsC1Control(rest)) {
            AppendHexEscape(text, "\\u00", static_cast<unsigned char>(rest[1]));
            ++i;
        } else {
            text += dumped[i];
        }
    }
    return text;
}

}  // namespace ombrelux
