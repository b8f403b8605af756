/*
 * Turns the stored fields of a car record into the text and JSON that the commands print, and
 * writes error lines and the closing status of a session. A field number below ValueFieldCount
 * means a float32, any other a flag byte, and the formatting functions branch on that before they
 * read the record. FieldText and FieldValueText give the two forms of a value; the change line and
 * the field line are put together from them.
 */
#include "cli/CliOutput.h"

#include <ostream>

#include "cli/Cli.h"
#include "edit/ValueText.h"
#include "platform/NumberText.h"

namespace ombrelux {

void PrintError(std::ostream& err, std::string_view message) {
    err << ProgramName << ": " << EscapeControls(message) << '\n';
}

void WriteJson(std::ostream& out, const TJson& json) { out << JsonText(json) << '\n'; }

std::string FieldText(const TCarRecord& record, int field) {
    if (field >= ValueFieldCount) return FlagShowsChecked(record, field) ? "checked" : "unchecked";
    return DisplayText(record, field, ToolDecimalSeparator);
}

std::string FieldValueText(const TCarRecord& record, int field) {
    // std::to_string prints the byte as a number; streamed directly it would come out as a
    // character.
    if (field >= ValueFieldCount) return std::to_string(record.ByteAt(FieldRecordOffset(field)));
    return ShortestFloat32Text(record.FloatAt(FieldRecordOffset(field)));
}

std::string FieldChangeText(const TCarRecord& before, const TCarRecord& after, int field) {
    std::string oldText = FieldText(before, field);
    std::string newText = FieldText(after, field);
    std::string oldValue = FieldValueText(before, field);
    std::string newValue = FieldValueText(after, field);
    // Flags get no bits: two bytes with the same text are still told apart by their numbers after
    // the second tab.
    if (field < ValueFieldCount && (oldText == newText || oldValue == newValue)) {
        const std::int32_t offset = FieldRecordOffset(field);
        const std::string oldBits = " (" + Float32BitsHex(before.FloatAt(offset)) + ")";
        const std::string newBits = " (" + Float32BitsHex(after.FloatAt(offset)) + ")";
        // Each pair is judged by itself: if only the display texts coincide, the shortest decimals
        // stay without bits.
        if (oldText == newText) {
            oldText += oldBits;
            newText += newBits;
        }
        if (oldValue == newValue) {
            oldValue += oldBits;
            newValue += newBits;
        }
    }
    return std::string(FieldName(field)) + '\t' + oldText + " -> " + newText + '\t' + oldValue + " -> " + newValue;
}

TJson FieldStateJson(const TCarRecord& record, int field) {
    if (field >= ValueFieldCount) {
        const std::uint8_t byte = record.ByteAt(FieldRecordOffset(field));
        return {{"checked", FlagShowsChecked(record, field)}, {"value", byte}, {"bits", HexByte(byte)}};
    }
    // NaN and the infinities have null as "value", so "bits" is what tells them apart.
    const float value = record.FloatAt(FieldRecordOffset(field));
    return {{"text", FieldText(record, field)}, {"value", ValueJson(value)}, {"bits", Float32BitsHex(value)}};
}

std::string_view FieldClassName(int field) {
    if (field >= ValueFieldCount) return "flag";
    return ValueFields[static_cast<std::size_t>(field)].Class == TFieldClass::Integer ? "integer" : "decimal";
}

void PrintField(std::ostream& out, const TCarRecord& record, int field) {
    out << FieldName(field) << '\t' << FieldText(record, field) << '\t' << FieldValueText(record, field) << '\n';
}

// Success needs both `succeeded` and an empty error list: a reported error gives CliInputError
// even after a write that succeeded.
int FinishSession(const TVehicleSession& session, std::ostream& err, bool succeeded, const std::string& fallback) {
    const auto errors = session.Errors();
    for (const auto& message : errors) PrintError(err, message);
    if (errors.empty() && !succeeded) PrintError(err, fallback);
    return errors.empty() && succeeded ? CliSuccess : CliInputError;
}

}  // namespace ombrelux
