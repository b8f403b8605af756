/*
 * Checks conversions between floating point numbers and text in both directions, along with plain
 * integer text and the hex form of a float32's bits. Table suites feed rows through one shared
 * test body, while single tests cover results that need more than one comparison. Refusals are
 * compared by exact message: a helper runs the conversion and hands back the text of the thrown
 * EConvertError. Round-trip tests then format a value and parse the result, so the formatter and
 * the parsers have to agree on separators, exponents and the names of infinity and NaN.
 */
#include "platform/NumberText.h"

#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace ombrelux {
namespace {

struct TFormatCase {
    double Value;
    // Counts significant digits, not decimals: 1234.5625 at 7 gives "1234.563", with four digits
    // before the separator and three after.
    int Precision;
    char Separator;
    const char* Text;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type. Hexfloat prints the exact stored value, which matters for rows such as 1.005 that
// lie just beside a tie.
void PrintTo(const TFormatCase& c, std::ostream* out) {
    *out << std::hexfloat << c.Value << " precision " << c.Precision << " '" << c.Separator << "'";
}

class FloatToStrGeneralTest : public testing::TestWithParam<TFormatCase> {};

// Runs once for each row of the suites instantiated for this fixture. A further table needs only
// its own prefix, distinct from the others.
TEST_P(FloatToStrGeneralTest, GivesTheGeneralNumberText) {
    const auto& c = GetParam();
    EXPECT_EQ(FloatToStrGeneral(c.Value, c.Precision, c.Separator), c.Text);
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Seven digits hide the binary fraction of a float32, so 3.7f reads "3.7". 12345678 has eight
// integer digits, so it moves to exponent form and its mantissa 1.2345678 rounds to 1.234568.
// Negative zero loses its sign and gives "0".
INSTANTIATE_TEST_SUITE_P(
    StoredFloat32Values, FloatToStrGeneralTest,
    testing::Values(TFormatCase{3.7f, 7, '.', "3.7"}, TFormatCase{1.35f, 7, '.', "1.35"},
                    TFormatCase{0.5f, 7, '.', "0.5"}, TFormatCase{120.0f, 7, '.', "120"},
                    TFormatCase{1234.7f, 7, '.', "1234.7"}, TFormatCase{1234.5625f, 7, '.', "1234.563"},
                    TFormatCase{1234567.0f, 7, '.', "1234567"}, TFormatCase{12345678.0f, 7, '.', "1.234568E7"},
                    TFormatCase{0.0001f, 7, '.', "0.0001"}, TFormatCase{0.00001f, 7, '.', "1E-5"},
                    TFormatCase{-2.25f, 7, '.', "-2.25"}, TFormatCase{0.1f, 7, '.', "0.1"},
                    TFormatCase{0.0f, 7, '.', "0"}, TFormatCase{-0.0f, 7, '.', "0"},
                    TFormatCase{1500.0f, 7, '.', "1500"}, TFormatCase{-5.5f, 7, '.', "-5.5"}));

// A tie rounds away from zero, and only the exact digits decide: 1.005,
// 999999.95 and 0.99999995 are stored just below the tie, so they round down.
INSTANTIATE_TEST_SUITE_P(
    Rounding, FloatToStrGeneralTest,
    testing::Values(TFormatCase{-1234.5625, 7, '.', "-1234.563"}, TFormatCase{2.5, 1, '.', "3"},
                    TFormatCase{0.125, 2, '.', "0.13"}, TFormatCase{1.005, 3, '.', "1"},
                    TFormatCase{999999.95, 7, '.', "999999.9"}, TFormatCase{1234.56249999, 7, '.', "1234.562"},
                    TFormatCase{9999999.5, 7, '.', "1E7"}, TFormatCase{-9999999.5, 7, '.', "-1E7"},
                    TFormatCase{9999999.4, 7, '.', "9999999"}, TFormatCase{0.99999995, 7, '.', "0.9999999"},
                    TFormatCase{0.999999951, 7, '.', "1"},
                    TFormatCase{0.00099999995, 7, '.', "0.001"}, TFormatCase{99999.995, 7, '.', "99999.99"}));

// Fixed notation starts at 0.0001 and ends where the integer part needs more digits than the
// precision: at 7 digits 9999999 stays fixed and 10000000 becomes "1E7". Rounding comes before
// this choice, which is why 9999999.5 in the rounding table also gives "1E7". Trailing zeros are
// dropped, and the exponent has neither a plus sign nor padding.
INSTANTIATE_TEST_SUITE_P(
    ExponentBoundaries, FloatToStrGeneralTest,
    testing::Values(TFormatCase{0.001, 7, '.', "0.001"}, TFormatCase{0.0001, 7, '.', "0.0001"},
                    TFormatCase{0.00012345, 7, '.', "0.00012345"}, TFormatCase{0.00009999, 7, '.', "9.999E-5"},
                    TFormatCase{0.00001, 7, '.', "1E-5"}, TFormatCase{1e-10, 7, '.', "1E-10"},
                    TFormatCase{9999999.0, 7, '.', "9999999"}, TFormatCase{10000000.0, 7, '.', "1E7"},
                    TFormatCase{12345670.0, 7, '.', "1.234567E7"}, TFormatCase{1.5e20, 7, '.', "1.5E20"},
                    TFormatCase{-1.5e-20, 7, '.', "-1.5E-20"}, TFormatCase{1e100, 7, '.', "1E100"}));

// The separator replaces the decimal point in fixed and exponent form alike. It is left out when
// no fraction remains, as in "120", and digits are not grouped.
INSTANTIATE_TEST_SUITE_P(
    CommaSeparator, FloatToStrGeneralTest,
    testing::Values(TFormatCase{3.7f, 7, ',', "3,7"}, TFormatCase{12345678.0f, 7, ',', "1,234568E7"},
                    TFormatCase{0.0001f, 7, ',', "0,0001"}, TFormatCase{-2.25, 7, ',', "-2,25"},
                    TFormatCase{120.0, 7, ',', "120"}));

// With 15 digits a float32's binary fraction shows; fixed notation reaches
// up to the precision.
INSTANTIATE_TEST_SUITE_P(
    Precision15, FloatToStrGeneralTest,
    testing::Values(TFormatCase{3.7f, 15, '.', "3.70000004768372"}, TFormatCase{1234.7f, 15, '.', "1234.69995117188"},
                    TFormatCase{0.1, 15, '.', "0.1"}, TFormatCase{12345678.0, 15, '.', "12345678"},
                    TFormatCase{123456789012345.0, 15, '.', "123456789012345"},
                    TFormatCase{1234567890123456.0, 15, '.', "1.23456789012346E15"},
                    TFormatCase{1e15, 15, '.', "1E15"}, TFormatCase{0.00001, 15, '.', "1E-5"}));

// The smallest and largest magnitudes, including subnormals: float32 min minus denorm_min is the
// largest subnormal float32. Infinity keeps its sign, and the special names are in upper case.
INSTANTIATE_TEST_SUITE_P(
    Extremes, FloatToStrGeneralTest,
    testing::Values(TFormatCase{std::numeric_limits<float>::max(), 7, '.', "3.402823E38"},
                    TFormatCase{-std::numeric_limits<float>::max(), 7, '.', "-3.402823E38"},
                    TFormatCase{std::numeric_limits<float>::denorm_min(), 7, '.', "1.401298E-45"},
                    TFormatCase{std::numeric_limits<float>::min() - std::numeric_limits<float>::denorm_min(), 7, '.',
                                "1.175494E-38"},
                    TFormatCase{std::numeric_limits<double>::denorm_min(), 7, '.', "4.940656E-324"},
                    TFormatCase{std::numeric_limits<double>::max(), 7, '.', "1.797693E308"},
                    TFormatCase{std::numeric_limits<double>::quiet_NaN(), 7, '.', "NAN"},
                    TFormatCase{kInf, 7, '.', "INF"}, TFormatCase{-kInf, 7, '.', "-INF"}));

// A precision far above the number of existing digits must not pad the text with zeros.
TEST(FloatToStrGeneral, GivesAllExactDigitsOfTheSmallestDoubleAtHugePrecisions) {
    // 2^-1074 has 751 significant digits, the last ones ...265625.
    const std::string text = FloatToStrGeneral(std::numeric_limits<double>::denorm_min(), 5000, '.');
    // One digit and the separator, 750 more digits, then the five characters of the exponent make
    // 757. This is an ASSERT because on a text shorter than 11 characters the subtraction below
    // would wrap around and substr would throw.
    ASSERT_EQ(text.size(), std::string("4.").size() + 750 + std::string("E-324").size());
    // These 20 characters hold 19 digits, more than the 17 that suffice to identify a double, so
    // the digits must come from the exact value.
    EXPECT_EQ(text.substr(0, 20), "4.940656458412465441");
    EXPECT_EQ(text.substr(text.size() - 11), "265625E-324");
}

// At least one significant digit is kept, so 3.7 rounds to "4" for both zero and negative
// precisions.
TEST(FloatToStrGeneral, TreatsAPrecisionBelowOneAsOne) {
    EXPECT_EQ(FloatToStrGeneral(3.7, 0, '.'), "4");
    EXPECT_EQ(FloatToStrGeneral(3.7, -5, '.'), "4");
}

TEST(IntToStr, WritesPlainDecimalIntegers) {
    EXPECT_EQ(IntToStr(-5), "-5");
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(1234), "1234");
    // The magnitude 9223372036854775808 does not fit in an int64, so an implementation cannot
    // simply negate the value and write its digits.
    EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
}

// One accepted text and the double it must give. A NaN in Value means that any NaN is the right
// result.
struct TParseCase {
    const char* Text;
    char Separator;
    double Value;
};

void PrintTo(const TParseCase& c, std::ostream* out) { *out << "\"" << c.Text << "\" '" << c.Separator << "'"; }

class StrToFloatAcceptsTest : public testing::TestWithParam<TParseCase> {};

TEST_P(StrToFloatAcceptsTest, ReadsTheNumber) {
    const auto& c = GetParam();
    const double value = StrToFloat(c.Text, c.Separator);
    // NaN compares unequal to itself, so EXPECT_EQ would fail even on a correct result.
    if (std::isnan(c.Value)) {
        EXPECT_TRUE(std::isnan(value));
    } else {
        EXPECT_EQ(value, c.Value);
        // 0.0 and -0.0 compare equal, so the sign needs its own check; without it "-0" and
        // "-1e-400" could lose their minus unnoticed.
        EXPECT_EQ(std::signbit(value), std::signbit(c.Value));
    }
}

// Spaces and tabs around the number are ignored, and digits may be missing on one side of the
// separator. Results too small for a double become a zero with the sign of the text instead of an
// error. Two exponents exceed even a 64-bit integer: with zero digits before it the result stays
// zero, and with a minus it underflows to zero.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToFloatAcceptsTest,
    testing::Values(TParseCase{"1234", '.', 1234}, TParseCase{"1234.5", '.', 1234.5}, TParseCase{"3.7", '.', 3.7},
                    TParseCase{"3,7", ',', 3.7}, TParseCase{"0001500", '.', 1500}, TParseCase{"1500.", '.', 1500},
                    TParseCase{".5", '.', 0.5}, TParseCase{"-.5", '.', -0.5}, TParseCase{"+4", '.', 4},
                    TParseCase{"-0", '.', -0.0}, TParseCase{"  3.7  ", '.', 3.7}, TParseCase{"\t-2.25\t", '.', -2.25},
                    TParseCase{"1.234568E7", '.', 1.234568e7}, TParseCase{"1,234568E7", ',', 1.234568e7},
                    TParseCase{"1E-5", '.', 1e-5}, TParseCase{"1e+3", '.', 1000}, TParseCase{"1.e2", '.', 100},
                    TParseCase{"4.940656E-324", '.', 4.940656e-324}, TParseCase{"1e308", '.', 1e308},
                    TParseCase{"1e-400", '.', 0.0}, TParseCase{"-1e-400", '.', -0.0},
                    TParseCase{"0e999999999999999999999", '.', 0.0}, TParseCase{"1e-99999999999999999999", '.', 0.0},
                    TParseCase{"NAN", '.', std::numeric_limits<double>::quiet_NaN()},
                    TParseCase{"nan", ',', std::numeric_limits<double>::quiet_NaN()}, TParseCase{"INF", '.', kInf},
                    TParseCase{"-INF", '.', -kInf}, TParseCase{"+inf", '.', kInf}, TParseCase{" -Inf ", '.', -kInf}));

// The length of a text must not decide its value. The first text is 1e-401, far below the smallest
// double, so it gives zero; the second has 301 digits and is still in range; in the third, 300
// leading zeros add nothing to 2.5.
TEST(StrToFloat, ReadsLongDigitTextsExactly) {
    EXPECT_EQ(StrToFloat("0." + std::string(400, '0') + "1", '.'), 0.0);
    EXPECT_EQ(StrToFloat("1" + std::string(300, '0'), '.'), 1e300);
    EXPECT_EQ(StrToFloat(std::string(300, '0') + "2.5", '.'), 2.5);
}

// One text that both parsers must refuse. Text is a std::string so that the test can join it with
// the quotes of the expected message.
struct TRefusedCase {
    std::string Text;
    char Separator;
};

void PrintTo(const TRefusedCase& c, std::ostream* out) { *out << "\"" << c.Text << "\" '" << c.Separator << "'"; }

class StrToFloatRefusesTest : public testing::TestWithParam<TRefusedCase> {};

// Runs the callable and returns the message of its EConvertError. A normal return gives a marker
// text, so a missing refusal fails the comparison readably. Any other exception type passes
// through and GoogleTest reports it as a failure.
template <typename TConvert>
std::string ConversionError(TConvert convert) {
    try {
        convert();
    } catch (const EConvertError& error) {
        return error.Message();
    }
    return "(no error)";
}

TEST_P(StrToFloatRefusesTest, ThrowsTheConversionErrorNamingTheText) {
    const auto& c = GetParam();
    // The message quotes the text untrimmed, so " 1..2 " keeps its spaces, and both parsers use
    // the same wording.
    const std::string expected = "'" + c.Text + "' is not a valid floating point value";
    EXPECT_EQ(ConversionError([&] { StrToFloat(c.Text, c.Separator); }), expected);
    EXPECT_EQ(ConversionError([&] { StrToFloat32(c.Text, c.Separator); }), expected);
}

// A separator other than the chosen one is refused, as are spaces inside the number or after its
// sign. Trimming covers neither a newline nor the no-break space of the last row. That literal is
// split because the digit 1 would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToFloatRefusesTest,
    testing::Values(TRefusedCase{"", '.'}, TRefusedCase{"   ", '.'}, TRefusedCase{"1..2", '.'},
                    TRefusedCase{"1.2.3", '.'}, TRefusedCase{"1,5", '.'}, TRefusedCase{"3.8", ','},
                    TRefusedCase{"1,,2", ','}, TRefusedCase{"0x10", '.'}, TRefusedCase{"1 2", '.'},
                    TRefusedCase{" 1..2 ", '.'}, TRefusedCase{"-", '.'}, TRefusedCase{"+", '.'},
                    TRefusedCase{".", '.'}, TRefusedCase{"-.", '.'}, TRefusedCase{"--1", '.'},
                    TRefusedCase{"+-1", '.'}, TRefusedCase{"1-", '.'}, TRefusedCase{"- 1", '.'},
                    TRefusedCase{"e5", '.'}, TRefusedCase{"1e", '.'}, TRefusedCase{"1e+", '.'},
                    TRefusedCase{"1e5.5", '.'}, TRefusedCase{"1E 5", '.'}, TRefusedCase{"12a", '.'},
                    TRefusedCase{"a12", '.'}, TRefusedCase{"1 000", '.'}, TRefusedCase{"INFINITY", '.'},
                    TRefusedCase{"-NAN", '.'}, TRefusedCase{"NA", '.'}, TRefusedCase{"1\n", '.'},
                    TRefusedCase{"\xC2\xA0" "1", '.'}));

// Well-formed numbers that are too large get a message of their own, apart from that for malformed
// texts. In the long case 200 of the 402 bytes are shown: the space, the 1 and 198 zeros.
TEST(StrToFloat, RefusesFiniteNumbersBeyondTheDoubleRange) {
    const std::string texts[] = {"1e309", "-1e400", "1e99999999999999999999"};
    for (const std::string& text : texts) {
        EXPECT_EQ(ConversionError([&] { StrToFloat(text, '.'); }),
                  "'" + text + "' is out of the range of a 64-bit floating point value");
    }
    // A long text is named cut, with its length.
    EXPECT_EQ(ConversionError([&] { StrToFloat(" 1" + std::string(400, '0'), '.'); }),
              "' 1" + std::string(198, '0') +
                  "\u2026' (402 bytes) is out of the range of a 64-bit floating point value");
}

TEST(StrToFloat32, RoundsOnceToTheNearestFloat32) {
    // Just above the midpoint between 1 and the next float32; through double
    // it would land on the midpoint and round down to 1.
    EXPECT_EQ(StrToFloat32("1.0000000596046448", '.'), 1.00000011920928955078125f);
    // Shows the double rounding that StrToFloat32 has to avoid: the text lies about 2.5e-17 above
    // the midpoint 1 + 2^-24, closer than doubles are spaced there, so the double is the midpoint
    // itself and the cast goes to the even neighbour, 1.
    EXPECT_EQ(static_cast<float>(StrToFloat("1.0000000596046448", '.')), 1.0f);
    EXPECT_EQ(StrToFloat32("3.7", '.'), 3.7f);
    EXPECT_EQ(StrToFloat32("3,7", ','), 3.7f);
    EXPECT_EQ(StrToFloat32("1234.5625", '.'), 1234.5625f);
    // The text is slightly above the largest float32, about 3.40282347e38, but still rounds to it,
    // so it is no overflow.
    EXPECT_EQ(StrToFloat32("3.4028235e38", '.'), std::numeric_limits<float>::max());
    EXPECT_EQ(StrToFloat32("1e-45", '.'), std::numeric_limits<float>::denorm_min());
    // Half the smallest subnormal is about 7.006e-46. This text lies above it and rounds up; 7e-46
    // on the next line lies below it and rounds to zero.
    EXPECT_EQ(StrToFloat32("7.1e-46", '.'), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(StrToFloat32("7e-46", '.'), 0.0f);
    EXPECT_TRUE(std::signbit(StrToFloat32("-1e-50", '.')));
    EXPECT_EQ(StrToFloat32("-inf", '.'), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(StrToFloat32("NaN", '.')));
}

TEST(StrToFloat32, RefusesFiniteNumbersBeyondTheFloat32Range) {
    for (const std::string text : {"3.4028236e38", "-3.5e38", "1e39", "1e309", "1e99999999999999999999"}) {
        EXPECT_EQ(ConversionError([&] { StrToFloat32(text, '.'); }),
                  "'" + text + "' is out of the range of a 32-bit floating point value");
    }
}

// A user may type any text the display shows into a field; the save must
// read it back close to the value it came from.
TEST(StrToFloat, ReadsBackEveryGeneralText) {
    // The literal 9999999.5f is stored as 10000000, since float32 values are 1 apart at that size,
    // so its text is "1E7".
    const std::vector<float> values = {3.7f,
                                       -2.25f,
                                       1234.5625f,
                                       12345678.0f,
                                       0.00001f,
                                       0.0001f,
                                       9999999.5f,
                                       std::numeric_limits<float>::max(),
                                       -std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::min(),
                                       0.0f,
                                       -0.0f};
    for (const float value : values) {
        for (const char separator : {'.', ','}) {
            const std::string text = FloatToStrGeneral(value, 7, separator);
            SCOPED_TRACE(text);
            const double back = StrToFloat(text, separator);
            // Rounding to seven digits moves a value by at most half a unit of the seventh digit,
            // a relative 5e-7 when the mantissa is near 1. For zero the tolerance is zero, so the
            // match must be exact.
            EXPECT_NEAR(back, value, std::fabs(value) * 5e-7);
            // The text of the largest float32, "3.402823E38", is rounded down and so stays in
            // range; a text rounded up could be refused here.
            EXPECT_NO_THROW(StrToFloat32(text, separator));
        }
    }
    EXPECT_TRUE(std::isnan(StrToFloat(FloatToStrGeneral(std::nan(""), 7, '.'), '.')));
    EXPECT_EQ(StrToFloat(FloatToStrGeneral(kInf, 7, '.'), '.'), kInf);
    EXPECT_EQ(StrToFloat(FloatToStrGeneral(-kInf, 7, '.'), '.'), -kInf);
}

// Gives the digits that identify the float32, so 3.7f is "3.7" and not its longer double
// expansion. The special names are in lower case, unlike those of the general format, and NaN has
// no sign.
TEST(ShortestFloat32Text, GivesShortTexts) {
    EXPECT_EQ(ShortestFloat32Text(3.7f), "3.7");
    EXPECT_EQ(ShortestFloat32Text(1500.0f), "1500");
    EXPECT_EQ(ShortestFloat32Text(-2.25f), "-2.25");
    EXPECT_EQ(ShortestFloat32Text(0.0f), "0");
    EXPECT_EQ(ShortestFloat32Text(std::numeric_limits<float>::quiet_NaN()), "nan");
    EXPECT_EQ(ShortestFloat32Text(-std::numeric_limits<float>::quiet_NaN()), "nan");
    EXPECT_EQ(ShortestFloat32Text(std::numeric_limits<float>::infinity()), "inf");
    EXPECT_EQ(ShortestFloat32Text(-std::numeric_limits<float>::infinity()), "-inf");
}

// Random bit patterns reach every exponent, including subnormals, which evenly spread values would
// hardly do. The fixed seed makes a failure repeatable.
TEST(ShortestFloat32Text, ReadsBackAsTheSameFloat32) {
    std::mt19937 random(20240601);
    for (int i = 0; i < 200000; ++i) {
        const auto bits = static_cast<std::uint32_t>(random());
        const float value = std::bit_cast<float>(bits);
        // The text "nan" cannot carry the sign and payload bits of a NaN, so the comparison of
        // bits below would fail for it.
        if (!std::isfinite(value))
            continue;
        const std::string text = ShortestFloat32Text(value);
        // Comparing bits also tells -0.0 from 0.0. The ASSERT stops at the first mismatch instead
        // of reporting thousands.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(StrToFloat32(text, '.')), bits) << text;
    }
    // Edge values that the random draw may miss. 16777217 is 2^24 + 1, which a float32 cannot
    // hold; the literal is stored as 16777216.
    for (const float value : {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                              std::numeric_limits<float>::max(), -0.0f, 0.1f, 16777217.0f}) {
        const std::string text = ShortestFloat32Text(value);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(StrToFloat32(text, '.')), std::bit_cast<std::uint32_t>(value)) << text;
    }
}

// The sign bit comes first and leading zeros are kept. For 12.5 = 1.5625 * 2^3 the biased exponent
// is 130, which gives 41000000, and the fraction 0.5625 adds 480000, making "41480000".
TEST(Float32BitsHex, GivesEightLowercaseHexDigits) {
    EXPECT_EQ(Float32BitsHex(1500.0f), "44bb8000");
    EXPECT_EQ(Float32BitsHex(1300.0f), "44a28000");
    EXPECT_EQ(Float32BitsHex(12.5f), "41480000");
    EXPECT_EQ(Float32BitsHex(0.0f), "00000000");
    EXPECT_EQ(Float32BitsHex(-0.0f), "80000000");
    EXPECT_EQ(Float32BitsHex(std::numeric_limits<float>::denorm_min()), "00000001");
    EXPECT_EQ(Float32BitsHex(-std::numeric_limits<float>::infinity()), "ff800000");
}

}  // namespace
}  // namespace ombrelux
