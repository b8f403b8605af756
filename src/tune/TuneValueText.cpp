/*
 * Turns float32 values that are not finite into texts and back, working on the bit pattern
 * throughout. NonFiniteText and NonFiniteValue share the constants below, so a text written by one
 * reads back in the other as the identical bits. A caller asks IsFinite first: NonFiniteText would
 * give a finite value the "nan:" form too, which NonFiniteValue then refuses by throwing.
 */
#include "tune/TuneValueText.h"

#include <bit>
#include <charconv>
#include <cstdint>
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
    // The length must match exactly, so "nan:7fc0" is just another unknown text and not an error.
    if (!text.starts_with(NaNPrefix) || text.size() != NaNPrefix.size() + NaNDigits) return std::nullopt;
    // Hex digits only: from_chars takes no sign or prefix into an unsigned number.
    std::uint32_t bits = 0;
    const auto [end, error] = std::from_chars(text.data() + NaNPrefix.size(), text.data() + text.size(), bits, 16);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // All exponent bits set with a zero fraction is an infinity, so "nan:7f800000" throws, as does
    // "nan:3f800000" (1.0), while "nan:7f800001" passes.
    if ((bits & ExponentMask) != ExponentMask || (bits & FractionMask) == 0)
        throw ETuneError(place, TuneProblem::NotANaN(std::string(text)));
    return std::bit_cast<float>(bits);
}

}  // namespace ombrelux
