/*
 * Runs the editor over one fuzzed vehicle file held in memory and aborts when a result differs
 * from what the harness works out for itself. The input is split into choices and file bytes, and
 * the file is loaded; a refused file must leave no records, an accepted one is checked against its
 * bytes. A save and then a body copy follow on the same editor and file system, each compared with
 * an expected image built from the bytes before the step. The copy relies on the backup that the
 * save left.
 */
#include "VehicleFileHarness.h"

#include <algorithm>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "HarnessCheck.h"
#include "edit/Editor.h"
#include "support/MemoryFileSystem.h"

namespace ombrelux::fuzz {

namespace {

using Bytes = std::vector<std::uint8_t>;
using test::TMemoryFileSystem;

const std::string VehiclePath = "cars.bin";
// The editor is never given this name; the checks expect it to derive the backup's path from
// VehiclePath.
const std::string BackupPath = "cars.bak";

// Answers Yes to every backup question and keeps what was shown.
class TYesDialogs : public TUserDialogs {
public:
    void ShowMessage(TMessageKind, const std::string& text) override { Shown.push_back(text); }
    bool AskYesNo(const std::string& question) override {
        // The prefix keeps a question apart from a message with the same text when the last entry
        // is compared.
        Shown.push_back("? " + question);
        return true;
    }
    std::vector<std::string> Shown;
};

// Reads four bytes, lowest first: 10 01 00 00 gives 0x110 = 272, and FF FF FF FF gives -1. The
// caller must make sure that at + 3 is inside `bytes`. Widening to uint32 before the shift keeps a
// high top byte from overflowing a signed int.
std::int32_t Int32At(const Bytes& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{bytes[at + i]} << (8 * i);
    return static_cast<std::int32_t>(value);
}

// Returns a copy, so a caller can hold it as a snapshot while later commands change the file.
Bytes FileNow(const TMemoryFileSystem& files, const std::string& path) {
    const auto bytes = files.Get(path);
    Check(bytes.has_value(), path + " is gone");
    return *bytes;
}

// What an accepted file promises: the records chain from offset 8 by their
// length fields, each held record is the file's bytes at its offset, and the
// last record ends inside the file.
void CheckRecordSet(const TEditor& editor, const Bytes& file) {
    const std::int32_t count = editor.RecordCount();
    Check(count >= 0 && count == Int32At(file, RecordCountOffset), "record count differs from the header");
    const auto n = static_cast<std::size_t>(count);
    // The parallel lists must have equal sizes before the loop indexes them with one i.
    Check(editor.Records().size() == n && editor.RecordOffsets().size() == n && editor.ListTexts().size() == n,
          "record set sizes differ from the count");
    Check(editor.RecordSet().FileSize == static_cast<std::int64_t>(file.size()), "file size not kept");
    std::int64_t offset = FirstRecordOffset;
    for (std::size_t i = 0; i < n; ++i) {
        Check(editor.RecordOffsets()[i] == offset, "record " + std::to_string(i) + " not at its framing offset");
        // Must come before the std::equal below, which reads the file without a bound of its own.
        Check(offset + CarRecordSize <= static_cast<std::int64_t>(file.size()),
              "record " + std::to_string(i) + " held beyond the end of the file");
        const auto at = static_cast<std::size_t>(offset);
        const TCarRecord& record = editor.Records()[i];
        Check(std::equal(record.Bytes.begin(), record.Bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at)),
              "record " + std::to_string(i) + " differs from the file");
        const std::int32_t length = record.RecordLength();
        Check(length >= MinRecordLength, "record " + std::to_string(i) + " shorter than 552 bytes accepted");
        // The length does not count its own 4-byte field, hence the + 4. The sum is 64-bit because
        // a length near the int32 maximum would overflow; the next check then catches it. Ending
        // exactly at the file size is allowed, and so are bytes after the last record.
        offset += std::int64_t{length} + 4;
        Check(offset <= static_cast<std::int64_t>(file.size()),
              "record " + std::to_string(i) + " reaches past the end of the file");
    }
}

bool IsPlainFlag(std::uint8_t byte) { return byte == 0 || byte == 1; }

void ShowEveryRecord(const TEditor& editor) {
    for (std::int32_t i = 0; i < editor.RecordCount(); ++i) {
        const TCarRecord& record = editor.Records()[static_cast<std::size_t>(i)];
        const TFormContents form = editor.FormShowing(i);
        // An untouched form matches its record, but for a flag byte other
        // than 0 or 1, which the form can only show as 0.
        const bool plainFlags = IsPlainFlag(record.ByteAt(FlagFields[RWDFlag].RecordOffset)) &&
                                IsPlainFlag(record.ByteAt(FlagFields[FWDFlag].RecordOffset));
        // Compares in both directions: a record with plain flags must count as unchanged, and one
        // with a flag byte such as 255 must count as changed, because saving its form would write
        // 0 there.
        Check(editor.FormChangesRecord(i, form) == !plainFlags,
              "record " + std::to_string(i) + " counts as changed when shown untouched");
        Check(editor.FormShowing(i) == form, "showing record " + std::to_string(i) + " twice differs");
    }
}

void CheckOnlyTheFileAndItsBackup(const TMemoryFileSystem& files) {
    for (const std::string& name : files.Names())
        Check(name == VehiclePath || name == BackupPath, "file left behind: " + name);
}

void SaveChangedForm(TEditor& editor, TMemoryFileSystem& files, const TYesDialogs& dialogs,
                     const TVehicleChoices& choices) {
    const Bytes before = FileNow(files, VehiclePath);
    // Needs at least one record, which the caller ensures by returning early on an empty table.
    // With 3 records a choice of 200 selects record 2.
    const auto index = static_cast<std::int32_t>(choices.SavedRecord % editor.RecordCount());
    const int row = choices.SavedRow % ValueFieldCount;
    const std::size_t recordAt = static_cast<std::size_t>(editor.RecordOffsets()[static_cast<std::size_t>(index)]);

    TFormContents form = editor.FormShowing(index);
    // Guarantees a real change: a row already showing 1500 gets 1501, any other gets 1500. Both
    // are exact in float32, so the expected bytes are certain.
    form.Texts[static_cast<std::size_t>(row)] = form.Texts[static_cast<std::size_t>(row)] == "1500" ? "1501" : "1500";
    // Works as an exclusive or: the tick flips when the toggle is true and stays as shown
    // otherwise.
    form.RWDChecked = form.RWDChecked != choices.ToggleRWD;
    form.FWDChecked = form.FWDChecked != choices.ToggleFWD;

    // The expected file is the old one with four value bytes and two flag bytes replaced, so a
    // stray write anywhere else fails the comparison.
    Bytes expected = before;
    const float value = form.Texts[static_cast<std::size_t>(row)] == "1500" ? 1500.0f : 1501.0f;
    const auto bytes = Float32Bytes(value);
    std::copy(bytes.begin(), bytes.end(),
              expected.begin() + static_cast<std::ptrdiff_t>(recordAt) + ValueFields[static_cast<std::size_t>(row)].RecordOffset);
    // Both flag bytes are set even when no toggle was chosen, since a save normalises them: a 255
    // shown as unticked becomes 0.
    for (int flag : {RWDFlag, FWDFlag}) {
        const std::size_t at = recordAt + static_cast<std::size_t>(FlagFields[static_cast<std::size_t>(flag)].RecordOffset);
        const std::uint8_t state = (flag == RWDFlag ? form.RWDChecked : form.FWDChecked) ? 1 : 0;
        expected[at] = state;
    }

    const TSaveOutcome outcome = editor.SaveCommand(index, form);
    Check(outcome.Saved, "the save of an accepted file failed: " + dialogs.Shown.back());
    Check(dialogs.Shown.back() == RecordSavedMessage, "the save did not say " + std::string(RecordSavedMessage));
    const Bytes after = FileNow(files, VehiclePath);
    Check(after.size() == before.size(), "the save changed the file's size");
    Check(after == expected, "the save wrote other bytes than the changed value and flags");
    Check(FileNow(files, BackupPath) == before, "the backup is not the file before the save");
    // Compares the records in memory with the new bytes, so an editor still holding the old record
    // fails.
    CheckRecordSet(editor, after);
    // Holds without the exception for odd flag bytes, as the save has just written 0 or 1 to both.
    Check(!editor.FormChangesRecord(index, form), "the saved form still counts as changed");
    CheckOnlyTheFileAndItsBackup(files);
}

void CopyBody(TEditor& editor, TMemoryFileSystem& files, const TYesDialogs& dialogs, const TVehicleChoices& choices) {
    const Bytes before = FileNow(files, VehiclePath);
    // Requires the backup from the earlier save to exist. It is kept because a refused copy must
    // leave that backup as it is.
    const Bytes backupBefore = FileNow(files, BackupPath);
    const int count = editor.RecordCount();
    // With a single record both choices become 0, so the copy is one of a car onto itself and must
    // be refused.
    const int source = choices.CopySource % count;
    const int destination = choices.CopyDestination % count;
    const auto sourceAt = static_cast<std::size_t>(editor.RecordOffsets()[static_cast<std::size_t>(source)]);
    const auto destinationAt = static_cast<std::size_t>(editor.RecordOffsets()[static_cast<std::size_t>(destination)]);
    // A car is not copied onto itself, nor from or onto a short record.
    const bool copies = source != destination &&
                        editor.Records()[static_cast<std::size_t>(source)].RecordLength() >= FullRecordLength &&
                        editor.Records()[static_cast<std::size_t>(destination)].RecordLength() >= FullRecordLength;

    Bytes expected = before;
    // Only RecordBodySize bytes from RecordBodyOffset on are replaced; whatever lies before them
    // in the destination stays its own. For a refused copy `expected` remains equal to `before`.
    if (copies)
        std::copy_n(before.begin() + static_cast<std::ptrdiff_t>(sourceAt + RecordBodyOffset), RecordBodySize,
                    expected.begin() + static_cast<std::ptrdiff_t>(destinationAt + RecordBodyOffset));

    const bool copied = editor.CopyCommand(source, destination);
    Check(copied == copies, copies ? "a copy between full records failed: " + dialogs.Shown.back()
                                   : "a copy of a car onto itself or touching a short record was not refused");
    const Bytes after = FileNow(files, VehiclePath);
    Check(after.size() == before.size(), "the copy changed the file's size");
    Check(after == expected, "the copy wrote other bytes than the destination's body");
    // A copy that ran must have backed up the file as the save left it; a refused one must not
    // have touched the backup.
    Check(FileNow(files, BackupPath) == (copies ? before : backupBefore), "the backup is not the file before the copy");
    Check(editor.RecordCount() == Int32At(after, RecordCountOffset), "the file did not load again after the copy");
    CheckRecordSet(editor, after);
    ShowEveryRecord(editor);
    CheckOnlyTheFileAndItsBackup(files);
}

}  // namespace

// Appends the choices in the reverse of the order in which RunVehicleFileHarness consumes them, so
// SavedRecord is the very last byte. A change to either order must be made in both places.
Bytes VehicleHarnessInput(Bytes file, const TVehicleChoices& choices) {
    // FuzzedDataProvider takes integers from the end: the last byte first.
    file.insert(file.end(), {choices.CopyDestination, choices.CopySource, static_cast<std::uint8_t>(choices.ToggleFWD),
                             static_cast<std::uint8_t>(choices.ToggleRWD), choices.SavedRow, choices.SavedRecord});
    return file;
}

void RunVehicleFileHarness(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    TVehicleChoices choices;
    // Each call here takes one byte off the end, and the remainder is the file. Input shorter than
    // six bytes leaves the missing choices at zero or false and the file empty.
    choices.SavedRecord = provider.ConsumeIntegral<std::uint8_t>();
    // The byte is reduced into the range by modulo: with 24 rows, 30 becomes row 6.
    choices.SavedRow = provider.ConsumeIntegralInRange<std::uint8_t>(0, ValueFieldCount - 1);
    choices.ToggleRWD = provider.ConsumeBool();
    choices.ToggleFWD = provider.ConsumeBool();
    choices.CopySource = provider.ConsumeIntegral<std::uint8_t>();
    choices.CopyDestination = provider.ConsumeIntegral<std::uint8_t>();
    const Bytes original = provider.ConsumeRemainingBytes<std::uint8_t>();
    TMemoryFileSystem files;
    files.Put(VehiclePath, original);
    TYesDialogs dialogs;
    TEditor editor(dialogs, files);

    const bool loaded = editor.OpenFile(VehiclePath);
    Check(FileNow(files, VehiclePath) == original, "loading changed the file");
    if (!loaded) {
        Check(editor.RecordCount() == 0 && editor.Records().empty() && editor.RecordOffsets().empty() &&
                  editor.ListTexts().empty(),
              "a refused file left records behind");
        // Exactly one entry means that a refusal shows its message and asks no question.
        Check(dialogs.Shown.size() == 1 && dialogs.Shown[0].starts_with("invalid vehicle file " + VehiclePath + ": "),
              "a refused file was not reported as invalid");
        return;
    }
    Check(dialogs.Shown.empty(), "an accepted file brought a message");
    CheckRecordSet(editor, original);
    ShowEveryRecord(editor);
    if (editor.RecordCount() == 0) {
        // Even index 0 is out of range here, so both commands must decline without reading a
        // record.
        Check(!editor.SaveCommand(0, TFormContents{}).Saved && !editor.CopyCommand(0, 0),
              "a command ran on an empty table");
        Check(FileNow(files, VehiclePath) == original, "a command on an empty table changed the file");
        return;
    }
    // The save has to run first: it creates the backup that CopyBody reads before copying.
    SaveChangedForm(editor, files, dialogs, choices);
    CopyBody(editor, files, dialogs, choices);
}

}  // namespace ombrelux::fuzz
