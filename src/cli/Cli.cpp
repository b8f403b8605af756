#include "cli/Cli.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "data/CarRecord.h"
#include "data/FieldCatalogue.h"
#include "edit/Editor.h"
#include "edit/UserDialogs.h"
#include "edit/ValueText.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "platform/TextCodec.h"
#include "tune/TuneImport.h"
#include "tune/VehicleSession.h"

namespace ombrelux {

namespace {

int ListCommand(const std::string& path, bool json, std::ostream& out, TFileSystem& files) {
    const TVehicleSession session(path, false, files);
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

// One line of a field as show prints it: name, display text, then the
// shortest decimal of the stored float32, or the flag byte.
void PrintField(std::ostream& out, const CarRecord& record, int field) {
    out << FieldName(field) << '\t';
    if (field < ValueFieldCount) {
        const auto& entry = ValueFields[static_cast<std::size_t>(field)];
        const float value = record.FloatAt(entry.RecordOffset);
        out << ValueText(entry.Class, value, Separator) << '\t' << ShortestFloat32Text(value);
    } else {
        const std::uint8_t byte = record.ByteAt(FieldRecordOffset(field));
        out << (byte == 1 ? "checked" : "unchecked") << '\t' << std::to_string(byte);
    }
    out << '\n';
}

int ShowCommand(const std::string& path, const std::string& car, bool json, std::ostream& out,
                TFileSystem& files) {
    const TVehicleSession session(path, false, files);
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
    for (int field = 0; field < ValueFieldCount; ++field) PrintField(out, record, field);
    for (const int field : flags) PrintField(out, record, field);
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
               std::ostream& out, std::ostream& err, TFileSystem& files, bool& wrote) {
    const auto assignments = ParseAssignments(items, path);
    TVehicleSession session(path, backup, files);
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
    wrote = !outcome.Written.empty();
    const CarRecord& saved = session.Record(index);
    for (const int field : outcome.Written) PrintField(out, saved, field);
    return FinishSession(session, err, outcome.Saved, path + ": the record was not saved");
}

int CopyCommand(const std::string& path, const std::string& from, const std::string& to, bool backup,
                std::ostream& err, TFileSystem& files, bool& wrote) {
    TVehicleSession session(path, backup, files);
    const int source = session.FindCar(from);
    const int destination = session.FindCar(to);
    if (source == destination)
        throw ECliError(CliInputError,
                        path + ": FROM and TO are the same record (index " + std::to_string(source) + ")");
    const bool copied = session.Editor.CopyCommand(source, destination);
    wrote = copied;
    return FinishSession(session, err, copied, path + ": the record was not copied");
}

}  // namespace

int RunCli(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    std::istringstream empty;
    return RunCli(std::move(args), empty, out, err);
}

int RunCli(std::vector<std::string> args, std::istream& in, std::ostream& out, std::ostream& err,
           TFileSystem& files) {
    CLI::App app{"Lists, shows, changes, compares, exports, imports and checks the car values of a vehicle file.",
                 ProgramName};
    app.set_version_flag("--version", std::string(ProgramName) + " " + OMBRELUX_VERSION);
    app.require_subcommand(1);
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    app.footer(
        "CAR, FROM and TO are a 0-based record index or an internal name that names exactly one record.\n"
        "Numbers are read and written with \".\" as the decimal separator.\n"
        "Exit status: 0 done, 1 wrong command line, 2 a problem with a file, a car, a field or a value;\n"
        "diff and check: 0 same or clean, 1 different or warnings, 2 any error, the command line's included.");

    std::string file;
    std::string car;
    std::string from;
    std::string to;
    std::vector<std::string> items;
    std::string other;
    std::string output;
    bool json = false;
    bool backup = false;
    bool csv = false;
    bool dryRun = false;

    auto* list = app.add_subcommand("list", "One line per record: index, file offset, list text");
    list->group("Commands");
    list->add_option("FILE", file, "vehicle file")->required();
    list->add_flag("--json", json, "a JSON array of {index, offset, length, name, text}");

    auto* show = app.add_subcommand("show", "The 24 values and the 2 drive flags of a car: field, display text, value");
    show->group("Commands");
    show->add_option("FILE", file, "vehicle file")->required();
    show->add_option("CAR", car, "record index or internal name")->required();
    show->add_flag("--json", json, "a JSON object with the fields");

    auto* set = app.add_subcommand("set", "Writes the given values of a car in place; prints each value written as show does");
    set->group("Commands");
    set->add_option("FILE", file, "vehicle file")->required();
    set->add_option("CAR", car, "record index or internal name")->required();
    set->add_option("VALUES", items, "field name = new text; a flag takes 0 or 1")->required()->type_name("FIELD=TEXT");
    set->add_flag("--backup", backup, "copy FILE to its .bak file before writing");

    auto* copy = app.add_subcommand("copy", "Copies the record body of FROM over that of TO, two different cars");
    copy->group("Commands");
    copy->add_option("FILE", file, "vehicle file")->required();
    copy->add_option("FROM", from, "record index or internal name")->required();
    copy->add_option("TO", to, "record index or internal name")->required();
    copy->add_flag("--backup", backup, "copy FILE to its .bak file before writing");

    auto* diff =
        app.add_subcommand("diff", "Every value, flag and byte in which two vehicle files differ, record by record");
    diff->group("Commands");
    diff->add_option("OLD", file, "vehicle file, for example the .bak file")->required();
    diff->add_option("NEW", other, "vehicle file")->required();
    diff->add_flag("--json", json, "a JSON object with the records that differ");

    auto* exportTune = app.add_subcommand("export", "A tune document of the chosen cars (all by default), JSON or CSV");
    exportTune->group("Commands");
    exportTune->add_option("FILE", file, "vehicle file")->required();
    exportTune->add_option("CAR", items, "record index or internal name");
    exportTune
        ->add_option("-o,--output", output,
                     "write the document to this file instead of the standard output (\"-\"); a link is followed, "
                     "a device or a pipe is written into")
        ->type_name("OUT");
    exportTune->add_flag("--csv", csv, "CSV: a header row, then one row per car");

    auto* importTune =
        app.add_subcommand("import", "Writes the values of a tune document into the cars of the same name");
    importTune->group("Commands");
    importTune->add_option("FILE", file, "vehicle file")->required();
    importTune
        ->add_option("TUNE", other,
                     "tune document, JSON or CSV, as export writes it; \"-\" reads the standard input; at most " +
                         std::to_string(MaxTuneDocumentSize / (1024 * 1024)) + " MiB")
        ->required();
    importTune->add_flag("--backup", backup, "copy FILE to its .bak file before writing");
    importTune->add_flag("--dry-run", dryRun, "print what would change and write nothing");

    auto* check = app.add_subcommand("check", "Warnings about values the game is unlikely to take; writes nothing");
    check->group("Commands");
    check->add_option("FILE", file, "vehicle file")->required();
    check->add_flag("--json", json, "a JSON array of the warnings");

    // diff and check give 1 for a finding, so their other failures are all 2.
    const bool findings = !args.empty() && (args.front() == "diff" || args.front() == "check");
    const int usageError = findings ? CliInputError : CliUsageError;

    if (!args.empty() && !args.front().empty() && args.front().front() != '-') {
        const auto commands = app.get_subcommands([](CLI::App*) { return true; });
        if (std::none_of(commands.begin(), commands.end(),
                         [&](const CLI::App* command) { return command->get_name() == args.front(); })) {
            PrintError(err, "unknown command \"" + args.front() + "\"; see --help");
            return CliUsageError;
        }
    }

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
        return usageError;
    }

    int status = CliSuccess;
    bool wrote = false;
    try {
        if (list->parsed())
            status = ListCommand(file, json, out, files);
        else if (show->parsed())
            status = ShowCommand(file, car, json, out, files);
        else if (set->parsed())
            status = SetCommand(file, car, items, backup, out, err, files, wrote);
        else if (copy->parsed())
            status = CopyCommand(file, from, to, backup, err, files, wrote);
        else if (diff->parsed())
            status = DiffCommand(file, other, json, out, files);
        else if (exportTune->parsed())
            status = ExportCommand(file, items, output, csv, out, files);
        else if (importTune->parsed())
            status = ImportCommand(file, other, backup, dryRun, in, out, err, files, wrote);
        else
            status = CheckCommand(file, json, out, files);
    } catch (const ECliError& error) {
        PrintError(err, error.Message());
        status = error.Status;
    } catch (const EInputError& error) {
        PrintError(err, error.Message());
        status = CliInputError;
    } catch (const std::exception& error) {
        PrintError(err, file + ": " + error.what());
        status = CliInputError;
    }
    out.flush();
    if (!out) {
        // A script must not take a missing report for "nothing was written".
        PrintError(err, wrote ? "values were written to " + file + ", but the report could not be printed"
                              : "unable to write the output");
        return CliInputError;
    }
    return status;
}

}  // namespace ombrelux
