// ombrelux-cli import: a tune document applied by name, each change printed.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "tune/TuneImport.h"

namespace ombrelux {

namespace {

// Stops one block past the largest document, which the reader then refuses.
std::string ReadStandardInput(std::istream& in) {
    std::string text;
    char buffer[64 * 1024];
    while (text.size() <= MaxTuneDocumentSize && in.read(buffer, sizeof buffer)) text.append(buffer, sizeof buffer);
    if (in.bad()) throw ECliError(CliInputError, "unable to read the standard input");
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    return text;
}

std::string ChangeLine(const TVehicleSession& session, const TTuneChange& change, const CarRecord& before) {
    return std::to_string(change.Index) + '\t' + EscapeControls(session.ListText(change.Index)) + '\t' +
           FieldChangeText(before, change.After, change.Field) + '\n';
}

}  // namespace

int ImportCommand(const std::string& path, const std::string& tunePath, bool backup, bool dryRun, std::istream& in,
                  std::ostream& out, std::ostream& err, TFileSystem& files, bool& wrote) {
    const TTuneDocument document = tunePath == StandardStream
                                       ? ParseTuneText(ReadStandardInput(in), tunePath)
                                       : ReadTuneFile(files, tunePath);
    TVehicleSession session(path, backup, files);
    const std::vector<TTuneChange> changes = PlanTune(session, document, tunePath);
    if (dryRun) {
        for (const auto& change : changes) out << ChangeLine(session, change, session.Record(change.Index));
        return CliSuccess;
    }
    if (changes.empty()) return CliSuccess;
    const TApplyOutcome outcome = ApplyTune(session, changes, [&](const TTuneChange& change, const CarRecord& before) {
        wrote = true;
        out << ChangeLine(session, change, before);
    });
    if (outcome == TApplyOutcome::NoBackup) return FinishSession(session, err, false, path + ": nothing was written");
    return FinishSession(session, err, outcome == TApplyOutcome::Written, path + ": the tune was not written whole");
}

}  // namespace ombrelux
