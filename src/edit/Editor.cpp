#include "edit/Editor.h"

#include <algorithm>
#include <array>

#include "platform/FileNames.h"
#include "platform/NumberText.h"

namespace ombrelux {

namespace {

// The part of a record that identifies it: the length field and the name.
constexpr std::size_t RecordHeadSize = RecordBodyOffset;

// Writes `bytes` at `position` through a fresh open: undoes a write whose file
// may already be closed.
bool PutBack(TFileSystem& files, const std::string& path, std::int64_t position,
             const std::vector<std::uint8_t>& bytes) {
    auto file = files.Open(path, TOpenMode::ReadWrite);
    if (!file) return false;
    const bool written = file->Seek(position) && file->Write(bytes.data(), bytes.size());
    return file->Close() && written;
}

}  // namespace

TEditor::TEditor(TUserDialogs& dialogs, TFileSystem& files)
    : FieldOffsets(BuildFieldOffsets()), Dialogs(dialogs), Files(files) {}

bool TEditor::OpenFile(const std::string& path) {
    FileName = path;
    BackupName = BackupNameFor(path);
    return LoadFile(FileName);
}

bool TEditor::LoadFile(const std::string& path) {
    Set = TRecordSet{};
    TLoadResult result = LoadVehicleFile(Files, path);
    if (!result.Loaded) {
        if (result.Reason.empty())
            Dialogs.ShowMessage(TMessageKind::Error, result.Error);
        else
            Dialogs.ShowFileError(result.Error, result.Reason);
        return false;
    }
    Set = std::move(result.RecordSet);
    return true;
}

TFormContents TEditor::ShowRecord(int index) const {
    return ombrelux::ShowRecord(Set.Records.at(static_cast<std::size_t>(index)), DecimalSeparator);
}

int TEditor::RecordChanged(int index, const TFormContents& form) const {
    return ombrelux::RecordChanged(form, Set.Records.at(static_cast<std::size_t>(index)), DecimalSeparator);
}

TSaveOutcome TEditor::SaveCommand(int index, const TFormContents& form) {
    if (!IsValidIndex(index)) return {};
    if (RecordChanged(index, form) == 1) return SaveRecord(index, form);
    Dialogs.ShowMessage(TMessageKind::Information, NothingChangedMessage);
    return {};
}

TSaveOutcome TEditor::SaveRecord(int index, const TFormContents& form) {
    TSaveOutcome outcome;
    if (!IsValidIndex(index) || !BackupPrompt()) return outcome;

    const CarRecord& record = Set.Records[static_cast<std::size_t>(index)];
    for (int row = 0; row < ValueFieldCount; ++row) {
        const TValueField& field = ValueFields[static_cast<std::size_t>(row)];
        const std::string& text = form.Texts[static_cast<std::size_t>(row)];
        if (text == ValueText(field.Class, record.FloatAt(field.RecordOffset), DecimalSeparator)) continue;
        CarRecord changed = record;
        changed.SetFloat(field.RecordOffset, StrToFloat32(text, DecimalSeparator));
        if (!WriteField(index, row, changed)) return outcome;
        outcome.Written.push_back(row);
    }
    for (int flag : {RWDFlag, FWDFlag}) {
        const TFlagField& field = FlagFields[static_cast<std::size_t>(flag)];
        const bool checked = flag == RWDFlag ? form.RWDChecked : form.FWDChecked;
        const std::uint8_t state = checked ? 1 : 0;
        if (state == record.ByteAt(field.RecordOffset)) continue;
        CarRecord changed = record;
        changed.SetByte(field.RecordOffset, state);
        if (!WriteField(index, ValueFieldCount + flag, changed)) return outcome;
        outcome.Written.push_back(ValueFieldCount + flag);
    }
    Dialogs.ShowMessage(TMessageKind::Information, RecordSavedMessage);
    outcome.Saved = true;
    return outcome;
}

bool TEditor::WriteField(int index, int field, const CarRecord& source) {
    if (!IsValidIndex(index)) return false;
    CarRecord& record = Set.Records[static_cast<std::size_t>(index)];
    const std::int32_t recordOffset = Set.RecordOffsets[static_cast<std::size_t>(index)];
    const TFieldEntry entry = FieldEntry(field);
    const std::int32_t fieldOffset = FieldOffsets[static_cast<std::size_t>(entry.OffsetIndex)];
    if (field < ValueFieldCount) {
        const float value = source.FloatAt(entry.RecordOffset);
        if (!WriteFloat(recordOffset, fieldOffset, value)) return false;
        record.SetFloat(entry.RecordOffset, value);
    } else {
        const std::uint8_t value = source.ByteAt(entry.RecordOffset);
        if (!WriteByte(recordOffset, fieldOffset, value)) return false;
        record.SetByte(entry.RecordOffset, value);
    }
    return true;
}

bool TEditor::WriteFloat(std::int32_t recordOffset, std::int32_t fieldOffset, float value) {
    const auto bytes = Float32Bytes(value);
    return WriteBytes(recordOffset, fieldOffset, bytes.data(), bytes.size());
}

bool TEditor::WriteByte(std::int32_t recordOffset, std::int32_t fieldOffset, std::uint8_t value) {
    return WriteBytes(recordOffset, fieldOffset, &value, 1);
}

bool TEditor::StillAsLoaded(TFile& file, std::int32_t recordOffset) const {
    if (file.Size() != Set.FileSize) return false;
    const auto found = std::lower_bound(Set.RecordOffsets.begin(), Set.RecordOffsets.end(), recordOffset);
    if (found == Set.RecordOffsets.end() || *found != recordOffset) return false;
    const CarRecord& loaded = Set.Records[static_cast<std::size_t>(found - Set.RecordOffsets.begin())];
    std::array<std::uint8_t, RecordHeadSize> head{};
    return file.Seek(recordOffset) && file.Read(head.data(), head.size()) &&
           std::equal(head.begin(), head.end(), loaded.Bytes.begin());
}

bool TEditor::WriteBytes(std::int32_t recordOffset, std::int32_t fieldOffset, const void* data, std::size_t size) {
    auto file = Files.Open(FileName, TOpenMode::ReadWrite);
    if (!file) {
        Dialogs.ShowFileError(OpenForWritingFailedMessage(FileName), Files.LastError());
        return false;
    }
    // A file shortened, replaced or rearranged since it was loaded would take
    // the bytes at offsets of the old layout: refuse rather than corrupt it.
    const std::int64_t position = std::int64_t{recordOffset} + fieldOffset;
    if (!StillAsLoaded(*file, recordOffset) || position < 0 ||
        position + static_cast<std::int64_t>(size) > Set.FileSize) {
        file->Close();
        Dialogs.ShowMessage(TMessageKind::Error, ChangedOnDiskMessage(FileName));
        return false;
    }
    // A write that fails half-way, or a close that fails after it, may leave
    // some or all of the new bytes: the bytes read here are put back then, so
    // the value is either all new or all old.
    std::vector<std::uint8_t> earlier(size);
    if (!file->Seek(position) || !file->Read(earlier.data(), size)) {
        const std::string reason = Files.LastError();
        file->Close();
        Dialogs.ShowFileError(WriteFailedMessage(FileName), reason);
        return false;
    }
    const bool placed = file->Seek(position);
    const bool written = placed && file->Write(data, size);
    const bool closed = file->Close();
    if (written && closed) return true;
    const std::string reason = Files.LastError();
    const bool undone = !placed || PutBack(Files, FileName, position, earlier);
    Dialogs.ShowFileError(undone ? WriteFailedMessage(FileName) : WriteNotUndoneMessage(FileName), reason);
    return false;
}

bool TEditor::BackupPrompt() {
    if (!Dialogs.AskYesNo(BackupQuestion(FileName, BackupName))) return true;
    // A ".bak" file that was opened directly is its own backup name.
    if (BackupName == FileName) return true;
    switch (CopyFileReplacing(Files, FileName, BackupName)) {
    case TCopyOutcome::Copied:
        return true;
    case TCopyOutcome::SameFile:
        Dialogs.ShowMessage(TMessageKind::Error, BackupIsTheFileMessage(BackupName));
        return false;
    case TCopyOutcome::Failed:
        break;
    }
    Dialogs.ShowFileError(BackupFailedMessage(BackupName), Files.LastError());
    return false;
}

bool TEditor::CopyRecord(int source, int destination) {
    if (!IsValidIndex(source) || !IsValidIndex(destination)) return false;
    for (int index : {source, destination}) {
        // The body is 1748 bytes behind offset 36: a shorter record would take,
        // or overwrite, the start of the record behind it.
        if (Set.Records[static_cast<std::size_t>(index)].RecordLength() < FullRecordLength) {
            Dialogs.ShowMessage(TMessageKind::Error,
                                CopyRecordTooShortMessage(Set.ListTexts[static_cast<std::size_t>(index)], FullRecordSize));
            return false;
        }
    }
    if (!BackupPrompt()) return false;

    const std::int32_t sourceOffset = Set.RecordOffsets[static_cast<std::size_t>(source)];
    const std::int32_t destinationOffset = Set.RecordOffsets[static_cast<std::size_t>(destination)];
    std::array<std::uint8_t, RecordBodySize> body{};
    {
        auto file = Files.Open(FileName, TOpenMode::Read);
        if (!file) {
            Dialogs.ShowFileError(CopySourceUnopenedMessage(FileName), Files.LastError());
            return false;
        }
        if (!StillAsLoaded(*file, sourceOffset)) {
            file->Close();
            Dialogs.ShowMessage(TMessageKind::Error, ChangedOnDiskMessage(FileName));
            return false;
        }
        const bool read = file->Seek(std::int64_t{sourceOffset} + RecordBodyOffset) && file->Read(body.data(), body.size());
        const std::string reason = Files.LastError();
        file->Close();
        if (!read) {
            Dialogs.ShowFileError(CopySourceUnreadMessage(Set.ListTexts[static_cast<std::size_t>(source)], FileName),
                                  reason);
            return false;
        }
    }
    if (!WriteBytes(destinationOffset, RecordBodyOffset, body.data(), body.size())) return false;
    Dialogs.ShowMessage(TMessageKind::Information, CopiedRecordSavedMessage);
    return true;
}

bool TEditor::CopyCommand(int source, int destination) {
    const bool copied = CopyRecord(source, destination);
    LoadFile(FileName);
    return copied;
}

}  // namespace ombrelux
