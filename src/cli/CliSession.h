#pragma once

// What the commands of ombrelux-cli share: their errors, the editor with the
// file loaded, and the texts and JSON numbers they print.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/CarRecord.h"
#include "data/FieldCatalogue.h"
#include "edit/Editor.h"
#include "edit/UserDialogs.h"
#include "platform/Exception.h"

namespace ombrelux {

// JSON written by the tool. Numbers with a fraction are held as float32, so
// that the writer prints the shortest text that reads back as the same float32
// (a double in between would sometimes print 17 digits).
using TJson =
    nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

inline constexpr const char* ProgramName = "ombrelux-cli";

// A file argument of "-" stands for the standard input or output.
inline constexpr std::string_view StandardStream = "-";

// The tool reads and writes numbers with the full stop whatever the locale,
// so that scripts get the same text everywhere.
inline constexpr char Separator = '.';

// Catalogue positions of the two flags.
inline constexpr int RWDField = ValueFieldCount + RWDFlag;
inline constexpr int FWDField = ValueFieldCount + FWDFlag;

// Control characters (U+0000 to U+001F, U+007F, U+0080 to U+009F) as \xNN,
// the C1 ones by their code point, and every byte that is not part of
// well-formed UTF-8 as \xNN of the byte: a tab or a line end inside a name or
// a path would break the one-record-per-line output and the one-line errors,
// and the output stays valid UTF-8 whatever a file holds.
std::string EscapeControls(std::string_view text);

// Ends a command with `Status`; the message names the file where there is one.
// It is held with its control characters escaped, so that what() is the
// whole text: a NUL from a tune's name would end it early.
class ECliError : public Exception {
public:
    ECliError(int status, const std::string& message) : Exception(EscapeControls(message)), Status(status) {}
    int Status;
};

void PrintError(std::ostream& err, std::string_view message);
// The editor's messages that do not name the file get its path in front.
std::string NamingFile(const std::string& path, const std::string& message);
std::string HexByte(std::uint8_t byte);
std::string Plural(std::int64_t count, const char* noun);
std::string_view ClassName(TFieldClass fieldClass);

// The shortest decimal that reads back as the same float32, as a JSON number:
// a whole number as an integer (1500, not 1500.0), null when not finite.
TJson ValueJson(float value);
// The document indented by 2. Every control character in a string is
// escaped as \u00XX, U+007F and U+0080 to U+009F included, and bytes that are
// not UTF-8 become U+FFFD.
std::string JsonText(const TJson& json);
void WriteJson(std::ostream& out, const TJson& json);  // JsonText and a line end

// A field's stored value as the display text ("." separator) and as the
// shortest decimal; flags as "checked" / "unchecked" and the byte.
std::string FieldText(const CarRecord& record, int field);
std::string FieldValueText(const CarRecord& record, int field);
// "<field>\t<old text> -> <new text>\t<old value> -> <new value>", the line
// of a changed field in diff and import. Where the two texts of a value are
// equal although its bits differ (-0 and 0, two NaNs), each gets its bits:
// "NAN (7fc00001) -> NAN (7fc00000)".
std::string FieldChangeText(const CarRecord& before, const CarRecord& after, int field);
// A field's stored value as show --json gives it: text (or checked), value, bits.
TJson FieldStateJson(const CarRecord& record, int field);

// "<message>: <the system's reason>", as the tool words its file errors; the
// message alone when there is no reason.
std::string WithReason(const std::string& message, const std::string& reason);

// The backup question is answered by --backup. Messages are kept with their
// kind; file errors end with the system's reason.
class TCliDialogs : public TUserDialogs {
public:
    explicit TCliDialogs(bool backup) : Backup(backup) {}

    void ShowMessage(TMessageKind kind, const std::string& text) override { Messages.push_back({kind, text}); }
    void ShowFileError(const std::string& text, const std::string& reason) override {
        Messages.push_back({TMessageKind::Error, WithReason(text, reason)});
    }
    bool AskYesNo(const std::string&) override { return Backup; }

    std::vector<std::string> Errors() const;

private:
    bool Backup;
    std::vector<std::pair<TMessageKind, std::string>> Messages;
};

// One command's editor with the file loaded; a file that cannot be loaded
// throws ECliError with the editor's message. A backup asked for of a ".bak"
// file opened directly cannot exist, and is refused before anything is done.
class TCliSession {
public:
    TCliSession(const std::string& path, bool backup);

    // Reports what the editor reported; `fallback` when it failed silently.
    int Finish(std::ostream& err, bool succeeded, const std::string& fallback) const;

    // CAR, FROM and TO: a 0-based index, or an internal name (as UTF-8,
    // exact and case-sensitive) that names exactly one record. A text of
    // digits only is always an index.
    int FindCar(const std::string& car) const;
    // The records whose internal name, as UTF-8, is `name`, from an index of
    // the names built on first use: finding every car of a large tune takes
    // time linear in the number of cars. It holds the names as loaded then;
    // no command writes a name.
    std::vector<int> RecordsNamed(const std::string& name) const;

    const CarRecord& Record(int index) const { return Editor.Records()[static_cast<std::size_t>(index)]; }
    std::int32_t RecordOffset(int index) const { return Editor.RecordOffsets()[static_cast<std::size_t>(index)]; }
    const std::string& ListText(int index) const { return Editor.ListTexts()[static_cast<std::size_t>(index)]; }
    std::string Name(int index) const;  // the internal name as UTF-8
    std::int64_t FileOffset(int index, int field) const {
        return static_cast<std::int64_t>(RecordOffset(index)) + FieldRecordOffset(field);
    }

    const std::string Path;
    TCliDialogs Dialogs;
    TEditor Editor;

private:
    mutable std::optional<std::unordered_map<std::string, std::vector<int>>> RecordsByName;
};

}  // namespace ombrelux
