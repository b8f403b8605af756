#include "cli/Cli.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "data/CarRecord.h"
#include "data/FieldCatalogue.h"
#include "edit/Editor.h"
#include "edit/UserDialogs.h"
#include "edit/ValueText.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "platform/TextCodec.h"

namespace ombrelux {

namespace {

using TJson = nlohmann::ordered_json;

constexpr const char* ProgramName = "ombrelux-cli";

// The tool reads and writes numbers with the full stop whatever the locale,
// so that scripts get the same text everywhere.
constexpr char Separator = '.';

constexpr int RWDField = ValueFieldCount + RWDFlag;
constexpr int FWDField = ValueFieldCount + FWDFlag;

// Ends a command with `Status`; the message names the file where there is one.
class ECliError : public Exception {
public:
    ECliError(int status, const std::string& message) : Exception(message), Status(status) {}
    int Status;
};

// A tab or a line end inside a name or a path would break the
// one-record-per-line output and the one-line errors.
std::string EscapeControls(std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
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

// The editor's messages that do not name the file get its path in front.
std::string NamingFile(const std::string& path, const std::string& message) {
    return message.find(path) == std::string::npos ? path + ": " + message : message;
}

std::string HexByte(std::uint8_t byte) {
    static constexpr char Hex[] = "0123456789abcdef";
    return {Hex[byte >> 4], Hex[byte & 0xF]};
}

std::string Plural(std::int64_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// The backup question is answered by --backup. Messages are kept; all but
// the two success messages report something that went wrong.
class TCliDialogs : public TUserDialogs {
public:
    explicit TCliDialogs(bool backup) : Backup(backup) {}

    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    bool AskYesNo(const std::string&) override { return Backup; }

    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const auto& message : Messages) {
            if (message == RecordSavedMessage || message == CopiedRecordSavedMessage) continue;
            if (std::find(errors.begin(), errors.end(), message) == errors.end()) errors.push_back(message);
        }
        return errors;
    }

private:
    bool Backup;
    std::vector<std::string> Messages;
};

// One command's editor with the file loaded.
class TSession {
public:
    TSession(const std::string& path, bool backup) : Path(path), Dialogs(backup), Editor(Dialogs) {
        Editor.DecimalSeparator = Separator;
        if (!Editor.OpenFile(path)) {
            const auto errors = Dialogs.Errors();
            throw ECliError(CliInputError,
                            errors.empty() ? OpenForReadingFailedMessage(path) : NamingFile(path, errors.front()));
        }
    }

    // Reports what the editor reported; `fallback` when it failed silently.
    int Finish(std::ostream& err, bool succeeded, const std::string& fallback) const {
        const auto errors = Dialogs.Errors();
        for (const auto& message : errors) PrintError(err, NamingFile(Path, message));
        if (errors.empty() && !succeeded) PrintError(err, fallback);
        return errors.empty() && succeeded ? CliSuccess : CliInputError;
    }

    // CAR, FROM and TO: a 0-based index, or an internal name (as UTF-8,
    // exact and case-sensitive) that names exactly one record. A text of
    // digits only is always an index.
    int FindCar(const std::string& car) const {
        const std::int32_t count = Editor.RecordCount();
        const bool digits =
            !car.empty() && std::all_of(car.begin(), car.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits) {
            std::int64_t index = 0;
            const auto [end, error] = std::from_chars(car.data(), car.data() + car.size(), index);
            if (error != std::errc() || end != car.data() + car.size() || index >= count)
                throw ECliError(CliInputError, Path + ": no car with index " + car + " (the file holds " +
                                                   Plural(count, "record") + ")");
            return static_cast<int>(index);
        }
        std::vector<int> matches;
        for (std::int32_t i = 0; i < count; ++i)
            if (Windows1250ToUtf8(Editor.Records()[static_cast<std::size_t>(i)].InternalName()) == car)
                matches.push_back(i);
        if (matches.empty()) throw ECliError(CliInputError, Path + ": no car named \"" + car + "\"");
        if (matches.size() > 1) {
            std::string indices;
            for (const int i : matches) indices += (indices.empty() ? "" : ", ") + std::to_string(i);
            throw ECliError(CliInputError, Path + ": the name \"" + car + "\" names " +
                                               Plural(static_cast<std::int64_t>(matches.size()), "record") + " (" +
                                               indices + "); give an index");
        }
        return matches.front();
    }

    const CarRecord& Record(int index) const { return Editor.Records()[static_cast<std::size_t>(index)]; }
    std::int64_t FileOffset(int index, int field) const {
        return static_cast<std::int64_t>(Editor.RecordOffsets()[static_cast<std::size_t>(index)]) +
               FieldRecordOffset(field);
    }

    const std::string Path;
    TCliDialogs Dialogs;
    TEditor Editor;
};

// The shortest decimal that reads back as the same float32, as a JSON number.
// A decimal of at most 9 significant digits survives the trip through a
// double, so the JSON writer prints the same digits back; whole numbers go
// in as integers so that 1500 is written 1500.
TJson ValueJson(float value) {
    if (!std::isfinite(value)) return nullptr;
    const std::string text = ShortestFloat32Text(value);
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        throw Exception("cannot read back the number text \"" + text + "\"");
    if (number == std::trunc(number) && std::fabs(number) < 9.0e18 && !(number == 0 && std::signbit(number)))
        return static_cast<std::int64_t>(number);
    return number;
}

std::string_view ClassName(TFieldClass fieldClass) {
    return fieldClass == TFieldClass::Integer ? "integer" : "decimal";
}

void WriteJson(std::ostream& out, const TJson& json) {
    out << json.dump(2, ' ', false, TJson::error_handler_t::replace) << '\n';
}

int ListCommand(const std::string& path, bool json, std::ostream& out) {
    const TSession session(path, false);
    const auto& editor = session.Editor;
    if (json) {
        TJson list = TJson::array();
        for (std::int32_t i = 0; i < editor.RecordCount(); ++i) {
            const auto& record = session.Record(i);
            list.push_back({{"index", i},
                            {"offset", editor.RecordOffsets()[static_cast<std::size_t>(i)]},
                            {"length", record.RecordLength()},
                            {"name", Windows1250ToUtf8(record.InternalName())},
                            {"text", editor.ListTexts()[static_cast<std::size_t>(i)]}});
        }
        WriteJson(out, list);
        return CliSuccess;
    }
    for (std::int32_t i = 0; i < editor.RecordCount(); ++i)
        out << std::to_string(i) << '\t' << std::to_string(editor.RecordOffsets()[static_cast<std::size_t>(i)]) << '\t'
            << EscapeControls(editor.ListTexts()[static_cast<std::size_t>(i)]) << '\n';
    return CliSuccess;
}

int ShowCommand(const std::string& path, const std::string& car, bool json, std::ostream& out) {
    const TSession session(path, false);
    const int index = session.FindCar(car);
    const auto& record = session.Record(index);
    const std::array<int, FlagFieldCount> flags{RWDField, FWDField};
    if (json) {
        TJson fields = TJson::array();
        for (int field = 0; field < ValueFieldCount; ++field) {
            const auto& entry = ValueFields[static_cast<std::size_t>(field)];
            const float value = record.FloatAt(entry.RecordOffset);
            fields.push_back({{"name", entry.Name},
                              {"offset", session.FileOffset(index, field)},
                              {"class", ClassName(entry.Class)},
                              {"text", ValueText(entry.Class, value, Separator)},
                              {"value", ValueJson(value)},
                              {"bits", Float32BitsHex(value)}});
        }
        for (const int field : flags) {
            const std::uint8_t byte = record.ByteAt(FieldRecordOffset(field));
            fields.push_back({{"name", FieldName(field)},
                              {"offset", session.FileOffset(index, field)},
                              {"class", "flag"},
                              {"checked", byte == 1},
                              {"value", byte},
                              {"bits", HexByte(byte)}});
        }
        WriteJson(out, {{"index", index},
                        {"offset", session.Editor.RecordOffsets()[static_cast<std::size_t>(index)]},
                        {"name", Windows1250ToUtf8(record.InternalName())},
                        {"text", session.Editor.ListTexts()[static_cast<std::size_t>(index)]},
                        {"fields", std::move(fields)}});
        return CliSuccess;
    }
    for (int field = 0; field < ValueFieldCount; ++field) {
        const auto& entry = ValueFields[static_cast<std::size_t>(field)];
        const float value = record.FloatAt(entry.RecordOffset);
        out << entry.Name << '\t' << ValueText(entry.Class, value, Separator) << '\t' << ShortestFloat32Text(value)
            << '\n';
    }
    for (const int field : flags) {
        const std::uint8_t byte = record.ByteAt(FieldRecordOffset(field));
        out << FieldName(field) << '\t' << (byte == 1 ? "checked" : "unchecked") << '\t' << std::to_string(byte)
            << '\n';
    }
    return CliSuccess;
}

struct TAssignment {
    int Field;
    std::string Text;
};

// FIELD=TEXT items: the form is a usage error, the names and flag values are
// input errors. Needs no file, so it runs before the file is opened.
std::vector<TAssignment> ParseAssignments(const std::vector<std::string>& items, const std::string& path) {
    std::vector<TAssignment> assignments;
    for (const auto& item : items) {
        const auto equals = item.find('=');
        if (equals == std::string::npos || equals == 0)
            throw ECliError(CliUsageError, "expected FIELD=TEXT, not \"" + item + "\"");
        const std::string name = item.substr(0, equals);
        std::string text = item.substr(equals + 1);
        const auto field = FindField(name);
        if (!field) throw ECliError(CliInputError, path + ": unknown field \"" + name + "\"");
        if (std::any_of(assignments.begin(), assignments.end(),
                        [&](const TAssignment& a) { return a.Field == *field; }))
            throw ECliError(CliInputError, path + ": field " + name + " is given more than once");
        if (*field >= ValueFieldCount && text != "0" && text != "1")
            throw ECliError(CliInputError, path + ": " + name + " takes 0 or 1, not \"" + text + "\"");
        assignments.push_back({*field, std::move(text)});
    }
    return assignments;
}

// The save rule of the editor, applied to the named fields: the form starts
// as the car is shown, the named texts replace their fields' texts, and the
// editor writes every field whose text is not its display text. Every text
// is checked before the editor is asked to write anything.
int SetCommand(const std::string& path, const std::string& car, const std::vector<std::string>& items, bool backup,
               std::ostream& out, std::ostream& err) {
    const auto assignments = ParseAssignments(items, path);
    TSession session(path, backup);
    const int index = session.FindCar(car);
    const CarRecord& record = session.Record(index);
    const TFormContents shown = session.Editor.ShowRecord(index);
    TFormContents form = shown;
    std::array<bool, FieldCount> named{};
    bool changes = false;
    for (const auto& assignment : assignments) {
        const int field = assignment.Field;
        const std::string name(FieldName(field));
        named[static_cast<std::size_t>(field)] = true;
        if (field < ValueFieldCount) {
            form.Texts[static_cast<std::size_t>(field)] = assignment.Text;
            if (assignment.Text == shown.Texts[static_cast<std::size_t>(field)]) continue;
            float value = 0;
            try {
                value = StrToFloat32(assignment.Text, Separator);
            } catch (const EConvertError& error) {
                throw ECliError(CliInputError, path + ": " + name + ": " + error.Message());
            }
            // The window cannot type these either; the game is not known to read them.
            if (!std::isfinite(value))
                throw ECliError(CliInputError,
                                path + ": " + name + ": '" + assignment.Text + "' is not a finite number");
            changes = true;
        } else {
            const bool checked = assignment.Text == "1";
            (field == RWDField ? form.RWDChecked : form.FWDChecked) = checked;
            if (record.ByteAt(FieldRecordOffset(field)) != (checked ? 1 : 0)) changes = true;
        }
    }
    if (!changes) return CliSuccess;

    // A flag byte other than 0 and 1 cannot be shown as it is, so the save
    // would rewrite it; a field that was not named is never written.
    for (const int field : {RWDField, FWDField}) {
        const std::uint8_t byte = record.ByteAt(FieldRecordOffset(field));
        if (!named[static_cast<std::size_t>(field)] && byte > 1) {
            const std::string name(FieldName(field));
            throw ECliError(CliInputError, path + ": car " + std::to_string(index) + " holds " + std::to_string(byte) +
                                               " in " + name + ", which the save would change; give " + name +
                                               "=0 or " + name + "=1 as well");
        }
    }

    TSaveOutcome outcome;
    try {
        outcome = session.Editor.SaveRecord(index, form);
    } catch (const EConvertError& error) {
        PrintError(err, path + ": " + error.Message());
        return CliInputError;
    }
    const CarRecord& saved = session.Record(index);
    for (const int field : outcome.Written) {
        out << FieldName(field) << '\t';
        if (field < ValueFieldCount) {
            const auto& entry = ValueFields[static_cast<std::size_t>(field)];
            out << ValueText(entry.Class, saved.FloatAt(entry.RecordOffset), Separator);
        } else {
            out << std::to_string(saved.ByteAt(FieldRecordOffset(field)));
        }
        out << '\n';
    }
    return session.Finish(err, outcome.Saved, path + ": the record was not saved");
}

int CopyCommand(const std::string& path, const std::string& from, const std::string& to, bool backup,
                std::ostream& err) {
    TSession session(path, backup);
    const int source = session.FindCar(from);
    const int destination = session.FindCar(to);
    if (source == destination)
        throw ECliError(CliInputError,
                        path + ": FROM and TO are the same record (index " + std::to_string(source) + ")");
    const bool copied = session.Editor.CopyCommand(source, destination);
    return session.Finish(err, copied, path + ": the record was not copied");
}

}  // namespace

int RunCli(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    CLI::App app{"Lists, shows and changes the car values of a vehicle file.", ProgramName};
    app.set_version_flag("--version", std::string(ProgramName) + " " + OMBRELUX_VERSION);
    app.require_subcommand(1);
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    app.footer(
        "CAR, FROM and TO are a 0-based record index or an internal name that names exactly one record.\n"
        "Numbers are read and written with \".\" as the decimal separator.\n"
        "Exit status: 0 done, 1 wrong command line, 2 a problem with the file, a car, a field or a value.");

    std::string file;
    std::string car;
    std::string from;
    std::string to;
    std::vector<std::string> items;
    bool json = false;
    bool backup = false;

    auto* list = app.add_subcommand("list", "One line per record: index, file offset, list text");
    list->group("Commands");
    list->add_option("FILE", file, "vehicle file")->required();
    list->add_flag("--json", json, "a JSON array of {index, offset, length, name, text}");

    auto* show = app.add_subcommand("show", "The 24 values and the 2 drive flags of a car: field, display text, value");
    show->group("Commands");
    show->add_option("FILE", file, "vehicle file")->required();
    show->add_option("CAR", car, "record index or internal name")->required();
    show->add_flag("--json", json, "a JSON object with the fields");

    auto* set = app.add_subcommand("set", "Writes the given values of a car in place; prints each value written");
    set->group("Commands");
    set->add_option("FILE", file, "vehicle file")->required();
    set->add_option("CAR", car, "record index or internal name")->required();
    set->add_option("VALUES", items, "field name = new text; a flag takes 0 or 1")->required()->type_name("FIELD=TEXT");
    set->add_flag("--backup", backup, "copy FILE to its .bak file before writing");

    auto* copy = app.add_subcommand("copy", "Copies the record body of FROM over that of TO");
    copy->group("Commands");
    copy->add_option("FILE", file, "vehicle file")->required();
    copy->add_option("FROM", from, "record index or internal name")->required();
    copy->add_option("TO", to, "record index or internal name")->required();
    copy->add_flag("--backup", backup, "copy FILE to its .bak file before writing");

    // CLI11 takes the arguments last first.
    std::reverse(args.begin(), args.end());
    try {
        app.parse(args);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) {
            app.exit(error, out, err);
            out.flush();
            return CliSuccess;
        }
        PrintError(err, error.what());
        return CliUsageError;
    }

    int status = CliSuccess;
    try {
        if (list->parsed())
            status = ListCommand(file, json, out);
        else if (show->parsed())
            status = ShowCommand(file, car, json, out);
        else if (set->parsed())
            status = SetCommand(file, car, items, backup, out, err);
        else
            status = CopyCommand(file, from, to, backup, err);
    } catch (const ECliError& error) {
        PrintError(err, error.Message());
        status = error.Status;
    } catch (const std::exception& error) {
        PrintError(err, file + ": " + error.what());
        status = CliInputError;
    }
    out.flush();
    if (!out) {
        PrintError(err, "unable to write the output");
        return CliInputError;
    }
    return status;
}

}  // namespace ombrelux
