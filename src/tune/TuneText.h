#pragma once

// Texts and JSON shared by the tune operations and the command-line tool:
// their errors and the JSON numbers they write.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Exception.h"
#include "platform/TextCodec.h"

namespace ombrelux {

// JSON written by the program. Numbers with a fraction are held as float32,
// so that the writer prints the shortest text that reads back as the same
// float32 (a double in between would sometimes print 17 digits).
using TJson =
    nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// Tunes, reports and the command line read and write numbers with the full
// stop whatever the locale, so that scripts get the same text everywhere.
inline constexpr char ToolDecimalSeparator = '.';

// A file, a car, a field or a value that an operation cannot take: the whole
// message, naming the file where there is one. It is held with its control
// characters escaped, so that what() is the whole text: a NUL from a tune's
// name would end it early.
class EInputError : public Exception {
public:
    explicit EInputError(const std::string& message) : Exception(EscapeControls(message)) {}
};

// The editor's messages that do not name the file get its path in front.
std::string NamingFile(const std::string& path, const std::string& message);
// "<message>: <the system's reason>", as file errors are worded here; the
// message alone when there is no reason.
std::string WithReason(const std::string& message, const std::string& reason);

// The shortest decimal that reads back as the same float32, as a JSON number:
// a whole number as an integer (1500, not 1500.0), null when not finite.
TJson ValueJson(float value);
// The document indented by 2. Every control character in a string is
// escaped as \u00XX, U+007F and U+0080 to U+009F included, and bytes that are
// not UTF-8 become U+FFFD.
std::string JsonText(const TJson& json);

}  // namespace ombrelux
