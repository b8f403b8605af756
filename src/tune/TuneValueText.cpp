#include "tune/TuneValueText.h"

#include <bit>
#include <charconv>
#include <system_error>

#include "platform/NumberText.h"
#include "tune/TuneDocument.h"
#include "tune/TuneMessages.h"

namespace ombrelux {

namespace {

constexpr std::uint32_t ExponentMask = 0x7f800000;
constexpr std::uint32_t FractionMask = 0x007fffff;
constexpr std::uint32_t QuietNaNBits = 0x7fc00000;
constexpr std::uint32_t InfinityBits = 0x7f800000;
constexpr std::uint32_t MinusInfinityBits = 0xff800000;
constexpr std::string_view NaNPrefix = "nan:";
constexpr std::size_t NaNDigits = 8;

// The whole of `text` as an unsigned number in `base`: digits only, no sign.
template <typename TNumber>
std::optional<TNumber> WholeNumber(std::string_view text, int base) {
    TNumber number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number, base);
    if (error != std::errc() || stop != end) return std::nullopt;
    return number;
}

}  // namespace

bool IsFinite(float value) { return (std::bit_cast<std::uint32_t>(value) & ExponentMask) != ExponentMask; }

std::string NonFiniteText(float value) {
    switch (std::bit_cast<std::uint32_t>(value)) {
        case QuietNaNBits:
            return "NaN";
        case InfinityBits:
            return "Infinity";
        case MinusInfinityBits:
            return "-Infinity";
        default:
            return std::string(NaNPrefix) + Float32BitsHex(value);
    }
}

std::optional<float> NonFiniteValue(std::string_view text, const std::string& place) {
    if (text == "NaN") return std::bit_cast<float>(QuietNaNBits);
    if (text == "Infinity") return std::bit_cast<float>(InfinityBits);
    if (text == "-Infinity") return std::bit_cast<float>(MinusInfinityBits);
    if (!text.starts_with(NaNPrefix) || text.size() != NaNPrefix.size() + NaNDigits) return std::nullopt;
    const auto bits = WholeNumber<std::uint32_t>(text.substr(NaNPrefix.size()), 16);
    if (!bits) return std::nullopt;
    if ((*bits & ExponentMask) != ExponentMask || (*bits & FractionMask) == 0)
        throw ETuneError(place, TuneProblem::NotANaN(std::string(text)));
    return std::bit_cast<float>(*bits);
}

float CellValue(std::string_view cell, const std::string& place) {
    if (const auto nonFinite = NonFiniteValue(cell, place)) return *nonFinite;
    const std::string expected = TuneProblem::ExpectedValue(TuneProblem::Quoted(std::string(cell)));
    // The converter's message quotes the cell, and would end at a NUL in it.
    if (cell.find('\0') != std::string_view::npos) throw ETuneError(place, expected);
    float value = 0;
    try {
        value = StrToFloat32(cell, '.');
    } catch (const EConvertError& error) {
        throw ETuneError(place, error.Message());
    }
    // The converter reads INF and NAN as well; a tune has texts of its own for these.
    if (!IsFinite(value)) throw ETuneError(place, expected);
    return value;
}

std::optional<std::uint8_t> ParseFlagByte(std::string_view text) {
    if (text.size() > 3) return std::nullopt;
    return WholeNumber<std::uint8_t>(text, 10);
}

}  // namespace ombrelux
