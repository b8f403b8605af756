// ombrelux-cli import and restore: the values of a tune document, or of the
// backup, written by car name into a vehicle file, each change printed.

#include <algorithm>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "tune/TuneExport.h"
#include "tune/TuneImport.h"
#include "tune/TuneMessages.h"
#include "tune/TuneText.h"

namespace ombrelux {

namespace {

// The program's own input throws the reason of a failed read
// (TStandardInputBuffer), passed on by a stream with badbit among its exceptions.
std::string ReadStandardInput(std::istream& in, std::size_t limit) {
    try {
        in.exceptions(std::ios::badbit);
        return ReadTuneText(
            [&](char* buffer, std::size_t size) {
                in.read(buffer, static_cast<std::streamsize>(size));
                return static_cast<std::size_t>(in.gcount());
            },
            limit);
    } catch (const std::ios_base::failure&) {
        throw ECliError(CliInputError, StandardInputUnreadable);
    }
}

// The lines of the changes, "<index>\t<list text>\t<field change>"; the
// start of the line is made once for each car.
class TChangeLines {
public:
    explicit TChangeLines(const TVehicleSession& session) : Session(session) {}

    void Print(std::ostream& out, const TTuneChange& change, const TCarRecord& before) {
        if (change.Index != Index) {
            Index = change.Index;
            Start = std::to_string(Index) + '\t' + EscapeControls(Session.ListText(Index)) + '\t';
        }
        out << Start << FieldChangeText(before, change.Applied(before), change.Field) << '\n';
    }

private:
    const TVehicleSession& Session;
    int Index = -1;
    std::string Start;
};

// How many cars `changes` (car by car) touch.
std::int64_t CarCount(const std::vector<TTuneChange>& changes) {
    std::int64_t count = 0;
    for (std::size_t i = 0; i < changes.size(); ++i)
        if (i == 0 || changes[i].Index != changes[i - 1].Index) ++count;
    return count;
}

// Prints the changes, and with `dryRun` writes nothing; else writes them,
// each printed once it reached the file. Neither Ctrl+C nor a reader of the
// report that went away cuts a car short.
int WriteChanges(TVehicleSession& session, const std::vector<TTuneChange>& changes, bool dryRun, TCliRun& run) {
    const std::string& path = session.Path;
    TChangeLines lines(session);
    if (dryRun) {
        for (const auto& change : changes) lines.Print(run.Out, change, session.Record(change.Index));
        return CliSuccess;
    }
    if (changes.empty()) return CliSuccess;
    SurviveBrokenPipes();
    const TInterruptHold hold;
    std::int64_t cars = 0;
    int lastCar = -1;
    const TApplyOutcome outcome = ApplyTune(session, changes, [&](const TTuneChange& change, const TCarRecord& before) {
        run.Wrote = true;
        if (change.Index != lastCar) ++cars;
        lastCar = change.Index;
        lines.Print(run.Out, change, before);
    });
    switch (outcome) {
    case TApplyOutcome::NotWritten:
        return FinishSession(session, run.Err, false, path + ": nothing was written");
    case TApplyOutcome::Interrupted:
        PrintError(run.Err, path + ": interrupted: " + std::to_string(cars) + " of " +
                                std::to_string(CarCount(changes)) +
                                " cars written, each whole, as printed; the others are unchanged");
        return CliInterrupted;
    case TApplyOutcome::Written:
    case TApplyOutcome::WriteFailed:
        break;
    }
    return FinishSession(session, run.Err, outcome == TApplyOutcome::Written,
                         path + ": the change was not written whole");
}

struct TImportOptions {
    std::string File;
    std::string Tune;  // "-": the standard input
    bool Backup = false;
    bool DryRun = false;
};

int ImportCommand(const TImportOptions& options, TCliRun& run) {
    const std::string& path = options.File;
    // The backup would replace the tune before it is applied: refused, by the
    // file and not by its spelling, before anything is read or written.
    if (options.Backup) {
        const bool standardInput = options.Tune == StandardStream;
        const std::string tune = standardInput ? StandardInputName : options.Tune;
        const std::string backup = BackupNameFor(path);
        const std::optional<bool> same =
            standardInput ? IsOwnStream(run.Files, 0, backup) : run.Files.SameFile(options.Tune, backup);
        if (!same)
            throw ECliError(CliInputError, WithReason(TuneMessage::TuneUnchecked(tune, path), run.Files.LastError()));
        if (*same) throw ECliError(CliInputError, TuneMessage::TuneIsTheBackup(tune, path));
    }
    // The file first: its car count bounds the tune.
    TVehicleSession session(path, options.Backup, run.Files);
    const TTuneLimit limit = TuneLimit(session);
    const TTuneDocument document = options.Tune == StandardStream
                                       ? ParseTuneText(ReadStandardInput(run.In, limit.Size), options.Tune, limit)
                                       : ReadTuneFile(run.Files, options.Tune, limit);
    return WriteChanges(session, PlanTune(session, document, options.Tune), options.DryRun, run);
}

struct TRestoreOptions {
    std::string File;
    std::vector<std::string> Cars;  // all when none is named
    std::string From;               // FILE's backup when empty
    bool Backup = false;
    bool DryRun = false;
};

// Cars not found in the backup are counted, and the first of them named.
constexpr std::size_t MissingCarsShown = 10;

// The backup's car for car `index` of the vehicle file: the one at the same
// index when it has the same name, so that cars that share a name are told
// apart in a backup of the file as it was; else the only one of that name
// (the cars stand in another order there). Nothing when there is none.
std::optional<int> BackupCar(const TVehicleSession& session, const TVehicleSession& backup, int index) {
    const std::string name = session.Name(index);
    if (index < backup.Editor.RecordCount() && backup.Name(index) == name) return index;
    const std::vector<int> matches = backup.RecordsNamed(name);
    if (matches.size() == 1) return matches.front();
    return std::nullopt;
}

// The backup's values of the chosen cars, each written into its car; the
// cars in file order.
int RestoreCommand(const TRestoreOptions& options, TCliRun& run) {
    const std::string& path = options.File;
    const std::string from = options.From.empty() ? BackupNameFor(path) : options.From;
    if (options.Backup) throw ECliError(CliUsageError, TuneMessage::RestoreTakesNoBackup(from));
    const std::optional<bool> same = run.Files.SameFile(from, path);
    if (!same)
        throw ECliError(CliInputError,
                        WithReason(TuneMessage::BackupUnchecked(from, path), run.Files.LastError()));
    if (*same) throw ECliError(CliInputError, TuneMessage::BackupIsTheVehicleFile(from));
    TVehicleSession session(path, false, run.Files);
    const TVehicleSession backup(from, false, run.Files);
    std::vector<int> chosen;
    if (options.Cars.empty()) {
        for (int index = 0; index < session.Editor.RecordCount(); ++index) chosen.push_back(index);
    } else {
        for (const auto& car : options.Cars) chosen.push_back(session.FindCar(car));
        std::sort(chosen.begin(), chosen.end());
        const auto twice = std::adjacent_find(chosen.begin(), chosen.end());
        if (twice != chosen.end()) throw ECliError(CliInputError, TuneMessage::CarChosenTwice(path, *twice));
    }
    std::vector<int> kept;
    std::vector<std::string> missing;
    std::int64_t missingCount = 0;
    for (const int index : chosen) {
        if (const std::optional<int> found = BackupCar(session, backup, index))
            kept.push_back(*found);
        else if (++missingCount <= static_cast<std::int64_t>(MissingCarsShown))
            missing.push_back(session.Name(index));
    }
    if (missingCount > 0)
        throw ECliError(CliInputError, TuneMessage::CarsNotInBackup(path, from, missingCount, missing));
    std::vector<TTuneChange> changes;
    for (std::size_t i = 0; i < chosen.size(); ++i) PlanCar(session, chosen[i], TuneCar(backup, kept[i]), changes);
    return WriteChanges(session, changes, options.DryRun, run);
}

}  // namespace

void AddImportCommand(CLI::App& app, TCliRun& run) {
    auto options = std::make_shared<TImportOptions>();
    CLI::App* command =
        AddCommand(app, "import", "Writes the values of a tune document into the cars of the same name");
    AddFileArgument(command, options->File);
    command
        ->add_option("TUNE", options->Tune,
                     "tune document, JSON or CSV, as export writes it, no larger than any export of FILE can be; "
                     "\"-\" reads the standard input")
        ->required()
        ->check(Completes(TCompletion::File));
    AddBackupFlag(command, options->Backup);
    command->add_flag("--dry-run", options->DryRun, "print what would change and write nothing");
    OnParsed(command, run, options, ImportCommand);
}

void AddRestoreCommand(CLI::App& app, TCliRun& run) {
    auto options = std::make_shared<TRestoreOptions>();
    CLI::App* command = AddCommand(
        app, "restore", "Puts the values of the chosen cars (all by default) back as the backup holds them");
    AddFileArgument(command, options->File);
    command
        ->add_option("CAR", options->Cars,
                     "record index or internal name; from the backup's car of that name at the same index, else its "
                     "only car of that name")
        ->check(Completes(TCompletion::Car));
    command->add_option("--from", options->From, "the backup to restore from; FILE's .bak file by default")
        ->type_name("BACKUP")
        ->check(Completes(TCompletion::File));
    command->add_flag("--dry-run", options->DryRun, "print what would change and write nothing");
    // Refused with its reason rather than as an unknown option.
    command->add_flag("--backup", options->Backup)->group("");
    OnParsed(command, run, options, RestoreCommand);
}

}  // namespace ombrelux
