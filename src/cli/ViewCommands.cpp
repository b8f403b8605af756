// ombrelux-cli list, show and fields: what a file and the catalogue hold.

#include <charconv>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "data/FieldCaptions.h"
#include "data/FieldCatalogue.h"

namespace ombrelux {

namespace {

struct TListOptions {
    std::string File;
    bool Json = false;
    bool Names = false;
};

// Whether CAR given as the internal name of record `index` selects that
// record, and the name fits on a line of its own: shell completion offers
// these names as they are. A name of several records selects none; a name of
// digits only is read as an index.
bool NameSelects(const TVehicleSession& session, const std::string& name, int index) {
    if (name.empty() || EscapeControls(name) != name || session.RecordsNamed(name).size() != 1) return false;
    try {
        return session.FindCar(name) == index;
    } catch (const EInputError&) {
        return false;
    }
}

// The size of the pieces the plain list is written in.
constexpr std::size_t ListPieceSize = std::size_t{64} << 10;

// The decimal digits of `value`, as std::to_string gives them.
void AppendNumber(std::string& text, std::int32_t value) {
    char digits[16];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    text.append(digits, end);
}

int ListCommand(const TListOptions& options, TCliRun& run) {
    if (options.Names && options.Json) throw ECliError(CliUsageError, "--names and --json exclude each other");
    const TVehicleSession session(options.File, false, run.Files);
    const std::int32_t count = session.Editor.RecordCount();
    if (options.Names) {
        for (std::int32_t i = 0; i < count; ++i) {
            const std::string name = session.Name(i);
            if (NameSelects(session, name, i)) run.Out << name << '\n';
        }
        return CliSuccess;
    }
    if (options.Json) {
        TJson list = TJson::array();
        for (std::int32_t i = 0; i < count; ++i)
            list.push_back({{"index", i},
                            {"offset", session.RecordOffset(i)},
                            {"length", session.Record(i).RecordLength()},
                            {"name", session.Name(i)},
                            {"text", session.ListText(i)}});
        WriteJson(run.Out, list);
        return CliSuccess;
    }
    // The lines are built in one text and written a piece at a time: a file
    // of many records costs a few large writes, not several per line.
    std::string lines;
    lines.reserve(ListPieceSize + 256);
    for (std::int32_t i = 0; i < count; ++i) {
        AppendNumber(lines, i);
        lines += '\t';
        AppendNumber(lines, session.RecordOffset(i));
        lines += '\t';
        AppendEscapedControls(lines, session.ListText(i));
        lines += '\n';
        if (lines.size() >= ListPieceSize) {
            run.Out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
            lines.clear();
        }
    }
    run.Out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    return CliSuccess;
}

struct TShowOptions {
    std::string File;
    std::string Car;
    bool Json = false;
};

int ShowCommand(const TShowOptions& options, TCliRun& run) {
    const TVehicleSession session(options.File, false, run.Files);
    const int index = session.FindCar(options.Car);
    const TCarRecord& record = session.Record(index);
    if (!options.Json) {
        for (int field = 0; field < FieldCount; ++field) PrintField(run.Out, record, field);
        return CliSuccess;
    }
    TJson fields = TJson::array();
    for (int field = 0; field < FieldCount; ++field) {
        TJson entry = {{"name", FieldName(field)},
                       {"offset", session.FileOffset(index, field)},
                       {"class", FieldClassName(field)}};
        entry.update(FieldStateJson(record, field));
        fields.push_back(std::move(entry));
    }
    WriteJson(run.Out, {{"index", index},
                        {"offset", session.RecordOffset(index)},
                        {"name", session.Name(index)},
                        {"text", session.ListText(index)},
                        {"fields", std::move(fields)}});
    return CliSuccess;
}

struct TFieldsOptions {};

int FieldsCommand(const TFieldsOptions&, TCliRun& run) {
    for (int field = 0; field < FieldCount; ++field) {
        run.Out << FieldName(field) << '\t' << FieldCaption(field) << '\t' << std::to_string(FieldRecordOffset(field))
                << '\t' << (field < ValueFieldCount ? "value" : "flag") << '\n';
    }
    return CliSuccess;
}

}  // namespace

void AddListCommand(CLI::App& app, TCliRun& run) {
    auto options = std::make_shared<TListOptions>();
    CLI::App* command = AddCommand(app, "list", "One line per record: index, file offset, list text");
    AddFileArgument(command, options->File);
    command->add_flag("--json", options->Json, "a JSON array of {index, offset, length, name, text}");
    command->add_flag("--names", options->Names,
                      "only the internal names that CAR takes, one per line: each that names exactly one record "
                      "and has no control character (for shell completion)");
    OnParsed(command, run, options, ListCommand);
}

void AddShowCommand(CLI::App& app, TCliRun& run) {
    auto options = std::make_shared<TShowOptions>();
    CLI::App* command =
        AddCommand(app, "show", "The 24 values and the 2 drive flags of a car: field, display text, value");
    AddFileArgument(command, options->File);
    AddCarArgument(command, "CAR", options->Car);
    command->add_flag("--json", options->Json, "a JSON object with the fields");
    OnParsed(command, run, options, ShowCommand);
}

void AddFieldsCommand(CLI::App& app, TCliRun& run) {
    auto options = std::make_shared<TFieldsOptions>();
    CLI::App* command = AddCommand(
        app, "fields", "The 26 field names set takes: name, Czech caption, record offset, kind (value or flag)");
    OnParsed(command, run, options, FieldsCommand);
}

}  // namespace ombrelux
