// ombrelux-cli diff: the differences of two vehicle files, as text or JSON.

#include <memory>
#include <ostream>
#include <string>

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "platform/NumberText.h"
#include "tune/FileDiff.h"

namespace ombrelux {

namespace {

// Joins the header's bytes in file order with nothing between them; WriteText and WriteJsonDiff
// share it, so a header looks the same in both outputs.
std::string HexBytes(const std::array<std::uint8_t, HeaderSize>& bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) text += HexByte(byte);
    return text;
}

// Tab-separated lines in file order: header, records, trailer. The first column is a record index,
// or the word "file" for a difference outside the records, so a script can split on it.
void WriteText(const TFileDiff& diff, const TVehicleSession& oldFile, const TVehicleSession& newFile,
               std::ostream& out) {
    if (diff.HeaderDiffers())
        out << "file\theader\t" << HexBytes(diff.OldHeader) << " -> " << HexBytes(diff.NewHeader) << '\n';
    for (const auto& record : diff.Records) {
        const int index = record.Index;
        // A record found only in the new file has no list text in the old one. When both hold it
        // the old text labels its lines, so a renamed car still appears under its former text.
        const TVehicleSession& shown = record.InOld ? oldFile : newFile;
        const std::string prefix = std::to_string(index) + '\t' + EscapeControls(shown.ListText(index)) + '\t';
        // One file has no record at this index, so the loop must move on before the lookups below,
        // which ask both files for it.
        if (!record.InOld || !record.InNew) {
            out << prefix << "only in\t" << EscapeControls(shown.Path) << '\n';
            continue;
        }
        const TCarRecord& before = oldFile.Record(index);
        const TCarRecord& after = newFile.Record(index);
        if (record.NameDiffers)
            out << prefix << "name\t" << EscapeControls(oldFile.Name(index)) << " -> "
                << EscapeControls(newFile.Name(index)) << '\n';
        if (record.LengthDiffers)
            out << prefix << "length\t" << std::to_string(before.RecordLength()) << " -> "
                << std::to_string(after.RecordLength()) << '\n';
        for (const int field : record.Fields) out << prefix << FieldChangeText(before, after, field) << '\n';
        // Only the number of such bytes is printed, not their positions or values.
        if (record.OtherBytes > 0) out << prefix << "other bytes\t" << std::to_string(record.OtherBytes) << '\n';
    }
    // Size and content are reported apart: trailers of 10 and 12 bytes with a TrailerOtherBytes of
    // 3 give two lines, "10 -> 12" and "3", while equal sizes give at most the second.
    if (diff.OldTrailerSize != diff.NewTrailerSize)
        out << "file\ttrailing bytes\t" << std::to_string(diff.OldTrailerSize) << " -> "
            << std::to_string(diff.NewTrailerSize) << '\n';
    if (diff.TrailerOtherBytes > 0) out << "file\tother bytes\t" << std::to_string(diff.TrailerOtherBytes) << '\n';
}

// One file's view of a record, or JSON null when the file ends before `index`: with 5 records,
// index 5 gives null. The strings go in without the EscapeControls that WriteText applies.
TJson SideJson(const TVehicleSession& side, int index) {
    if (index >= side.Editor.RecordCount()) return nullptr;
    return {{"name", side.Name(index)}, {"text", side.ListText(index)}, {"length", side.Record(index).RecordLength()}};
}

void WriteJsonDiff(const TFileDiff& diff, const TVehicleSession& oldFile, const TVehicleSession& newFile,
                   std::ostream& out) {
    TJson records = TJson::array();
    for (const auto& record : diff.Records) {
        TJson entry = {{"index", record.Index},
                       {"old", SideJson(oldFile, record.Index)},
                       {"new", SideJson(newFile, record.Index)}};
        // Both keys are left out for a record that only one file holds; its null side tells which.
        // A changed name or length gets no entry here, as it shows by comparing "old" with "new".
        if (record.InOld && record.InNew) {
            TJson fields = TJson::array();
            for (const int field : record.Fields) {
                fields.push_back({{"name", FieldName(field)},
                                  {"class", FieldClassName(field)},
                                  {"old", FieldStateJson(oldFile.Record(record.Index), field)},
                                  {"new", FieldStateJson(newFile.Record(record.Index), field)}});
            }
            entry["fields"] = std::move(fields);
            entry["otherBytes"] = record.OtherBytes;
        }
        records.push_back(std::move(entry));
    }
    // These three keys and "records" are always present, while "header" and "trailer" appear only
    // when they differ, so a reader must test for them.
    TJson json = {{"old", oldFile.Path}, {"new", newFile.Path}, {"same", diff.Same()}};
    if (diff.HeaderDiffers()) json["header"] = {{"old", HexBytes(diff.OldHeader)}, {"new", HexBytes(diff.NewHeader)}};
    if (diff.TrailerDiffers())
        json["trailer"] = {
            {"old", diff.OldTrailerSize}, {"new", diff.NewTrailerSize}, {"otherBytes", diff.TrailerOtherBytes}};
    json["records"] = std::move(records);
    WriteJson(out, json);
}

struct TDiffOptions {
    std::string File;  // OLD
    std::string New;
    bool Json = false;
};

// The diff names records and fields by index and the writers fetch the values from the sessions
// again, so both sessions must stay open until the output is done and keep the same old, new order
// in each call. The exit status alone tells whether the files differ.
int DiffCommand(const TDiffOptions& options, TCliRun& run) {
    const TVehicleSession oldFile(options.File, false, run.Files);
    const TVehicleSession newFile(options.New, false, run.Files);
    const TFileDiff diff = CompareVehicleFiles(oldFile, newFile);
    if (options.Json)
        WriteJsonDiff(diff, oldFile, newFile, run.Out);
    else
        WriteText(diff, oldFile, newFile, run.Out);
    return diff.Same() ? CliSuccess : CliFindings;
}

}  // namespace

void AddDiffCommand(CLI::App& app, TCliRun& run) {
    // CLI11 fills these fields while parsing, after this function has returned, so they live on
    // the heap and not in a local variable.
    auto options = std::make_shared<TDiffOptions>();
    CLI::App* command =
        AddCommand(app, "diff", "Every value, flag and byte in which two vehicle files differ, record by record");
    command->add_option("OLD", options->File, "vehicle file, for example the .bak file")
        ->required()
        ->check(Completes(TCompletion::File));
    command->add_option("NEW", options->New, "vehicle file")->required()->check(Completes(TCompletion::File));
    command->add_flag("--json", options->Json, "a JSON object with the records that differ");
    OnParsed(command, run, options, DiffCommand);
}

}  // namespace ombrelux
