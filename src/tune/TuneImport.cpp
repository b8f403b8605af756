#include "tune/TuneImport.h"

#include <bit>
#include <cstdint>

#include "data/Messages.h"
#include "tune/TuneText.h"

namespace ombrelux {

namespace {

std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// The record of every car of the tune: each name must name exactly one.
std::vector<int> MatchCars(const TVehicleSession& session, const TTuneDocument& document, const std::string& source) {
    std::vector<int> indices;
    std::vector<std::string> problems;
    for (const auto& car : document.Cars) {
        const std::vector<int> matches = session.RecordsNamed(car.Name);
        if (matches.size() == 1)
            indices.push_back(matches.front());
        else
            problems.push_back(TuneMessage::TuneCarUnmatched(car.Name, car.Place, source, matches));
    }
    if (!problems.empty()) throw EInputError(TuneMessage::TuneNotApplied(session.Path, problems));
    return indices;
}

}  // namespace

TTuneDocument ParseTuneText(std::string_view text, const std::string& source) {
    if (text.size() > MaxTuneDocumentSize)
        throw EInputError(TuneMessage::TuneTooLarge(source, MaxTuneDocumentSize));
    try {
        return ReadTuneDocument(text);
    } catch (const ETuneError& error) {
        throw EInputError(TuneMessage::InFile(source, error.Message()));
    }
}

TTuneDocument ReadTuneFile(TFileSystem& files, const std::string& path) {
    const auto text = ReadWholeFile(files, path, MaxTuneDocumentSize);
    if (!text) throw EInputError(WithReason(OpenForReadingFailedMessage(path), files.LastError()));
    return ParseTuneText(*text, path);
}

std::vector<TTuneChange> PlanTune(const TVehicleSession& session, const TTuneDocument& document,
                                  const std::string& source) {
    const std::vector<int> indices = MatchCars(session, document, source);
    std::vector<TTuneChange> changes;
    for (std::size_t car = 0; car < document.Cars.size(); ++car) {
        const TTuneCar& tune = document.Cars[car];
        const int index = indices[car];
        const CarRecord& record = session.Record(index);
        for (int field = 0; field < ValueFieldCount; ++field) {
            const auto& value = tune.Values[static_cast<std::size_t>(field)];
            const std::int32_t offset = FieldRecordOffset(field);
            if (!value || Bits(*value) == Bits(record.FloatAt(offset))) continue;
            TTuneChange change{index, field, record};
            change.After.SetFloat(offset, *value);
            changes.push_back(change);
        }
        for (const int field : {RWDField, FWDField}) {
            const auto& flag = tune.Flags[static_cast<std::size_t>(field - ValueFieldCount)];
            const std::int32_t offset = FieldRecordOffset(field);
            if (!flag || *flag == record.ByteAt(offset)) continue;
            TTuneChange change{index, field, record};
            change.After.SetByte(offset, *flag);
            changes.push_back(change);
        }
    }
    return changes;
}

TApplyOutcome ApplyTune(TVehicleSession& session, const std::vector<TTuneChange>& changes,
                        const std::function<void(const TTuneChange& change, const CarRecord& before)>& written) {
    if (!session.Editor.BackupPrompt()) return TApplyOutcome::NoBackup;
    for (const auto& change : changes) {
        const CarRecord before = session.Record(change.Index);
        if (!session.Editor.WriteField(change.Index, change.Field, change.After)) return TApplyOutcome::WriteFailed;
        written(change, before);
    }
    return TApplyOutcome::Written;
}

}  // namespace ombrelux
