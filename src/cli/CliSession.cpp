/*
 * Loads a vehicle file into an editor for one command, finds the car that an argument means, and
 * formats field values, errors and JSON. The editor reports through the dialogs object, which
 * stores the messages. The constructor throws the first of them when loading fails, and Finish
 * later prints them all and derives the exit status. Cars are found by index or by converted name
 * through FindCar, which relies on a loaded file.
 */
#include "cli/CliSession.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <system_error>

#include "cli/Cli.h"
#include "data/VehicleLoader.h"
#include "edit/ValueText.h"
#include "platform/NumberText.h"
#include "platform/TextCodec.h"

namespace ombrelux {

// A tab becomes the four characters \x09. The backslash itself is copied as it is, so text that
// ECliError has already escaped passes through PrintError unchanged.
std::string EscapeControls(std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte from 0x80 up would be negative, pass for a control
        // character and index Hex out of range.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            result += "\\x";
            result += Hex[byte >> 4];
            result += Hex[byte & 0xF];
        } else {
            result += c;
        }
    }
    return result;
}

void PrintError(std::ostream& err, std::string_view message) {
    err << ProgramName << ": " << EscapeControls(message) << '\n';
}

// A message that already contains the path is left alone, so the path is not printed twice.
std::string NamingFile(const std::string& path, const std::string& message) {
    return message.find(path) == std::string::npos ? path + ": " + message : message;
}

// Always two lowercase digits: 5 gives "05".
std::string HexByte(std::uint8_t byte) {
    static constexpr char Hex[] = "0123456789abcdef";
    return {Hex[byte >> 4], Hex[byte & 0xF]};
}

// Only appends an "s", so the noun must have a regular plural: "0 records", "1 record", "2
// records".
std::string Plural(std::int64_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string_view ClassName(TFieldClass fieldClass) {
    return fieldClass == TFieldClass::Integer ? "integer" : "decimal";
}

// A whole number goes in as the integer that the shortest text stands for, so
// that a large one keeps its few digits (1.2345679e17, stored as
// 123456790519087104, is written 123456790000000000); any other value as the
// float32 itself.
TJson ValueJson(float value) {
    // JSON has no number for NaN or infinity.
    if (!std::isfinite(value)) return nullptr;
    const std::string text = ShortestFloat32Text(value);
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        throw Exception("cannot read back the number text \"" + text + "\"");
    // The bound of 9.0e18 lies below the int64 maximum of about 9.22e18, so the cast cannot
    // overflow. Negative zero stays a float because an integer would lose its sign. 1500 leaves as
    // an integer, 0.5 as the float32.
    if (number == std::trunc(number) && std::fabs(number) < 9.0e18 && !(number == 0 && std::signbit(number)))
        return static_cast<std::int64_t>(number);
    return value;
}

void WriteJson(std::ostream& out, const TJson& json) {
    // With the replace handler, a name that is not valid UTF-8 still gets printed; the default
    // handler would throw.
    out << json.dump(2, ' ', false, TJson::error_handler_t::replace) << '\n';
}

std::string FieldText(const CarRecord& record, int field) {
    // Only the byte 1 counts as checked: a stored 2 reads "unchecked" here, while FieldValueText
    // still shows the 2.
    if (field >= ValueFieldCount) return record.ByteAt(FieldRecordOffset(field)) == 1 ? "checked" : "unchecked";
    const auto& entry = ValueFields[static_cast<std::size_t>(field)];
    return ValueText(entry.Class, record.FloatAt(entry.RecordOffset), Separator);
}

std::string FieldValueText(const CarRecord& record, int field) {
    if (field >= ValueFieldCount) return std::to_string(record.ByteAt(FieldRecordOffset(field)));
    return ShortestFloat32Text(record.FloatAt(FieldRecordOffset(field)));
}

std::string FieldChangeText(const CarRecord& before, const CarRecord& after, int field) {
    return std::string(FieldName(field)) + '\t' + FieldText(before, field) + " -> " + FieldText(after, field) + '\t' +
           FieldValueText(before, field) + " -> " + FieldValueText(after, field);
}

TJson FieldStateJson(const CarRecord& record, int field) {
    if (field >= ValueFieldCount) {
        const std::uint8_t byte = record.ByteAt(FieldRecordOffset(field));
        return {{"checked", byte == 1}, {"value", byte}, {"bits", HexByte(byte)}};
    }
    const float value = record.FloatAt(FieldRecordOffset(field));
    return {{"text", FieldText(record, field)}, {"value", ValueJson(value)}, {"bits", Float32BitsHex(value)}};
}

// Leaves out the two messages that confirm a save and drops repeats, keeping the order of first
// appearance. Finish treats whatever remains as a failure.
std::vector<std::string> TCliDialogs::Errors() const {
    std::vector<std::string> errors;
    for (const auto& message : Messages) {
        if (message == RecordSavedMessage || message == CopiedRecordSavedMessage) continue;
        if (std::find(errors.begin(), errors.end(), message) == errors.end()) errors.push_back(message);
    }
    return errors;
}

// Dialogs is declared before Editor in the class and so is built first; the editor takes it in its
// constructor and needs it to report a failed OpenFile.
TCliSession::TCliSession(const std::string& path, bool backup) : Path(path), Dialogs(backup), Editor(Dialogs) {
    Editor.DecimalSeparator = Separator;
    if (!Editor.OpenFile(path)) {
        const auto errors = Dialogs.Errors();
        throw ECliError(CliInputError,
                        errors.empty() ? OpenForReadingFailedMessage(path) : NamingFile(path, errors.front()));
    }
}

int TCliSession::Finish(std::ostream& err, bool succeeded, const std::string& fallback) const {
    const auto errors = Dialogs.Errors();
    // Every error is printed, but the fallback only when there is none, so a failure never ends
    // without a line.
    for (const auto& message : errors) PrintError(err, NamingFile(Path, message));
    if (errors.empty() && !succeeded) PrintError(err, fallback);
    return errors.empty() && succeeded ? CliSuccess : CliInputError;
}

// Names are stored as Windows-1250; converting them lets them be compared with UTF-8 arguments.
std::string TCliSession::Name(int index) const { return Windows1250ToUtf8(Record(index).InternalName()); }

// The result ascends by index and is empty when no name matches; FindCar decides whether none or
// several is an error.
std::vector<int> TCliSession::RecordsNamed(const std::string& name) const {
    std::vector<int> matches;
    for (std::int32_t i = 0; i < Editor.RecordCount(); ++i)
        if (Name(i) == name) matches.push_back(i);
    return matches;
}

int TCliSession::FindCar(const std::string& car) const {
    const std::int32_t count = Editor.RecordCount();
    // An empty text is not taken for digits and is looked up as a name.
    const bool digits =
        !car.empty() && std::all_of(car.begin(), car.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        std::int64_t index = 0;
        const auto [end, error] = std::from_chars(car.data(), car.data() + car.size(), index);
        // A number too long for 64 bits leaves `index` at 0, so the error code must be tested as
        // well or the first car would be chosen. In a file of 3 records the last valid index is 2.
        // Negative values cannot occur, since a minus sign is no digit.
        if (error != std::errc() || end != car.data() + car.size() || index >= count)
            throw ECliError(CliInputError,
                            Path + ": no car with index " + car + " (the file holds " + Plural(count, "record") + ")");
        return static_cast<int>(index);
    }
    const std::vector<int> matches = RecordsNamed(car);
    if (matches.empty()) throw ECliError(CliInputError, Path + ": no car named \"" + car + "\"");
    // Shared names are refused rather than settled by taking the first; the message lists the
    // indices, such as "2, 5", to choose from.
    if (matches.size() > 1) {
        std::string indices;
        for (const int i : matches) indices += (indices.empty() ? "" : ", ") + std::to_string(i);
        throw ECliError(CliInputError, Path + ": the name \"" + car + "\" names " +
                                           Plural(static_cast<std::int64_t>(matches.size()), "record") + " (" +
                                           indices + "); give an index");
    }
    return matches.front();
}

}  // namespace ombrelux
