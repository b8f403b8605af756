/*
 * Takes a tune from its text to the vehicle file in separate steps: read within a size limit,
 * parse, plan, write. Planning matches every car to a record before it lists any change, and it
 * only reads the session; ApplyTune is the step that writes. The list of changes links the two,
 * and it must keep the changes of one record next to each other, because ApplyTune writes record
 * by record.
 */
#include "tune/TuneImport.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include "data/Messages.h"
#include "platform/Interrupt.h"
#include "tune/TuneExport.h"
#include "tune/TuneMessages.h"
#include "tune/TuneText.h"

namespace ombrelux {

namespace {

// Comparing bits keeps 0 and -0 apart and finds a NaN equal to itself, which == on floats would
// not do.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// The cars that name no record or several are counted, and the first of
// them shown: a tune of a million unknown names would give a line of tens of
// megabytes.
constexpr std::size_t UnmatchedCarsShown = 10;

// The record of every car of the tune: each name must name exactly one.
std::vector<int> MatchCars(const TVehicleSession& session, const TTuneDocument& document, const std::string& source) {
    // Entry i belongs to car i of the document. That holds only when every car has matched, and
    // otherwise the list is dropped by the throw below.
    std::vector<int> indices;
    std::vector<std::string> shown;
    std::int64_t unmatched = 0;
    for (std::size_t car = 0; car < document.CarCount(); ++car) {
        const std::string name(document.Name(car));
        const std::vector<int> matches = session.RecordsNamed(name);
        if (matches.size() == 1)
            indices.push_back(matches.front());
        else if (++unmatched <= static_cast<std::int64_t>(UnmatchedCarsShown))
            shown.push_back(TuneMessage::TuneCarUnmatched(name, document.Car(car).Place.Text(), source, matches));
    }
    // Thrown after the loop, so that the count covers the whole tune: with 12 unmatched cars, 10
    // are shown and 12 counted.
    if (unmatched > 0) throw EInputError(TuneMessage::TuneNotApplied(session.Path, source, unmatched, shown));
    return indices;
}

}  // namespace

TTuneLimit TuneLimit(const TVehicleSession& session) {
    const std::uint64_t largest = LargestTuneSize(session.Editor.RecordCount());
    // One byte past the limit must still be countable.
    constexpr std::uint64_t Unreachable = std::numeric_limits<std::size_t>::max() - 1;
    return {static_cast<std::size_t>(std::min(largest, Unreachable)), session.Path};
}

// Reads until `read` gives 0 bytes or the text is one byte over the limit; that extra byte lets
// ParseTuneText tell a text that is too large from one that just fits. A short read does not end
// the loop.
std::string ReadTuneText(const TTuneRead& read, std::size_t limit) {
    constexpr std::size_t BlockSize = std::size_t{64} * 1024;
    std::string text;
    while (text.size() <= limit) {
        const std::size_t size = text.size();
        // With a limit of 100000, the first block asks for 65536 bytes and the second for 34465,
        // which makes 100001 and ends the loop.
        text.resize(size + std::min(BlockSize, limit + 1 - size));
        const std::size_t count = read(text.data() + size, text.size() - size);
        text.resize(size + count);
        if (count == 0) break;
    }
    return text;
}

TTuneDocument ParseTuneText(std::string_view text, const std::string& source, const TTuneLimit& limit) {
    // Checked before parsing, so an oversized text costs no parse. A text of exactly limit.Size
    // bytes is accepted.
    if (text.size() > limit.Size) throw EInputError(TuneMessage::TuneTooLarge(source, limit.Path, limit.Size));
    try {
        return ReadTuneDocument(text);
    } catch (const ETuneError& error) {
        throw EInputError(TuneMessage::InFile(source, error.Message()));
    }
}

TTuneDocument ReadTuneFile(TFileSystem& files, const std::string& path, const TTuneLimit& limit) {
    const auto unread = [&] { return EInputError(WithReason(OpenForReadingFailedMessage(path), files.LastError())); };
    const std::unique_ptr<TFile> file = files.Open(path, TOpenMode::ReadStream);
    if (!file) throw unread();
    const std::string text = ReadTuneText(
        [&](char* buffer, std::size_t size) {
            const std::int64_t count = file->ReadUpTo(buffer, size);
            if (count < 0) {
                file->Close();
                throw unread();
            }
            return static_cast<std::size_t>(count);
        },
        limit.Size);
    // A failed close counts as a failed read even when the bytes have arrived, so the text is not
    // parsed.
    if (!file->Close()) throw unread();
    return ParseTuneText(text, path, limit);
}

// Works on a copy and leaves `record` as it was. Value holds the bits of a float for a value field
// and the byte itself for a flag.
TCarRecord TTuneChange::Applied(const TCarRecord& record) const {
    TCarRecord after = record;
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
    std::vector<std::size_t> order(document.CarCount());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Cars matched to records 7, 2 and 5 are planned in the order 1, 2, 0. Sorting also brings
    // together the changes of one record, as ApplyTune needs.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return indices[a] < indices[b]; });
    std::vector<TTuneChange> changes;
    for (const std::size_t car : order) PlanCar(session, indices[car], document.Car(car), changes);
    return changes;
}

// Appends only what would change the record, so planning a tune that is already in the file adds
// nothing. A field is listed at most once per call.
void PlanCar(const TVehicleSession& session, int index, const TTuneCar& car, std::vector<TTuneChange>& changes) {
    const TCarRecord& record = session.Record(index);
    for (int field = 0; field < ValueFieldCount; ++field) {
        const auto& value = car.Values[static_cast<std::size_t>(field)];
        if (!value || Bits(*value) == Bits(record.FloatAt(FieldRecordOffset(field)))) continue;
        changes.push_back({index, field, Bits(*value)});
    }
    for (const int field : {RWDField, FWDField}) {
        const auto& flag = car.Flags[static_cast<std::size_t>(field - ValueFieldCount)];
        if (!flag || *flag == record.ByteAt(FieldRecordOffset(field))) continue;
        changes.push_back({index, field, *flag});
    }
}

TApplyOutcome ApplyTune(TVehicleSession& session, const std::vector<TTuneChange>& changes,
                        const std::function<void(const TTuneChange& change, const TCarRecord& before)>& written) {
    // Lists each record once, given that its changes are adjacent: changes for records 2, 2 and 5
    // give 2 and 5.
    std::vector<int> records;
    for (const auto& change : changes)
        if (records.empty() || records.back() != change.Index) records.push_back(change.Index);
    std::optional<TVehicleWrite> write = session.Editor.BeginWrite(records);
    // Nothing has been written yet, so `written` is not called and there is no write to end.
    if (!write) return TApplyOutcome::NotWritten;
    std::vector<TFieldValue> values;
    for (auto first = changes.begin(); first != changes.end();) {
        // Asked only between records, so an interrupt never splits the changes of one record. The
        // write is still ended, and a failure there outranks the interrupt in the outcome.
        if (InterruptHeld())
            return session.Editor.EndWrite(*write) ? TApplyOutcome::Interrupted : TApplyOutcome::WriteFailed;
        const int index = first->Index;
        const auto last = std::find_if(first, changes.end(), [index](const TTuneChange& c) { return c.Index != index; });
        // Copied before WriteFields, so that `written` gets the record as it was.
        const TCarRecord before = session.Record(index);
        values.clear();
        for (auto change = first; change != last; ++change) values.push_back({change->Field, change->Value});
        const std::size_t count = session.Editor.WriteFields(*write, index, values);
        // The first `count` entries of `values`, as the list stands after the call, are taken as
        // written. Marking them by field lets `written` be called in the order of the changes,
        // whatever order `values` is in.
        std::array<bool, FieldCount> done{};
        for (std::size_t i = 0; i < count; ++i) done[static_cast<std::size_t>(values[i].Field)] = true;
        for (auto change = first; change != last; ++change)
            if (done[static_cast<std::size_t>(change->Field)]) written(*change, before);
        // If 2 of 3 values were written, those 2 have been reported above before the failure is
        // returned. The result of EndWrite is not needed, as the outcome is a failure either way.
        if (count < values.size()) {
            session.Editor.EndWrite(*write);
            return TApplyOutcome::WriteFailed;
        }
        first = last;
    }
    // Even with every field written, the outcome is Written only if ending the write succeeds.
    return session.Editor.EndWrite(*write) ? TApplyOutcome::Written : TApplyOutcome::WriteFailed;
}

}  // namespace ombrelux
