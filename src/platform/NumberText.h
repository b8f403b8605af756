#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ombrelux {

// General number format: the value rounded to `precision` significant digits
// (half away from zero, on the exact decimal digits of the value), trailing
// zeros dropped, fixed notation for decimal exponents E (value = 0.ddd x 10^E)
// from -3 to `precision`, which is -3 to 7 for precision 7 ("1234.563",
// "0.0001"), scientific otherwise ("1.234568E7", "1E-5").
// Zero of either sign is "0"; NaN is "NAN", infinities "INF" and "-INF".
std::string FloatToStrGeneral(double value, int precision, char decimalSeparator);

// Plain decimal integer text: "-5", "0", "1234".
std::string IntToStr(std::int64_t value);

// Converts a number text written with `decimalSeparator`: optional blanks
// around it, an optional sign, digits with at most one decimal separator,
// an optional exponent (E or e, optional sign, digits), or NAN / INF.
// Throws EConvertError "'<text>' is not a valid floating point value", or
// "'<text>' is out of the range of a 64-bit floating point value" for a
// finite number beyond the double range. A number too small for the type
// reads as zero of its sign.
double StrToFloat(std::string_view text, char decimalSeparator);

// As StrToFloat, rounded once, directly to the nearest float32, so that the
// shortest text of a float32 always reads back as the same float32. A finite
// text beyond the float32 range throws EConvertError
// "'<text>' is out of the range of a 32-bit floating point value".
float StrToFloat32(std::string_view text, char decimalSeparator);

// The shortest decimal text ("." separator, no exponent where avoidable is
// not promised) that reads back as the same float32; "nan", "inf", "-inf".
std::string ShortestFloat32Text(float value);

// The float32's bits as 8 lowercase hex digits: 1500 is "44bb8000".
std::string Float32BitsHex(float value);

// The byte as 2 lowercase hex digits: 10 is "0a".
std::string HexByte(std::uint8_t byte);

}  // namespace ombrelux
