#pragma once

// The texts of values that both tune formats share. A value that is not
// finite is a text: "NaN" for the quiet NaN 7fc00000, "Infinity",
// "-Infinity", or "nan:" and the 8 hex digits of its bits for every other NaN
// ("nan:ffc00000", "nan:7f800001"); in JSON a string.

#include <optional>
#include <string>
#include <string_view>

namespace ombrelux {

// Values are told apart and carried by their bits: a NaN converted to double
// and back, or compared, would lose its payload or its signalling bit.
bool IsFinite(float value);

// The text of a value that is not finite.
std::string NonFiniteText(float value);

// The value of a text of NonFiniteText's forms, hex digits of either case;
// nullopt for any other text. "nan:" and bits that are no NaN throw
// ETuneError at `place`.
std::optional<float> NonFiniteValue(std::string_view text, const std::string& place);

}  // namespace ombrelux
