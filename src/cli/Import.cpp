// ombrelux-cli import: a tune document applied to a vehicle file by name.

#include <bit>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "cli/TuneDocument.h"
#include "data/VehicleLoader.h"
#include "platform/FileSystem.h"

namespace ombrelux {

namespace {

std::string ReadStandardInput(std::istream& in) {
    std::string text;
    char buffer[64 * 1024];
    while (text.size() <= MaxTuneDocumentSize && in.read(buffer, sizeof buffer)) text.append(buffer, sizeof buffer);
    if (in.bad()) throw ECliError(CliInputError, "unable to read the standard input");
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    return text;
}

// The document from a file, a pipe, or "-" for the standard input.
std::string ReadTuneText(const std::string& tunePath, std::istream& in) {
    std::string text;
    if (tunePath == StandardStream) {
        text = ReadStandardInput(in);
    } else {
        TFileSystem& files = SystemFileSystem();
        auto read = ReadWholeFile(files, tunePath, MaxTuneDocumentSize);
        if (!read) throw ECliError(CliInputError, WithReason(OpenForReadingFailedMessage(tunePath), files.LastError()));
        text = std::move(*read);
    }
    if (text.size() > MaxTuneDocumentSize)
        throw ECliError(CliInputError, tunePath + ": more than " + std::to_string(MaxTuneDocumentSize) +
                                           " bytes, too large for a tune document");
    return text;
}

// One field whose stored bits differ from the tune's: the record as it would
// be with only this field changed.
struct TChange {
    int Index;
    int Field;
    CarRecord After;
};

std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// The record of every car of the tune: each name must name exactly one.
std::vector<int> MatchCars(const TCliSession& session, const TTuneDocument& document, const std::string& tunePath) {
    std::vector<int> indices;
    std::string problems;
    for (const auto& car : document.Cars) {
        const std::vector<int> matches = session.RecordsNamed(car.Name);
        const std::string named = "\"" + car.Name + "\" (" + car.Place + " of " + tunePath + ")";
        if (matches.size() == 1) {
            indices.push_back(matches.front());
            continue;
        }
        std::string problem = named + " names no car";
        if (!matches.empty()) {
            std::string list;
            for (const int index : matches) list += (list.empty() ? "" : ", ") + std::to_string(index);
            problem =
                named + " names " + Plural(static_cast<std::int64_t>(matches.size()), "record") + " (" + list + ")";
        }
        problems += (problems.empty() ? "" : "; ") + problem;
    }
    if (!problems.empty()) throw ECliError(CliInputError, session.Path + ": " + problems + "; nothing was written");
    return indices;
}

std::vector<TChange> Changes(const TCliSession& session, const TTuneDocument& document,
                             const std::vector<int>& indices) {
    std::vector<TChange> changes;
    for (std::size_t car = 0; car < document.Cars.size(); ++car) {
        const TTuneCar& tune = document.Cars[car];
        const int index = indices[car];
        const CarRecord& record = session.Record(index);
        for (int field = 0; field < ValueFieldCount; ++field) {
            const auto& value = tune.Values[static_cast<std::size_t>(field)];
            const std::int32_t offset = FieldRecordOffset(field);
            if (!value || Bits(*value) == Bits(record.FloatAt(offset))) continue;
            TChange change{index, field, record};
            change.After.SetFloat(offset, *value);
            changes.push_back(change);
        }
        for (const int field : {RWDField, FWDField}) {
            const auto& flag = tune.Flags[static_cast<std::size_t>(field - ValueFieldCount)];
            const std::int32_t offset = FieldRecordOffset(field);
            if (!flag || *flag == record.ByteAt(offset)) continue;
            TChange change{index, field, record};
            change.After.SetByte(offset, *flag);
            changes.push_back(change);
        }
    }
    return changes;
}

std::string ChangeLine(const TCliSession& session, const TChange& change) {
    return std::to_string(change.Index) + '\t' + EscapeControls(session.ListText(change.Index)) + '\t' +
           FieldChangeText(session.Record(change.Index), change.After, change.Field) + '\n';
}

}  // namespace

int ImportCommand(const std::string& path, const std::string& tunePath, bool backup, bool dryRun, std::istream& in,
                  std::ostream& out, std::ostream& err, bool& wrote) {
    const std::string text = ReadTuneText(tunePath, in);
    TTuneDocument document;
    try {
        document = ReadTuneDocument(text);
    } catch (const ETuneError& error) {
        throw ECliError(CliInputError, tunePath + ": " + error.Message());
    }

    TCliSession session(path, backup);
    const std::vector<int> indices = MatchCars(session, document, tunePath);
    const std::vector<TChange> changes = Changes(session, document, indices);
    if (dryRun) {
        for (const auto& change : changes) out << ChangeLine(session, change);
        return CliSuccess;
    }
    if (changes.empty()) return CliSuccess;

    if (!session.Editor.BackupPrompt()) return session.Finish(err, false, path + ": nothing was written");
    bool written = true;
    for (const auto& change : changes) {
        // The line shows the record as it was before this field was written.
        const std::string line = ChangeLine(session, change);
        written = session.Editor.WriteField(change.Index, change.Field, change.After);
        if (!written) break;
        wrote = true;
        out << line;
    }
    return session.Finish(err, written, path + ": the tune was not written whole");
}

}  // namespace ombrelux
