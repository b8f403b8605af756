// ombrelux-cli import: a tune document applied by name, each change printed.

#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "platform/FileNames.h"
#include "tune/TuneImport.h"
#include "tune/TuneMessages.h"
#include "tune/TuneText.h"

namespace ombrelux {

namespace {

// Stops one block past the largest document, which the reader then refuses.
// The program's own input throws the reason of a failed read
// (TStandardInputBuffer), passed on by a stream with badbit among its exceptions.
std::string ReadStandardInput(std::istream& in) {
    std::string text;
    char buffer[64 * 1024];
    try {
        in.exceptions(std::ios::badbit);
        while (text.size() <= MaxTuneDocumentSize && in.read(buffer, sizeof buffer))
            text.append(buffer, sizeof buffer);
    } catch (const std::ios_base::failure&) {
        throw ECliError(CliInputError, StandardInputUnreadable);
    }
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    return text;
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
    if (options.Backup && options.Tune != StandardStream) {
        const std::optional<bool> same = run.Files.SameFile(options.Tune, BackupNameFor(path));
        if (!same)
            throw ECliError(CliInputError,
                            WithReason(TuneMessage::TuneUnchecked(options.Tune, path), run.Files.LastError()));
        if (*same) throw ECliError(CliInputError, TuneMessage::TuneIsTheBackup(options.Tune, path));
    }
    const TTuneDocument document = options.Tune == StandardStream
                                       ? ParseTuneText(ReadStandardInput(run.In), options.Tune)
                                       : ReadTuneFile(run.Files, options.Tune);
    TVehicleSession session(path, options.Backup, run.Files);
    const std::vector<TTuneChange> changes = PlanTune(session, document, options.Tune);
    TChangeLines lines(session);
    if (options.DryRun) {
        for (const auto& change : changes) lines.Print(run.Out, change, session.Record(change.Index));
        return CliSuccess;
    }
    if (changes.empty()) return CliSuccess;
    const TApplyOutcome outcome = ApplyTune(session, changes, [&](const TTuneChange& change, const TCarRecord& before) {
        run.Wrote = true;
        lines.Print(run.Out, change, before);
    });
    if (outcome == TApplyOutcome::NotWritten)
        return FinishSession(session, run.Err, false, path + ": nothing was written");
    return FinishSession(session, run.Err, outcome == TApplyOutcome::Written,
                         path + ": the tune was not written whole");
}

}  // namespace

void AddImportCommand(CLI::App& app, TCliRun& run) {
    auto options = std::make_shared<TImportOptions>();
    CLI::App* command =
        AddCommand(app, "import", "Writes the values of a tune document into the cars of the same name");
    AddFileArgument(command, options->File);
    command
        ->add_option("TUNE", options->Tune,
                     "tune document, JSON or CSV, as export writes it; \"-\" reads the standard input; at most " +
                         std::to_string(MaxTuneDocumentSize / (1024 * 1024)) + " MiB")
        ->required();
    AddBackupFlag(command, options->Backup);
    command->add_flag("--dry-run", options->DryRun, "print what would change and write nothing");
    OnParsed(command, run, options, ImportCommand);
}

}  // namespace ombrelux
