#include "edit/Editor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <exception>
#include <iterator>

#include "platform/Exception.h"
#include "platform/FileNames.h"
#include "platform/NumberText.h"

namespace ombrelux {

namespace {

// The part of a record that identifies it: the length field and the name.
constexpr std::int32_t RecordHeadSize = RecordBodyOffset;

}  // namespace

TVehicleWrite::~TVehicleWrite() {
    if (File) File->Close();
}

TVehicleWrite::TSpan* TVehicleWrite::SpanAt(std::int64_t position, std::size_t size) {
    const auto after = std::upper_bound(Spans.begin(), Spans.end(), position,
                                        [](std::int64_t at, const TSpan& span) { return at < span.Start; });
    if (after == Spans.begin()) return nullptr;
    TSpan& span = *std::prev(after);
    const std::int64_t end = span.Start + static_cast<std::int64_t>(span.Bytes.size());
    if (position + static_cast<std::int64_t>(size) > end) return nullptr;
    return &span;
}

std::uint8_t* TVehicleWrite::HeldAt(std::int64_t position, std::size_t size) {
    TSpan* span = SpanAt(position, size);
    return span ? span->Bytes.data() + (position - span->Start) : nullptr;
}

TEditor::TEditor(TUserDialogs& dialogs, TFileSystem& files)
    : Dialogs(dialogs), Files(files) {}

bool TEditor::OpenFile(const std::string& path) {
    FileName = path;
    BackupName = BackupNameFor(path);
    return LoadFile(FileName);
}

TLockOutcome TEditor::WaitForLock(TFile& file, TLockKind kind) {
    // Short waits, so that a window stays painted while another run writes.
    constexpr std::chrono::milliseconds slice(100);
    const auto until = std::chrono::steady_clock::now() + WriterWait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        const TLockOutcome outcome = file.Lock(kind, std::clamp(left, std::chrono::milliseconds(0), slice));
        if (outcome != TLockOutcome::Busy || left <= slice) return outcome;
        Dialogs.WaitingForOtherRun();
    }
}

TLoadResult TEditor::LoadLocked(const std::string& path) {
    std::unique_ptr<TFile> file = Files.Open(path, TOpenMode::Read);
    if (!file) return OpenFailedLoad(Files, path);
    TLoadResult result;
    switch (WaitForLock(*file, TLockKind::Shared)) {
    case TLockOutcome::Locked:
        result = LoadVehicleFile(Files, *file, path);
        break;
    case TLockOutcome::Busy:
        result.Error = LoadBusyMessage(path);
        break;
    case TLockOutcome::Failed:
        result.Error = OpenForReadingFailedMessage(path);
        result.Reason = Files.LastError();
        break;
    }
    file->Close();
    return result;
}

bool TEditor::LoadFile(const std::string& path) {
    Loaded = TRecordSet{};
    Dialogs.RecordsDropped();
    TLoadResult result = LoadLocked(path);
    if (!result.Loaded) {
        if (result.Reason.empty())
            Dialogs.ShowMessage(TMessageKind::Error, result.Error);
        else
            Dialogs.ShowFileError(result.Error, result.Reason);
        return false;
    }
    Loaded = std::move(result.RecordSet);
    return true;
}

std::optional<TRecordSet> TEditor::Reread() {
    TLoadResult result = LoadLocked(FileName);
    if (!result.Loaded) return std::nullopt;
    std::swap(Loaded, result.RecordSet);
    return std::move(result.RecordSet);
}

TFormContents TEditor::FormShowing(int index) const {
    return ombrelux::FormShowing(Loaded.Records.at(static_cast<std::size_t>(index)), DecimalSeparator);
}

bool TEditor::FormChangesRecord(int index, const TFormContents& form) const {
    return ombrelux::FormChangesRecord(form, Loaded.Records.at(static_cast<std::size_t>(index)), DecimalSeparator);
}

TSaveOutcome TEditor::SaveCommand(int index, const TFormContents& form) {
    if (!IsValidIndex(index)) return {};
    if (FormChangesRecord(index, form)) return SaveRecord(index, form);
    Dialogs.ShowMessage(TMessageKind::Information, NothingChangedMessage);
    return {};
}

TSaveOutcome TEditor::SaveRecord(int index, const TFormContents& form) {
    TSaveOutcome outcome;
    if (!IsValidIndex(index)) return outcome;

    // The plan: the rows up to the first text that is no number, and the
    // flags only when every text is one.
    const TCarRecord& record = Loaded.Records[static_cast<std::size_t>(index)];
    std::vector<TFieldValue> plan;
    std::exception_ptr badText;
    for (int row = 0; row < ValueFieldCount && !badText; ++row) {
        const std::string& text = form.Texts[static_cast<std::size_t>(row)];
        if (!TextChangesValue(record, row, text, DecimalSeparator)) continue;
        try {
            const float value = StrToFloat32(text, DecimalSeparator);
            // A stored NaN or infinity shows as its own text and is kept; a
            // typed one is no value the game is known to read.
            if (!std::isfinite(value)) throw EConvertError(NotFiniteNumberMessage(text));
            plan.push_back({row, std::bit_cast<std::uint32_t>(value)});
        } catch (const EConvertError&) {
            badText = std::current_exception();
        }
    }
    for (int field : {RWDField, FWDField}) {
        const bool checked = field == RWDField ? form.RWDChecked : form.FWDChecked;
        if (!badText && CheckChangesFlag(record, field, checked)) plan.push_back({field, FlagByte(checked)});
    }
    // A save that would write nothing asks no question and makes no backup.
    if (plan.empty()) {
        if (badText) std::rethrow_exception(badText);
        return outcome;
    }

    std::optional<TVehicleWrite> write = BeginWrite({index});
    if (!write) return outcome;
    for (const TFieldValue& value : plan) {
        if (!WriteField(*write, index, value.Field, value.Value)) {
            EndWrite(*write);
            return outcome;
        }
        outcome.Written.push_back(value.Field);
    }
    const bool ended = EndWrite(*write);
    // The rows before the bad text are written and the file closed before
    // the error goes on to be shown.
    if (badText) std::rethrow_exception(badText);
    if (!ended) return outcome;
    Dialogs.ShowMessage(TMessageKind::Information, RecordSavedMessage);
    outcome.Saved = true;
    return outcome;
}

std::optional<TVehicleWrite> TEditor::BeginWrite(const std::vector<int>& indices, std::int32_t span) {
    std::vector<int> records = indices;
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    if (records.empty() || !IsValidIndex(records.front()) || !IsValidIndex(records.back())) return std::nullopt;

    // The question comes first, as the window asks it; the answer is acted on
    // only once the write is known to be able to happen.
    const bool backup = Dialogs.AskYesNo(BackupQuestion(FileName, BackupName));
    TVehicleWrite write;
    write.File = Files.Open(FileName, TOpenMode::ReadWrite);
    if (!write.File) {
        Dialogs.ShowFileError(OpenForWritingFailedMessage(FileName), Files.LastError());
        return std::nullopt;
    }
    // Held from the check to the confirmation in EndWrite: two runs of the
    // program never mix their values in one record.
    switch (WaitForLock(*write.File, TLockKind::Exclusive)) {
    case TLockOutcome::Locked:
        break;
    case TLockOutcome::Busy:
        Dialogs.ShowMessage(TMessageKind::Error, WriterBusyMessage(FileName));
        return std::nullopt;
    case TLockOutcome::Failed:
        Dialogs.ShowFileError(WriteFailedMessage(FileName), Files.LastError());
        return std::nullopt;
    }
    // A file shortened, replaced or rearranged since it was loaded would take
    // the bytes at offsets of the old layout: it is refused, not corrupted.
    write.Spans.reserve(records.size());
    for (int index : records) {
        const std::int64_t start = Loaded.RecordOffsets[static_cast<std::size_t>(index)];
        if (start + span > Loaded.FileSize) {
            Dialogs.ShowMessage(TMessageKind::Error, ChangedOnDiskMessage(FileName));
            return std::nullopt;
        }
        write.Spans.push_back({start, index, std::vector<std::uint8_t>(static_cast<std::size_t>(span))});
    }
    // A record that another run or program wrote since the load would get
    // values planned against bytes that are no longer there.
    std::int64_t size = 0;
    int changed = -1;
    const std::optional<bool> asLoaded = StillAsLoaded(write, true, size, changed);
    if (!asLoaded) {
        Dialogs.ShowFileError(WriteFailedMessage(FileName), Files.LastError());
        return std::nullopt;
    }
    if (!*asLoaded) {
        Dialogs.ShowMessage(TMessageKind::Error,
                            changed < 0 ? ChangedOnDiskMessage(FileName)
                                        : RecordChangedOnDiskMessage(
                                              FileName, Loaded.ListTexts[static_cast<std::size_t>(changed)]));
        return std::nullopt;
    }
    if (backup && !MakeBackup(write)) return std::nullopt;
    return write;
}

bool TEditor::WriteField(TVehicleWrite& write, int index, int field, std::uint32_t value) {
    if (!IsValidIndex(index)) return false;
    TCarRecord& record = Loaded.Records[static_cast<std::size_t>(index)];
    const std::int32_t recordOffset = Loaded.RecordOffsets[static_cast<std::size_t>(index)];
    const std::int32_t fieldOffset = FieldRecordOffset(field);
    if (field < ValueFieldCount) {
        const auto number = std::bit_cast<float>(value);
        if (!WriteFloat(write, recordOffset, fieldOffset, number)) return false;
        record.SetFloat(fieldOffset, number);
    } else {
        const auto byte = static_cast<std::uint8_t>(value);
        if (!WriteByte(write, recordOffset, fieldOffset, byte)) return false;
        record.SetByte(fieldOffset, byte);
    }
    return true;
}

std::size_t TEditor::WriteFields(TVehicleWrite& write, int index, std::vector<TFieldValue>& values) {
    if (!IsValidIndex(index)) return 0;
    const auto widthOf = [](int field) { return field < ValueFieldCount ? std::int32_t{4} : std::int32_t{1}; };
    std::sort(values.begin(), values.end(), [](const TFieldValue& a, const TFieldValue& b) {
        return FieldRecordOffset(a.Field) < FieldRecordOffset(b.Field);
    });
    TCarRecord& record = Loaded.Records[static_cast<std::size_t>(index)];
    const std::int64_t recordOffset = Loaded.RecordOffsets[static_cast<std::size_t>(index)];
    std::vector<std::uint8_t> run;
    std::size_t written = 0;
    while (written < values.size()) {
        const std::int32_t start = FieldRecordOffset(values[written].Field);
        std::size_t end = written;
        run.clear();
        while (end < values.size() &&
               FieldRecordOffset(values[end].Field) == start + static_cast<std::int32_t>(run.size())) {
            const TFieldValue& value = values[end];
            if (value.Field < ValueFieldCount) {
                const auto bytes = Float32Bytes(std::bit_cast<float>(value.Value));
                run.insert(run.end(), bytes.begin(), bytes.end());
            } else {
                run.push_back(static_cast<std::uint8_t>(value.Value));
            }
            ++end;
        }
        if (!WriteBytes(write, recordOffset + start, run.data(), run.size())) return written;
        for (; written < end; ++written) {
            const int field = values[written].Field;
            const std::int32_t offset = FieldRecordOffset(field);
            std::copy_n(run.begin() + (offset - start), widthOf(field), record.Bytes.begin() + offset);
        }
    }
    return written;
}

bool TEditor::WriteFloat(TVehicleWrite& write, std::int32_t recordOffset, std::int32_t fieldOffset, float value) {
    const auto bytes = Float32Bytes(value);
    return WriteBytes(write, std::int64_t{recordOffset} + fieldOffset, bytes.data(), bytes.size());
}

bool TEditor::WriteByte(TVehicleWrite& write, std::int32_t recordOffset, std::int32_t fieldOffset,
                        std::uint8_t value) {
    return WriteBytes(write, std::int64_t{recordOffset} + fieldOffset, &value, 1);
}

bool TEditor::WriteBytes(TVehicleWrite& write, std::int64_t position, const void* data, std::size_t size) {
    TVehicleWrite::TSpan* span = write.SpanAt(position, size);
    if (!write.File || !span) {
        Dialogs.ShowMessage(TMessageKind::Error, ChangedOnDiskMessage(FileName));
        return false;
    }
    std::uint8_t* earlier = span->Bytes.data() + (position - span->Start);
    if (write.File->WriteAt(position, data, size)) {
        std::copy_n(static_cast<const std::uint8_t*>(data), size, earlier);
        span->Written = true;
        return true;
    }
    // A write that fails half-way may leave some of the new bytes: the bytes
    // read when the file was opened are put back, so the value is either all
    // new or all old.
    const std::string reason = Files.LastError();
    const bool undone =
        write.File->WrittenBeforeFailure() == 0 || write.File->WriteAt(position, earlier, size);
    Dialogs.ShowFileError(undone ? WriteFailedMessage(FileName) : WriteNotUndoneMessage(FileName), reason);
    return false;
}

std::optional<bool> TEditor::StillAsLoaded(TVehicleWrite& write, bool whole, std::int64_t& size, int& changed) {
    changed = -1;
    size = write.File->Size();
    if (size < 0) return std::nullopt;
    if (size != Loaded.FileSize) return false;
    std::array<std::uint8_t, RecordHeadSize> head{};
    for (TVehicleWrite::TSpan& span : write.Spans) {
        std::uint8_t* bytes = whole ? span.Bytes.data() : head.data();
        if (!write.File->ReadAt(span.Start, bytes, whole ? span.Bytes.size() : head.size())) return std::nullopt;
        const auto& loaded = Loaded.Records[static_cast<std::size_t>(span.Index)].Bytes;
        const std::size_t compared = whole ? std::min(span.Bytes.size(), loaded.size()) : head.size();
        if (!std::equal(bytes, bytes + compared, loaded.begin())) {
            changed = span.Index;
            return false;
        }
    }
    return true;
}

std::optional<bool> TEditor::ReadsBackAsWritten(const TVehicleWrite& write) {
    const std::unique_ptr<TFile> file = Files.Open(FileName, TOpenMode::Read);
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (const TVehicleWrite::TSpan& span : write.Spans) {
        if (!span.Written) continue;
        bytes.resize(span.Bytes.size());
        if (!file->ReadAt(span.Start, bytes.data(), bytes.size())) return std::nullopt;
        if (bytes != span.Bytes) return false;
    }
    return true;
}

bool TEditor::EndWrite(TVehicleWrite& write) {
    if (!write.File) return false;
    // Another program that shortened the file meanwhile may have had a value
    // written past its new end: the file is then longer than it was cut to,
    // or, where the write reached the end, back to its size with the bytes
    // before the write zero, the length field and name of its record among them.
    std::int64_t size = 0;
    int changed = -1;
    const std::optional<bool> heads = StillAsLoaded(write, false, size, changed);
    std::optional<std::string> failure = heads ? std::nullopt : std::optional(Files.LastError());
    bool asLoaded = heads.value_or(false);
    // Another program that replaced the file (a new one renamed over it) or
    // deleted it took the name away from the file written: no file that the
    // name leads to holds the change. The name is looked at last, for the
    // file and its size at one moment, so that a change between the checks
    // is seen as well.
    bool named = true;
    if (!failure && asLoaded) {
        const std::optional<TFileIdentity> written = write.File->Identity();
        const std::optional<TFileIdentity> atName = written ? Files.Identity(FileName) : std::nullopt;
        if (!atName)
            failure = Files.LastError();
        else if (!written->IsSameFile(*atName) || written->Links == 0)
            named = false;
        else
            size = atName->Size;
        asLoaded = size == Loaded.FileSize;
        // Read while the lock is held, so that no other run of the program
        // has written meanwhile.
        if (named && asLoaded) {
            const std::optional<bool> readBack = ReadsBackAsWritten(write);
            if (!readBack)
                failure = Files.LastError();
            else
                named = *readBack;
        }
    }
    const bool closed = write.File->Close();
    write.File.reset();
    if (failure) {
        Dialogs.ShowFileError(WriteFailedMessage(FileName), *failure);
        return false;
    }
    if (!named) {
        Dialogs.ShowMessage(TMessageKind::Error, ReplacedWhileWrittenMessage(FileName));
        return false;
    }
    if (!asLoaded) {
        Dialogs.ShowMessage(TMessageKind::Error, size == Loaded.FileSize ? ChangedOnDiskMessage(FileName)
                                                                          : SizeChangedWhileWrittenMessage(FileName));
        return false;
    }
    if (closed) return true;
    Dialogs.ShowFileError(WriteFailedMessage(FileName), Files.LastError());
    return false;
}

bool TEditor::BackupPrompt() {
    if (!Dialogs.AskYesNo(BackupQuestion(FileName, BackupName))) return true;
    TVehicleWrite write;
    write.File = Files.Open(FileName, TOpenMode::Read);
    if (!write.File) {
        Dialogs.ShowFileError(BackupFailedMessage(BackupName), Files.LastError());
        return false;
    }
    return MakeBackup(write);
}

bool TEditor::MakeBackup(TVehicleWrite& write) {
    // A ".bak" file that was opened directly is its own backup name.
    if (BackupName == FileName) return true;
    // What is copied must be the file just checked: the length field and
    // name of each record to be written, as loaded.
    const auto asChecked = [&](std::int64_t offset, const std::uint8_t* bytes, std::size_t count) {
        const std::int64_t end = offset + static_cast<std::int64_t>(count);
        for (const TVehicleWrite::TSpan& span : write.Spans) {
            const std::int64_t from = std::max(offset, span.Start);
            const std::int64_t to = std::min(end, span.Start + std::int64_t{RecordHeadSize});
            if (from < to &&
                !std::equal(bytes + (from - offset), bytes + (to - offset), span.Bytes.begin() + (from - span.Start)))
                return false;
        }
        return true;
    };
    switch (CopyFileReplacing(Files, *write.File, Loaded.FileSize, BackupName, asChecked)) {
    case TCopyOutcome::Copied:
        return true;
    case TCopyOutcome::SameFile:
        Dialogs.ShowMessage(TMessageKind::Error, BackupIsTheFileMessage(BackupName));
        return false;
    case TCopyOutcome::Changed:
        Dialogs.ShowMessage(TMessageKind::Error, ChangedOnDiskMessage(FileName));
        return false;
    case TCopyOutcome::Failed:
        break;
    }
    Dialogs.ShowFileError(BackupFailedMessage(BackupName), Files.LastError());
    return false;
}

bool TEditor::CopyPairAccepted(int source, int destination) {
    if (source != destination) return true;
    Dialogs.ShowMessage(TMessageKind::Error, SameCarCopyMessage);
    return false;
}

bool TEditor::CopyRecord(int source, int destination) {
    if (!IsValidIndex(source) || !IsValidIndex(destination)) return false;
    if (!CopyPairAccepted(source, destination)) return false;
    for (int index : {source, destination}) {
        // The body is 1748 bytes behind offset 36: a shorter record would take,
        // or overwrite, the start of the record behind it.
        if (Loaded.Records[static_cast<std::size_t>(index)].RecordLength() < FullRecordLength) {
            Dialogs.ShowMessage(TMessageKind::Error,
                                CopyRecordTooShortMessage(Loaded.ListTexts[static_cast<std::size_t>(index)], FullRecordSize));
            return false;
        }
    }
    // The source's body is read through the handle that writes the
    // destination's: both records are checked before anything is backed up.
    std::optional<TVehicleWrite> write = BeginWrite({source, destination}, FullRecordSize);
    if (!write) return false;
    const std::int64_t from = std::int64_t{Loaded.RecordOffsets[static_cast<std::size_t>(source)]} + RecordBodyOffset;
    const std::int32_t destinationOffset = Loaded.RecordOffsets[static_cast<std::size_t>(destination)];
    const std::uint8_t* body = write->HeldAt(from, RecordBodySize);
    if (!body || !WriteBytes(*write, std::int64_t{destinationOffset} + RecordBodyOffset, body, RecordBodySize)) {
        EndWrite(*write);
        return false;
    }
    if (!EndWrite(*write)) return false;
    Dialogs.ShowMessage(TMessageKind::Information, CopiedRecordSavedMessage);
    return true;
}

bool TEditor::CopyCommand(int source, int destination) {
    const bool copied = CopyRecord(source, destination);
    LoadFile(FileName);
    return copied;
}

}  // namespace ombrelux
