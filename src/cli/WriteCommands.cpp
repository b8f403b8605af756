// ombrelux-cli set and copy: the editor's save and copy on a file.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "platform/TextCodec.h"
#include "data/FieldCatalogue.h"
#include "edit/ValueText.h"
#include "platform/Interrupt.h"
#include "platform/NumberText.h"

namespace ombrelux {

namespace {

// The edits (insertions, deletions, replacements) that turn `a` into `b`.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string Lowercase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// The field a mistyped name most likely meant: the one that differs only in
// case, else the nearest, case ignored, when at most a third of the name's
// letters (and at least one) are off; the first in field order of equals.
std::optional<int> ClosestField(std::string_view name) {
    const std::string lower = Lowercase(name);
    std::optional<int> closest;
    std::size_t best = std::max<std::size_t>(1, name.size() / 3) + 1;
    for (int field = 0; field < FieldCount; ++field) {
        const std::size_t distance = EditDistance(lower, Lowercase(FieldName(field)));
        if (distance < best) {
            best = distance;
            closest = field;
        }
    }
    return closest;
}

struct TAssignment {
    int Field;
    std::string Text;
};

// "unknown field 'weight'; did you mean 'Weight'?", without the question when
// no name is close.
std::string UnknownFieldMessage(const std::string& name) {
    std::string message = "unknown field " + ShownText(name, "'");
    if (const auto close = ClosestField(name)) message += "; did you mean '" + std::string(FieldName(*close)) + "'?";
    return message;
}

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
        if (!field) throw ECliError(CliInputError, path + ": " + UnknownFieldMessage(name));
        if (std::any_of(assignments.begin(), assignments.end(),
                        [&](const TAssignment& a) { return a.Field == *field; }))
            throw ECliError(CliInputError, path + ": field " + name + " is given more than once");
        if (*field >= ValueFieldCount && text != "0" && text != "1")
            throw ECliError(CliInputError, path + ": " + name + " takes 0 or 1, not \"" + text + "\"");
        assignments.push_back({*field, std::move(text)});
    }
    return assignments;
}

// The form that the save is asked to write: the car as shown, the named
// texts and check states in place of their fields', which of the fields were
// named, and whether any of them means a change.
struct TNamedForm {
    TFormContents Form;
    std::array<bool, FieldCount> Named{};
    bool Changes = false;
};

// A text that means a change is checked before anything is written, as the
// save will read it: a number, and a finite one.
void CheckValueText(const TVehicleSession& session, int field, const std::string& text) {
    const std::string name(FieldName(field));
    float value = 0;
    try {
        value = StrToFloat32(text, session.Editor.DecimalSeparator);
    } catch (const EConvertError& error) {
        throw ECliError(CliInputError, session.Path + ": " + name + ": " + error.Message());
    }
    // The window cannot type these either; the game is not known to read them.
    if (!std::isfinite(value))
        throw ECliError(CliInputError, session.Path + ": " + name + ": " + NotFiniteNumberMessage(text));
}

TNamedForm NamedForm(const TVehicleSession& session, int index, const std::vector<TAssignment>& assignments) {
    const TCarRecord& record = session.Record(index);
    TNamedForm named{session.Editor.FormShowing(index)};
    for (const auto& assignment : assignments) {
        const int field = assignment.Field;
        named.Named[static_cast<std::size_t>(field)] = true;
        if (field < ValueFieldCount) {
            named.Form.Texts[static_cast<std::size_t>(field)] = assignment.Text;
            if (!TextChangesValue(record, field, assignment.Text, session.Editor.DecimalSeparator)) continue;
            CheckValueText(session, field, assignment.Text);
            named.Changes = true;
        } else {
            const bool checked = assignment.Text == "1";
            (field == RWDField ? named.Form.RWDChecked : named.Form.FWDChecked) = checked;
            if (CheckChangesFlag(record, field, checked)) named.Changes = true;
        }
    }
    return named;
}

// A flag byte other than 0 and 1 cannot be shown as it is, so the save
// would rewrite it; a field that was not named is never written.
void RefuseUnnamedFlagRewrite(const TVehicleSession& session, int index, const std::array<bool, FieldCount>& named) {
    const TCarRecord& record = session.Record(index);
    for (const int field : {RWDField, FWDField}) {
        if (named[static_cast<std::size_t>(field)] || !CheckChangesFlag(record, field, FlagShowsChecked(record, field)))
            continue;
        const std::string name(FieldName(field));
        const std::uint8_t byte = record.ByteAt(FieldRecordOffset(field));
        throw ECliError(CliInputError, session.Path + ": car " + std::to_string(index) + " holds " +
                                           std::to_string(byte) + " in " + name +
                                           ", which the save would change; give " + name + "=0 or " + name +
                                           "=1 as well");
    }
}

// The editor's save of the form, with each field written printed as show
// prints it; the exit status. The car is written whole whatever comes
// meanwhile: Ctrl+C, or a reader of the report that went away.
int SaveAndPrint(TVehicleSession& session, int index, const TFormContents& form, TCliRun& run) {
    SurviveBrokenPipes();
    TSaveOutcome outcome;
    try {
        const TInterruptHold hold;
        outcome = session.Editor.SaveRecord(index, form);
    } catch (const EConvertError& error) {
        PrintError(run.Err, session.Path + ": " + error.Message());
        return CliInputError;
    }
    run.Wrote = !outcome.Written.empty();
    const TCarRecord& saved = session.Record(index);
    for (const int field : outcome.Written) PrintField(run.Out, saved, field);
    return FinishSession(session, run.Err, outcome.Saved, session.Path + ": the record was not saved");
}

struct TSetOptions {
    std::string File;
    std::string Car;
    std::vector<std::string> Items;
    bool Backup = false;
};

// The save rule of the editor, applied to the named fields: the form starts
// as the car is shown, the named texts replace their fields' texts, and the
// editor writes every field whose text is not its display text. Every text
// is checked before the editor is asked to write anything.
int SetCommand(const TSetOptions& options, TCliRun& run) {
    const auto assignments = ParseAssignments(options.Items, options.File);
    TVehicleSession session(options.File, options.Backup, run.Files);
    const int index = session.FindCar(options.Car);
    const TNamedForm named = NamedForm(session, index, assignments);
    if (!named.Changes) return CliSuccess;
    RefuseUnnamedFlagRewrite(session, index, named.Named);
    return SaveAndPrint(session, index, named.Form, run);
}

struct TCopyOptions {
    std::string File;
    std::string From;
    std::string To;
    bool Backup = false;
};

int CopyCommand(const TCopyOptions& options, TCliRun& run) {
    const std::string& path = options.File;
    TVehicleSession session(path, options.Backup, run.Files);
    const int source = session.FindCar(options.From);
    const int destination = session.FindCar(options.To);
    SurviveBrokenPipes();
    const TInterruptHold hold;
    // The file is not loaded again after the copy, as the window does: the
    // tool has nothing more to show, and a copy made is not to be reported
    // as failed because a later load failed.
    const bool copied = session.Editor.CopyRecord(source, destination);
    run.Wrote = copied;
    return FinishSession(session, run.Err, copied, path + ": the record was not copied");
}

}  // namespace

void AddSetCommand(CLI::App& app, TCliRun& run) {
    auto options = std::make_shared<TSetOptions>();
    CLI::App* command =
        AddCommand(app, "set", "Writes the given values of a car in place; prints each value written as show does");
    AddFileArgument(command, options->File);
    AddCarArgument(command, "CAR", options->Car);
    command->add_option("VALUES", options->Items, "field name = new text; a flag takes 0 or 1")
        ->required()
        ->type_name("FIELD=TEXT")
        ->check(Completes(TCompletion::Field));
    AddBackupFlag(command, options->Backup);
    OnParsed(command, run, options, SetCommand);
}

void AddCopyCommand(CLI::App& app, TCliRun& run) {
    auto options = std::make_shared<TCopyOptions>();
    CLI::App* command = AddCommand(app, "copy", "Copies the record body of FROM over that of TO, two different cars");
    AddFileArgument(command, options->File);
    AddCarArgument(command, "FROM", options->From);
    AddCarArgument(command, "TO", options->To);
    AddBackupFlag(command, options->Backup);
    OnParsed(command, run, options, CopyCommand);
}

}  // namespace ombrelux
