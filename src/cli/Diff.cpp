// ombrelux-cli diff: the differences of two vehicle files, as text or JSON.

#include <ostream>
#include <string>

#include "cli/Cli.h"
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "tune/FileDiff.h"

namespace ombrelux {

namespace {

std::string HexBytes(const std::array<std::uint8_t, HeaderSize>& bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) text += HexByte(byte);
    return text;
}

void WriteText(const TFileDiff& diff, const TVehicleSession& oldFile, const TVehicleSession& newFile, std::ostream& out) {
    if (diff.HeaderDiffers())
        out << "file\theader\t" << HexBytes(diff.OldHeader) << " -> " << HexBytes(diff.NewHeader) << '\n';
    for (const auto& record : diff.Records) {
        const int index = record.Index;
        const TVehicleSession& shown = record.InOld ? oldFile : newFile;
        const std::string prefix = std::to_string(index) + '\t' + EscapeControls(shown.ListText(index)) + '\t';
        if (!record.InOld || !record.InNew) {
            out << prefix << "only in\t" << EscapeControls(shown.Path) << '\n';
            continue;
        }
        const CarRecord& before = oldFile.Record(index);
        const CarRecord& after = newFile.Record(index);
        if (record.NameDiffers)
            out << prefix << "name\t" << EscapeControls(oldFile.Name(index)) << " -> "
                << EscapeControls(newFile.Name(index)) << '\n';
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

TJson SideJson(const TVehicleSession& side, int index) {
    if (index >= side.Editor.RecordCount()) return nullptr;
    return {{"name", side.Name(index)},
            {"text", side.ListText(index)},
            {"length", side.Record(index).RecordLength()}};
}

void WriteJsonDiff(const TFileDiff& diff, const TVehicleSession& oldFile, const TVehicleSession& newFile, std::ostream& out) {
    TJson records = TJson::array();
    for (const auto& record : diff.Records) {
        TJson entry = {{"index", record.Index},
                       {"old", SideJson(oldFile, record.Index)},
                       {"new", SideJson(newFile, record.Index)}};
        if (record.InOld && record.InNew) {
            TJson fields = TJson::array();
            for (const int field : record.Fields) {
                const bool flag = field >= ValueFieldCount;
                fields.push_back(
                    {{"name", FieldName(field)},
                     {"class", flag ? "flag" : ClassName(ValueFields[static_cast<std::size_t>(field)].Class)},
                     {"old", FieldStateJson(oldFile.Record(record.Index), field)},
                     {"new", FieldStateJson(newFile.Record(record.Index), field)}});
            }
            entry["fields"] = std::move(fields);
            entry["otherBytes"] = record.OtherBytes;
        }
        records.push_back(std::move(entry));
    }
    TJson json = {{"old", oldFile.Path}, {"new", newFile.Path}, {"same", diff.Same()}};
    if (diff.HeaderDiffers()) json["header"] = {{"old", HexBytes(diff.OldHeader)}, {"new", HexBytes(diff.NewHeader)}};
    if (diff.TrailerDiffers())
        json["trailer"] = {
            {"old", diff.OldTrailerSize}, {"new", diff.NewTrailerSize}, {"otherBytes", diff.TrailerOtherBytes}};
    json["records"] = std::move(records);
    WriteJson(out, json);
}

}  // namespace

int DiffCommand(const std::string& oldPath, const std::string& newPath, bool json, std::ostream& out,
                TFileSystem& files) {
    const TVehicleSession oldFile(oldPath, false, files);
    const TVehicleSession newFile(newPath, false, files);
    const TFileDiff diff = CompareVehicleFiles(oldFile, newFile);
    if (json)
        WriteJsonDiff(diff, oldFile, newFile, out);
    else
        WriteText(diff, oldFile, newFile, out);
    return diff.Same() ? CliSuccess : CliFindings;
}

}  // namespace ombrelux
