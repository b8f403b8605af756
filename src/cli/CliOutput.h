#pragma once

// What the commands of ombrelux-cli share: their errors and the texts and
// JSON they print.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "data/CarRecord.h"
#include "data/FieldCatalogue.h"
#include "platform/Exception.h"
#include "platform/TextCodec.h"
#include "tune/TuneText.h"
#include "tune/VehicleSession.h"

namespace ombrelux {

inline constexpr const char* ProgramName = "ombrelux-cli";

// A file argument of "-" stands for the standard input or output.
inline constexpr std::string_view StandardStream = "-";

inline constexpr const char* StandardInputUnreadable = "unable to read the standard input";

// Ends a command with `Status`; held escaped as EInputError is.
class ECliError : public Exception {
public:
    ECliError(int status, const std::string& message) : Exception(EscapeControls(message)), Status(status) {}
    int Status;
};

void PrintError(std::ostream& err, std::string_view message);
void WriteJson(std::ostream& out, const TJson& json);  // JsonText and a line end

// A field's stored value as the display text ("." separator) and as the
// shortest decimal; flags as "checked" / "unchecked" and the byte.
std::string FieldText(const TCarRecord& record, int field);
std::string FieldValueText(const TCarRecord& record, int field);
// "<field>\t<old text> -> <new text>\t<old value> -> <new value>", the line
// of a changed field in diff and import. Where the two texts of a value are
// equal although its bits differ (-0 and 0, two NaNs), each gets its bits:
// "NAN (7fc00001) -> NAN (7fc00000)".
std::string FieldChangeText(const TCarRecord& before, const TCarRecord& after, int field);
// A field's stored value as show --json gives it: text (or checked), value, bits.
TJson FieldStateJson(const TCarRecord& record, int field);
// "integer", "decimal" or "flag".
std::string_view FieldClassName(int field);
// The line of a field as show and set print it: name, display text, then the
// shortest decimal of the stored float32, or the flag byte.
void PrintField(std::ostream& out, const TCarRecord& record, int field);

// Reports what the session's editor reported; `fallback` when it failed
// silently. The exit status.
int FinishSession(const TVehicleSession& session, std::ostream& err, bool succeeded, const std::string& fallback);

}  // namespace ombrelux
