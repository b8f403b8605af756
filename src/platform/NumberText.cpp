#include "platform/NumberText.h"

#include "platform/Exception.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <system_error>

namespace ombrelux {

namespace {

// The exact decimal expansion of any double has at most 767 significant
// digits, so asking for that many yields the exact digits, never rounded ones.
constexpr int kExactDigits = 767;

// Exponents beyond this are saturated while parsing: far past both ends of the
// double range, yet small enough that no sum of them overflows.
constexpr long long kExponentLimit = 1'000'000'000;

// A positive finite value as 0.Digits x 10^Exponent, Digits without leading zeros.
struct TDecimalDigits {
    std::string Digits;
    int Exponent = 0;
};

TDecimalDigits ExactDigits(double magnitude) {
    char buffer[kExactDigits + 32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, kExactDigits - 1);
    // Scientific form: d.ddd...e[+-]xx
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const auto e = text.find('e');
    TDecimalDigits decimal;
    decimal.Digits.reserve(kExactDigits);
    decimal.Digits += text[0];
    decimal.Digits.append(text.substr(2, e - 2));
    int exponent = 0;
    const auto exponentText = text.substr(e + 1);
    const char* first = exponentText.data() + (exponentText.front() == '+' ? 1 : 0);
    std::from_chars(first, exponentText.data() + exponentText.size(), exponent);
    decimal.Exponent = exponent + 1;
    return decimal;
}

// Rounds to `precision` digits, half away from zero: the first dropped digit
// alone decides, as the digits are exact.
void RoundDigits(TDecimalDigits& decimal, int precision) {
    auto& digits = decimal.Digits;
    const auto kept = static_cast<std::size_t>(precision);
    if (digits.size() > kept) {
        const bool roundUp = digits[kept] >= '5';
        digits.resize(kept);
        if (roundUp) {
            auto i = digits.size();
            while (i > 0 && digits[i - 1] == '9') {
                digits[i - 1] = '0';
                --i;
            }
            if (i == 0) {
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++decimal.Exponent;
            } else {
                ++digits[i - 1];
            }
        }
    }
    const auto last = digits.find_last_not_of('0');
    digits.resize(last + 1);
}

[[noreturn]] void ThrowNotAFloat(std::string_view text) {
    throw EConvertError(ShownText(text, "'") + " is not a valid floating point value");
}

[[noreturn]] void ThrowOutOfRange(std::string_view text, int bits) {
    throw EConvertError(ShownText(text, "'") + " is out of the range of a " + std::to_string(bits) +
                        "-bit floating point value");
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool EqualsIgnoringCase(std::string_view text, std::string_view upperWord) {
    if (text.size() != upperWord.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != upperWord[i])
            return false;
    }
    return true;
}

// The blanks around a number text are no part of it.
std::string_view WithoutBlanks(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// A number text read by the grammar: a copy in the form std::from_chars
// reads ("." separator, no "+" before the digits), so that neither the C
// locale nor the process locale plays any part, and what tells an overflow
// from an underflow when the value is out of range.
struct TReadNumber {
    std::string Normal;
    bool Negative = false;
    bool NonZeroDigit = false;
    // The decimal exponent of the leading non-zero digit, and the exponent
    // part (saturated at kExponentLimit).
    long long LeadExponent = 0;
    long long Exponent = 0;
};

// The sign at `i`, if there is one.
void ReadSign(std::string_view number, std::size_t& i, TReadNumber& read) {
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) {
        read.Negative = number[i] == '-';
        ++i;
    }
}

// INF after the sign, or NAN without one, in any case.
template <typename TFloat>
std::optional<TFloat> SpecialValue(std::string_view number, std::size_t afterSign, bool negative) {
    if (EqualsIgnoringCase(number.substr(afterSign), "INF"))
        return negative ? -std::numeric_limits<TFloat>::infinity() : std::numeric_limits<TFloat>::infinity();
    if (EqualsIgnoringCase(number, "NAN"))
        return std::numeric_limits<TFloat>::quiet_NaN();
    return std::nullopt;
}

// Digits with at most one decimal separator, from `i` on; false when there
// is no digit.
bool ReadDigits(std::string_view number, std::size_t& i, char decimalSeparator, TReadNumber& read) {
    if (read.Negative)
        read.Normal += '-';
    bool separatorSeen = false;
    std::size_t digitCount = 0;
    for (; i < number.size(); ++i) {
        const char c = number[i];
        if (IsDecimalDigit(c)) {
            read.Normal += c;
            ++digitCount;
            read.NonZeroDigit = read.NonZeroDigit || c != '0';
            if (read.NonZeroDigit && !separatorSeen)
                ++read.LeadExponent;
            else if (!read.NonZeroDigit && separatorSeen)
                --read.LeadExponent;
        } else if (c == decimalSeparator && !separatorSeen) {
            separatorSeen = true;
            read.Normal += '.';
        } else {
            break;
        }
    }
    return digitCount > 0;
}

// The exponent part at `i` (E or e, an optional sign, digits), if there is
// one; false when it has no digits.
bool ReadExponent(std::string_view number, std::size_t& i, TReadNumber& read) {
    if (i >= number.size() || (number[i] != 'E' && number[i] != 'e'))
        return true;
    read.Normal += 'e';
    ++i;
    bool exponentNegative = false;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) {
        exponentNegative = number[i] == '-';
        read.Normal += number[i];
        ++i;
    }
    std::size_t exponentDigits = 0;
    for (; i < number.size() && IsDecimalDigit(number[i]); ++i) {
        read.Normal += number[i];
        ++exponentDigits;
        if (read.Exponent < kExponentLimit)
            read.Exponent = read.Exponent * 10 + (number[i] - '0');
    }
    if (exponentNegative)
        read.Exponent = -read.Exponent;
    return exponentDigits > 0;
}

// The value of the number read; a value too small for the type is zero of
// its sign, one too large for it is refused.
template <typename TFloat>
TFloat ConvertedValue(const TReadNumber& read, std::string_view text) {
    constexpr int bits = static_cast<int>(sizeof(TFloat) * 8);
    const std::string& normal = read.Normal;
    TFloat value{};
    const auto result = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        const long long clampedLead = std::clamp(read.LeadExponent, -kExponentLimit, kExponentLimit);
        if (read.NonZeroDigit && clampedLead + read.Exponent > 0)
            ThrowOutOfRange(text, bits);
        return read.Negative ? -TFloat(0) : TFloat(0);
    }
    if (result.ec != std::errc() || result.ptr != normal.data() + normal.size())
        ThrowNotAFloat(text);
    return value;
}

template <typename TFloat>
TFloat ParseFloat(std::string_view text, char decimalSeparator) {
    const std::string_view number = WithoutBlanks(text);
    TReadNumber read;
    std::size_t i = 0;
    ReadSign(number, i, read);
    if (const std::optional<TFloat> special = SpecialValue<TFloat>(number, i, read.Negative))
        return *special;
    read.Normal.reserve(number.size());
    if (!ReadDigits(number, i, decimalSeparator, read) || !ReadExponent(number, i, read) || i != number.size())
        ThrowNotAFloat(text);
    return ConvertedValue<TFloat>(read, text);
}

}  // namespace

std::string FloatToStrGeneral(double value, int precision, char decimalSeparator) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";
    precision = std::clamp(precision, 1, kExactDigits);

    TDecimalDigits decimal = ExactDigits(std::fabs(value));
    RoundDigits(decimal, precision);
    const std::string& digits = decimal.Digits;
    const int e = decimal.Exponent;
    const int n = static_cast<int>(digits.size());

    std::string text;
    if (value < 0)
        text += '-';
    if (e >= -3 && e <= precision) {
        if (e >= 1) {
            if (n <= e) {
                text += digits;
                text.append(static_cast<std::size_t>(e - n), '0');
            } else {
                text.append(digits, 0, static_cast<std::size_t>(e));
                text += decimalSeparator;
                text.append(digits, static_cast<std::size_t>(e));
            }
        } else {
            text += '0';
            text += decimalSeparator;
            text.append(static_cast<std::size_t>(-e), '0');
            text += digits;
        }
    } else {
        text += digits[0];
        if (n > 1) {
            text += decimalSeparator;
            text.append(digits, 1);
        }
        text += 'E';
        text += std::to_string(e - 1);
    }
    return text;
}

std::string IntToStr(std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

double StrToFloat(std::string_view text, char decimalSeparator) { return ParseFloat<double>(text, decimalSeparator); }

float StrToFloat32(std::string_view text, char decimalSeparator) { return ParseFloat<float>(text, decimalSeparator); }

std::string ShortestFloat32Text(float value) {
    if (std::isnan(value))
        return "nan";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string Float32BitsHex(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) text += HexByte(static_cast<std::uint8_t>(bits >> shift));
    return text;
}

std::string HexByte(std::uint8_t byte) {
    static constexpr char Hex[] = "0123456789abcdef";
    return {Hex[byte >> 4], Hex[byte & 0xF]};
}

}  // namespace ombrelux
