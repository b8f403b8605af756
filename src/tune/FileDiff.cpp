/*
 * Works out how two vehicle files differ, from the loaded records where they hold the bytes and
 * from the files on disk for the rest. Each session is wrapped in a side that opens its file and
 * refuses one whose size has changed, because the offsets read later come from the loaded records.
 * The headers are read first, then the records are paired by index, and last come the bytes behind
 * the two record tables. A file that fails to open or read ends the comparison with an exception,
 * so no partial result is returned.
 */
#include "tune/FileDiff.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "data/Messages.h"
#include "tune/TuneMessages.h"
#include "tune/TuneText.h"

namespace ombrelux {

namespace {

// Bytes beyond the part the loader holds are compared this many at a time.
constexpr std::size_t ChunkSize = std::size_t{64} * 1024;

// The record offsets that belong to one of the 26 fields: these are compared
// value by value, the other bytes only counted.
std::array<bool, CarRecordSize> FieldByteMap() {
    std::array<bool, CarRecordSize> map{};
    for (int field = 0; field < FieldCount; ++field) {
        const auto offset = static_cast<std::size_t>(FieldRecordOffset(field));
        // A value takes four bytes and a flag one. CompareRecords uses the same widths, and the
        // two must agree, or a byte would be counted twice or not at all.
        const std::size_t width = field < ValueFieldCount ? 4 : 1;
        std::fill_n(map.begin() + static_cast<std::ptrdiff_t>(offset), width, true);
    }
    return map;
}

// One of the two files: its records as loaded, and the file itself for the
// bytes the loader does not keep.
class TDiffSide {
public:
    explicit TDiffSide(const TVehicleSession& session)
        : Session(session), File(session.Files.Open(session.Path, TOpenMode::Read)) {
        if (!File) throw EInputError(WithReason(OpenForReadingFailedMessage(Session.Path), Session.Files.LastError()));
        if (File->Size() != FileSize()) throw EInputError(ChangedOnDiskMessage(Session.Path));
    }

    std::int32_t Count() const { return Session.Editor.RecordCount(); }
    std::int64_t FileSize() const { return Session.Editor.RecordSet().FileSize; }
    // RecordLength() leaves out four bytes that the record takes in the file: a length of 100
    // means 104 bytes.
    std::int64_t RecordSize(int index) const { return std::int64_t{Session.Record(index).RecordLength()} + 4; }
    // Where the bytes after the last record begin.
    std::int64_t TableEnd() const {
        // With no records there is no last one to ask, so the table ends where it would have
        // begun.
        return Count() == 0 ? FirstRecordOffset : Session.RecordOffset(Count() - 1) + RecordSize(Count() - 1);
    }

    // A failed seek and a failed read give the same error, so callers use the buffer without a
    // check of their own.
    void Read(std::int64_t offset, std::uint8_t* buffer, std::size_t count) {
        if (!File->Seek(offset) || !File->Read(buffer, count))
            throw EInputError(WithReason(TuneMessage::ReadFailed(Session.Path, static_cast<std::int64_t>(count), offset),
                                         Session.Files.LastError()));
    }

    const TVehicleSession& Session;
    std::unique_ptr<TFile> File;
};

// Differing bytes of `count` bytes from `oldOffset` and `newOffset`.
std::int64_t CountDifferentBytes(TDiffSide& oldSide, std::int64_t oldOffset, TDiffSide& newSide, std::int64_t newOffset,
                                 std::int64_t count) {
    // One chunk is the most the buffers hold, however long the stretch. For 150000 bytes the loop
    // reads 65536, 65536 and 18928; for a count of 0 it reads nothing and the result is 0.
    std::vector<std::uint8_t> oldBytes(static_cast<std::size_t>(std::min<std::int64_t>(count, ChunkSize)));
    std::vector<std::uint8_t> newBytes(oldBytes.size());
    std::int64_t different = 0;
    for (std::int64_t done = 0; done < count;) {
        const auto size = static_cast<std::size_t>(std::min<std::int64_t>(count - done, ChunkSize));
        oldSide.Read(oldOffset + done, oldBytes.data(), size);
        newSide.Read(newOffset + done, newBytes.data(), size);
        for (std::size_t i = 0; i < size; ++i) different += oldBytes[i] != newBytes[i] ? 1 : 0;
        done += static_cast<std::int64_t>(size);
    }
    return different;
}

TRecordDiff CompareRecords(TDiffSide& oldSide, TDiffSide& newSide, int index) {
    static const std::array<bool, CarRecordSize> fieldBytes = FieldByteMap();
    const TCarRecord& before = oldSide.Session.Record(index);
    const TCarRecord& after = newSide.Session.Record(index);
    TRecordDiff diff;
    diff.Index = index;
    diff.NameDiffers = before.InternalName() != after.InternalName();
    diff.LengthDiffers = before.RecordLength() != after.RecordLength();
    for (int field = 0; field < FieldCount; ++field) {
        const auto offset = static_cast<std::size_t>(FieldRecordOffset(field));
        const std::size_t width = field < ValueFieldCount ? 4 : 1;
        // Raw bytes are compared, not floats: 0 and -0 differ, and two NaNs of the same bits are
        // equal.
        if (std::memcmp(before.Bytes.data() + offset, after.Bytes.data() + offset, width) != 0)
            diff.Fields.push_back(field);
    }
    // A differing name is already told by NameDiffers, so its bytes are passed over and not
    // counted again as other bytes.
    const std::size_t first = diff.NameDiffers ? RecordBodyOffset : InternalNameOffset;
    for (std::size_t offset = first; offset < CarRecordSize; ++offset)
        if (!fieldBytes[offset] && before.Bytes[offset] != after.Bytes[offset]) ++diff.OtherBytes;
    // What one record has beyond the other shows in LengthDiffers alone. With lengths of
    // CarRecordSize + 6 and CarRecordSize + 16, common is CarRecordSize + 10, and the last 10
    // bytes are compared from the files.
    const std::int64_t common = std::min(oldSide.RecordSize(index), newSide.RecordSize(index));
    if (common > CarRecordSize)
        diff.OtherBytes +=
            CountDifferentBytes(oldSide, oldSide.Session.RecordOffset(index) + CarRecordSize, newSide,
                                newSide.Session.RecordOffset(index) + CarRecordSize, common - CarRecordSize);
    return diff;
}

}  // namespace

TFileDiff CompareVehicleFiles(const TVehicleSession& oldFile, const TVehicleSession& newFile) {
    TDiffSide oldSide(oldFile);
    TDiffSide newSide(newFile);
    TFileDiff diff;
    oldSide.Read(0, diff.OldHeader.data(), diff.OldHeader.size());
    newSide.Read(0, diff.NewHeader.data(), diff.NewHeader.size());
    const int count = std::max(oldSide.Count(), newSide.Count());
    for (int index = 0; index < count; ++index) {
        TRecordDiff record;
        if (index < oldSide.Count() && index < newSide.Count()) {
            record = CompareRecords(oldSide, newSide, index);
        } else {
            // Below the larger count, an index missing from one file must be in the other. With 5
            // old and 7 new records, 5 and 6 are only in the new file.
            record.Index = index;
            record.InOld = index < oldSide.Count();
            record.InNew = !record.InOld;
        }
        if (record.Differs()) diff.Records.push_back(std::move(record));
    }
    diff.OldTrailerSize = oldSide.FileSize() - oldSide.TableEnd();
    diff.NewTrailerSize = newSide.FileSize() - newSide.TableEnd();
    // Each trailer is read from the end of its own table, so added or removed records do not shift
    // the comparison.
    diff.TrailerOtherBytes = CountDifferentBytes(oldSide, oldSide.TableEnd(), newSide, newSide.TableEnd(),
                                                 std::min(diff.OldTrailerSize, diff.NewTrailerSize));
    return diff;
}

}  // namespace ombrelux
