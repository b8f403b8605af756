// ombrelux-cli diff: two vehicle files compared record by record, by index.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "data/VehicleFormat.h"
#include "data/VehicleLoader.h"
#include "platform/FileSystem.h"

namespace ombrelux {

namespace {

// Bytes beyond the part the loader holds are compared this many at a time.
constexpr std::size_t ChunkSize = std::size_t{64} * 1024;

constexpr std::int32_t HeaderSize = RecordCountOffset;

// The record offsets that belong to one of the 26 fields: these are compared
// value by value, the other bytes only counted.
std::array<bool, CarRecordSize> FieldByteMap() {
    std::array<bool, CarRecordSize> map{};
    for (int field = 0; field < FieldCount; ++field) {
        const auto offset = static_cast<std::size_t>(FieldRecordOffset(field));
        const std::size_t width = field < ValueFieldCount ? 4 : 1;
        std::fill_n(map.begin() + static_cast<std::ptrdiff_t>(offset), width, true);
    }
    return map;
}

// One of the two files: its records as loaded, and the file itself for the
// bytes the loader does not keep.
class TDiffSide {
public:
    explicit TDiffSide(const std::string& path)
        : Session(path, false), File(SystemFileSystem().Open(path, TOpenMode::Read)) {
        if (!File)
            throw ECliError(CliInputError,
                            WithReason(OpenForReadingFailedMessage(path), SystemFileSystem().LastError()));
        if (File->Size() != FileSize()) throw ECliError(CliInputError, ChangedOnDiskMessage(path));
    }

    std::int32_t Count() const { return Session.Editor.RecordCount(); }
    std::int64_t FileSize() const { return Session.Editor.RecordSet().FileSize; }
    std::int64_t RecordSize(int index) const { return std::int64_t{Session.Record(index).RecordLength()} + 4; }
    // Where the bytes after the last record begin.
    std::int64_t TableEnd() const {
        return Count() == 0 ? FirstRecordOffset : Session.RecordOffset(Count() - 1) + RecordSize(Count() - 1);
    }

    void Read(std::int64_t offset, std::uint8_t* buffer, std::size_t count) {
        if (!File->Seek(offset) || !File->Read(buffer, count))
            throw ECliError(CliInputError,
                            WithReason(Session.Path + ": unable to read " +
                                           Plural(static_cast<std::int64_t>(count), "byte") + " at offset " +
                                           std::to_string(offset),
                                       SystemFileSystem().LastError()));
    }

    TCliSession Session;
    std::unique_ptr<TFile> File;
};

// Differing bytes of `count` bytes from `oldOffset` and `newOffset`.
std::int64_t CountDifferentBytes(TDiffSide& oldSide, std::int64_t oldOffset, TDiffSide& newSide, std::int64_t newOffset,
                                 std::int64_t count) {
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

struct TRecordDiff {
    int Index = 0;
    bool InOld = true;
    bool InNew = true;
    bool NameDiffers = false;
    bool LengthDiffers = false;
    std::vector<int> Fields;  // catalogue positions whose stored bits differ
    std::int64_t OtherBytes = 0;

    bool Differs() const {
        return !InOld || !InNew || NameDiffers || LengthDiffers || !Fields.empty() || OtherBytes > 0;
    }
};

struct TFileDiff {
    std::array<std::uint8_t, HeaderSize> OldHeader{};
    std::array<std::uint8_t, HeaderSize> NewHeader{};
    std::int64_t OldTrailerSize = 0;
    std::int64_t NewTrailerSize = 0;
    std::int64_t TrailerOtherBytes = 0;  // as far as both trailers go
    std::vector<TRecordDiff> Records;    // those that differ

    bool HeaderDiffers() const { return OldHeader != NewHeader; }
    bool TrailerDiffers() const { return OldTrailerSize != NewTrailerSize || TrailerOtherBytes > 0; }
    bool Same() const { return !HeaderDiffers() && !TrailerDiffers() && Records.empty(); }
};

// A record in both files: the fields by their stored bits; the name and the
// length; every other byte as far as both records go, the name's bytes after
// its end included when the names agree.
TRecordDiff CompareRecords(TDiffSide& oldSide, TDiffSide& newSide, int index) {
    static const std::array<bool, CarRecordSize> fieldBytes = FieldByteMap();
    const CarRecord& before = oldSide.Session.Record(index);
    const CarRecord& after = newSide.Session.Record(index);
    TRecordDiff diff;
    diff.Index = index;
    diff.NameDiffers = before.InternalName() != after.InternalName();
    diff.LengthDiffers = before.RecordLength() != after.RecordLength();
    for (int field = 0; field < FieldCount; ++field) {
        const auto offset = static_cast<std::size_t>(FieldRecordOffset(field));
        const std::size_t width = field < ValueFieldCount ? 4 : 1;
        if (std::memcmp(before.Bytes.data() + offset, after.Bytes.data() + offset, width) != 0)
            diff.Fields.push_back(field);
    }
    const std::size_t first = diff.NameDiffers ? RecordBodyOffset : InternalNameOffset;
    for (std::size_t offset = first; offset < CarRecordSize; ++offset)
        if (!fieldBytes[offset] && before.Bytes[offset] != after.Bytes[offset]) ++diff.OtherBytes;
    const std::int64_t common = std::min(oldSide.RecordSize(index), newSide.RecordSize(index));
    if (common > CarRecordSize)
        diff.OtherBytes +=
            CountDifferentBytes(oldSide, oldSide.Session.RecordOffset(index) + CarRecordSize, newSide,
                                newSide.Session.RecordOffset(index) + CarRecordSize, common - CarRecordSize);
    return diff;
}

TFileDiff CompareFiles(TDiffSide& oldSide, TDiffSide& newSide) {
    TFileDiff diff;
    oldSide.Read(0, diff.OldHeader.data(), diff.OldHeader.size());
    newSide.Read(0, diff.NewHeader.data(), diff.NewHeader.size());
    const int count = std::max(oldSide.Count(), newSide.Count());
    for (int index = 0; index < count; ++index) {
        TRecordDiff record;
        if (index < oldSide.Count() && index < newSide.Count()) {
            record = CompareRecords(oldSide, newSide, index);
        } else {
            record.Index = index;
            record.InOld = index < oldSide.Count();
            record.InNew = !record.InOld;
        }
        if (record.Differs()) diff.Records.push_back(std::move(record));
    }
    diff.OldTrailerSize = oldSide.FileSize() - oldSide.TableEnd();
    diff.NewTrailerSize = newSide.FileSize() - newSide.TableEnd();
    diff.TrailerOtherBytes = CountDifferentBytes(oldSide, oldSide.TableEnd(), newSide, newSide.TableEnd(),
                                                 std::min(diff.OldTrailerSize, diff.NewTrailerSize));
    return diff;
}

std::string HexBytes(const std::array<std::uint8_t, HeaderSize>& bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) text += HexByte(byte);
    return text;
}

void WriteText(const TFileDiff& diff, TDiffSide& oldSide, TDiffSide& newSide, std::ostream& out) {
    if (diff.HeaderDiffers())
        out << "file\theader\t" << HexBytes(diff.OldHeader) << " -> " << HexBytes(diff.NewHeader) << '\n';
    for (const auto& record : diff.Records) {
        const int index = record.Index;
        const TDiffSide& shown = record.InOld ? oldSide : newSide;
        const std::string prefix = std::to_string(index) + '\t' + EscapeControls(shown.Session.ListText(index)) + '\t';
        if (!record.InOld || !record.InNew) {
            out << prefix << "only in\t" << EscapeControls(shown.Session.Path) << '\n';
            continue;
        }
        const CarRecord& before = oldSide.Session.Record(index);
        const CarRecord& after = newSide.Session.Record(index);
        if (record.NameDiffers)
            out << prefix << "name\t" << EscapeControls(oldSide.Session.Name(index)) << " -> "
                << EscapeControls(newSide.Session.Name(index)) << '\n';
        if (record.LengthDiffers)
            out << prefix << "length\t" << std::to_string(before.RecordLength()) << " -> "
                << std::to_string(after.RecordLength()) << '\n';
        for (const int field : record.Fields) out << prefix << FieldChangeText(before, after, field) << '\n';
        if (record.OtherBytes > 0) out << prefix << "other bytes\t" << std::to_string(record.OtherBytes) << '\n';
    }
    if (diff.OldTrailerSize != diff.NewTrailerSize)
        out << "file\ttrailing bytes\t" << std::to_string(diff.OldTrailerSize) << " -> "
            << std::to_string(diff.NewTrailerSize) << '\n';
    if (diff.TrailerOtherBytes > 0) out << "file\tother bytes\t" << std::to_string(diff.TrailerOtherBytes) << '\n';
}

TJson SideJson(const TDiffSide& side, int index) {
    if (index >= side.Count()) return nullptr;
    return {{"name", side.Session.Name(index)},
            {"text", side.Session.ListText(index)},
            {"length", side.Session.Record(index).RecordLength()}};
}

void WriteJsonDiff(const TFileDiff& diff, const TDiffSide& oldSide, const TDiffSide& newSide, std::ostream& out) {
    TJson records = TJson::array();
    for (const auto& record : diff.Records) {
        TJson entry = {{"index", record.Index},
                       {"old", SideJson(oldSide, record.Index)},
                       {"new", SideJson(newSide, record.Index)}};
        if (record.InOld && record.InNew) {
            TJson fields = TJson::array();
            for (const int field : record.Fields) {
                const bool flag = field >= ValueFieldCount;
                fields.push_back(
                    {{"name", FieldName(field)},
                     {"class", flag ? "flag" : ClassName(ValueFields[static_cast<std::size_t>(field)].Class)},
                     {"old", FieldStateJson(oldSide.Session.Record(record.Index), field)},
                     {"new", FieldStateJson(newSide.Session.Record(record.Index), field)}});
            }
            entry["fields"] = std::move(fields);
            entry["otherBytes"] = record.OtherBytes;
        }
        records.push_back(std::move(entry));
    }
    TJson json = {{"old", oldSide.Session.Path}, {"new", newSide.Session.Path}, {"same", diff.Same()}};
    if (diff.HeaderDiffers()) json["header"] = {{"old", HexBytes(diff.OldHeader)}, {"new", HexBytes(diff.NewHeader)}};
    if (diff.TrailerDiffers())
        json["trailer"] = {
            {"old", diff.OldTrailerSize}, {"new", diff.NewTrailerSize}, {"otherBytes", diff.TrailerOtherBytes}};
    json["records"] = std::move(records);
    WriteJson(out, json);
}

}  // namespace

int DiffCommand(const std::string& oldPath, const std::string& newPath, bool json, std::ostream& out) {
    TDiffSide oldSide(oldPath);
    TDiffSide newSide(newPath);
    const TFileDiff diff = CompareFiles(oldSide, newSide);
    if (json)
        WriteJsonDiff(diff, oldSide, newSide, out);
    else
        WriteText(diff, oldSide, newSide, out);
    return diff.Same() ? CliSuccess : CliFindings;
}

}  // namespace ombrelux
