#include "tune/TuneImport.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>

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

CarRecord TTuneChange::Applied(const CarRecord& record) const {
    CarRecord after = record;
    const std::int32_t offset = FieldRecordOffset(Field);
    if (Field < ValueFieldCount)
        after.SetFloat(offset, std::bit_cast<float>(Value));
    else
        after.SetByte(offset, static_cast<std::uint8_t>(Value));
    return after;
}

std::vector<TTuneChange> PlanTune(const TVehicleSession& session, const TTuneDocument& document,
                                  const std::string& source) {
    const std::vector<int> indices = MatchCars(session, document, source);
    // The cars in file order, so that the writes go through the file once
    // from its start to its end.
    std::vector<std::size_t> order(document.Cars.size());
    for (std::size_t car = 0; car < order.size(); ++car) order[car] = car;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return indices[a] < indices[b]; });
    std::vector<TTuneChange> changes;
    for (const std::size_t car : order) {
        const TTuneCar& tune = document.Cars[car];
        const int index = indices[car];
        const CarRecord& record = session.Record(index);
        for (int field = 0; field < ValueFieldCount; ++field) {
            const auto& value = tune.Values[static_cast<std::size_t>(field)];
            if (!value || Bits(*value) == Bits(record.FloatAt(FieldRecordOffset(field)))) continue;
            changes.push_back({index, field, Bits(*value)});
        }
        for (const int field : {RWDField, FWDField}) {
            const auto& flag = tune.Flags[static_cast<std::size_t>(field - ValueFieldCount)];
            if (!flag || *flag == record.ByteAt(FieldRecordOffset(field))) continue;
            changes.push_back({index, field, *flag});
        }
    }
    return changes;
}

TApplyOutcome ApplyTune(TVehicleSession& session, const std::vector<TTuneChange>& changes,
                        const std::function<void(const TTuneChange& change, const CarRecord& before)>& written) {
    std::vector<int> records;
    for (const auto& change : changes)
        if (records.empty() || records.back() != change.Index) records.push_back(change.Index);
    std::optional<TVehicleWrite> write = session.Editor.BeginWrite(records);
    if (!write) return TApplyOutcome::NotWritten;
    std::vector<TFieldValue> values;
    for (auto first = changes.begin(); first != changes.end();) {
        const int index = first->Index;
        const auto last = std::find_if(first, changes.end(), [index](const TTuneChange& c) { return c.Index != index; });
        const CarRecord before = session.Record(index);
        values.clear();
        for (auto change = first; change != last; ++change) values.push_back({change->Field, change->Value});
        const std::size_t count = session.Editor.WriteFields(*write, index, values);
        std::array<bool, FieldCount> done{};
        for (std::size_t i = 0; i < count; ++i) done[static_cast<std::size_t>(values[i].Field)] = true;
        for (auto change = first; change != last; ++change)
            if (done[static_cast<std::size_t>(change->Field)]) written(*change, before);
        if (count < values.size()) {
            session.Editor.EndWrite(*write);
            return TApplyOutcome::WriteFailed;
        }
        first = last;
    }
    return session.Editor.EndWrite(*write) ? TApplyOutcome::Written : TApplyOutcome::WriteFailed;
}

}  // namespace ombrelux
