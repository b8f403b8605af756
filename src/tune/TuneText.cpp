#include "tune/TuneText.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "platform/NumberText.h"
#include "tune/TuneMessages.h"

namespace ombrelux {

std::string NamingFile(const std::string& path, const std::string& message) {
    return message.find(path) == std::string::npos ? path + ": " + message : message;
}

std::string WithReason(const std::string& message, const std::string& reason) {
    return reason.empty() ? message : message + ": " + reason;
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
// The text between them is copied whole: an export of 20,000 cars is 20 MB.
std::string JsonText(const TJson& json) {
    const std::string dumped = json.dump(2, ' ', false, TJson::error_handler_t::replace);
    constexpr std::string_view Starts = "\x7F\xC2";
    std::string text;
    text.reserve(dumped.size());
    std::size_t copied = 0;
    for (std::size_t at = dumped.find_first_of(Starts); at != std::string::npos;
         at = dumped.find_first_of(Starts, at + 1)) {
        const std::string_view rest = std::string_view(dumped).substr(at, 2);
        if (static_cast<unsigned char>(dumped[at]) == 0x7F) {
            text.append(dumped, copied, at - copied) += "\\u00" + HexByte(0x7F);
            copied = at + 1;
        } else if (StartsWithC1Control(rest)) {
            text.append(dumped, copied, at - copied) += "\\u00" + HexByte(static_cast<std::uint8_t>(rest[1]));
            copied = at + 2;
            ++at;
        }
    }
    return text.append(dumped, copied);
}

}  // namespace ombrelux
