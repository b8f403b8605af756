#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/FieldCatalogue.h"
#include "data/Messages.h"
#include "data/VehicleLoader.h"
#include "edit/UserDialogs.h"
#include "edit/ValueText.h"
#include "platform/FileSystem.h"

namespace ombrelux {

// A field's new value: the float's bits, or the flag byte.
struct TFieldValue {
    int Field;  // catalogue position; 24 RWDonoff, 25 FWDonoff
    std::uint32_t Value;
};

struct TSaveOutcome {
    bool Saved = false;       // every changed field written, "Record Saved" shown
    std::vector<int> Written;  // catalogue positions written, in order (24 RWDonoff, 25 FWDonoff)
};

// The vehicle file open for one save, copy or tune (TEditor::BeginWrite):
// every value goes through this one handle, at its own offset.
class TVehicleWrite {
public:
    TVehicleWrite(TVehicleWrite&&) = default;
    TVehicleWrite& operator=(TVehicleWrite&&) = default;
    ~TVehicleWrite();

private:
    friend class TEditor;
    TVehicleWrite() = default;

    // Bytes of the file from Start on: as they were when it was opened and
    // locked, with what this write has written into them since.
    struct TSpan {
        std::int64_t Start = 0;
        int Index = 0;  // the record that starts at Start
        std::vector<std::uint8_t> Bytes;
        bool Written = false;
    };
    // The bytes at `position` as this write left the file; nothing outside
    // the spans read when it was opened.
    std::uint8_t* HeldAt(std::int64_t position, std::size_t size);
    TSpan* SpanAt(std::int64_t position, std::size_t size);

    std::unique_ptr<TFile> File;
    std::vector<TSpan> Spans;  // sorted by Start, not overlapping
};

// The editor's state and commands: the opened file, its records and the
// operations on them. Windows and the command-line tool drive it; it reaches
// the user only through TUserDialogs.
class TEditor {
public:
    explicit TEditor(TUserDialogs& dialogs, TFileSystem& files = SystemFileSystem());

    std::string FileName;
    std::string BackupName;
    char DecimalSeparator = '.';
    // How long a write waits for another run of the program that is
    // writing the same file before it gives up.
    std::chrono::milliseconds WriterWait{std::chrono::seconds(10)};

    std::int32_t RecordCount() const { return Loaded.RecordCount; }
    const std::vector<TCarRecord>& Records() const { return Loaded.Records; }
    const std::vector<std::int32_t>& RecordOffsets() const { return Loaded.RecordOffsets; }
    const std::vector<std::string>& ListTexts() const { return Loaded.ListTexts; }
    const TRecordSet& RecordSet() const { return Loaded; }
    bool IsValidIndex(int index) const { return index >= 0 && index < Loaded.RecordCount; }

    // Sets FileName and BackupName from `path` and loads it.
    bool OpenFile(const std::string& path);
    // Replaces the records by those of `path`; on failure reports it and holds none.
    bool LoadFile(const std::string& path);

    // Reads FileName again without a word to the user (a load that waits
    // for another run's write included). When it loads, its
    // records replace those held and the records held before are given back;
    // nothing when it cannot be loaded now, and the records held stay.
    std::optional<TRecordSet> Reread();

    // The texts and check states that show record `index`.
    TFormContents FormShowing(int index) const;
    // Whether saving `form` would change record `index`: a text changes its
    // value or a check state its flag.
    bool FormChangesRecord(int index, const TFormContents& form) const;

    // The Save button: "Not Saving. Nothing has been Changed" or SaveRecord.
    TSaveOutcome SaveCommand(int index, const TFormContents& form);
    // Writes every field whose text differs from the display text of its
    // stored value, in field order, and stores it in memory. A text that is
    // not a finite number throws EConvertError at its row, once the rows
    // before it are written. What will be written is worked out first: the
    // backup question comes only when something will be.
    TSaveOutcome SaveRecord(int index, const TFormContents& form);

    // A write of the records `indices`, each checked and read from its start
    // for `span` bytes: asks the backup question, opens the file for writing,
    // takes the program's lock, checks that it is the file that was loaded
    // (its size, and every byte of each record that the load holds), and
    // only then makes the backup that was asked for, from that open file.
    // Nothing when a step failed (reported); no backup is made for a write
    // that cannot happen.
    std::optional<TVehicleWrite> BeginWrite(const std::vector<int>& indices, std::int32_t span = CarRecordSize);
    // Writes one field, as WriteFields writes several: field `field` (catalogue
    // position; 24 RWDonoff, 25 FWDonoff) of record `index` in place with
    // `value` (the float's bits, or the flag byte), and stores it in the
    // record held in memory. Reports its own failures; memory changes only
    // when the file did.
    bool WriteField(TVehicleWrite& write, int index, int field, std::uint32_t value);
    // WriteField for several fields of record `index`: `values`, sorted here
    // by their place in the record, are written with one write for each run
    // of fields that lie side by side, so that no byte between them is
    // written. Gives how many were written, the first ones of the sorted
    // `values`; stops at the first failure, reported.
    std::size_t WriteFields(TVehicleWrite& write, int index, std::vector<TFieldValue>& values);
    // Checks that the file still has the size it was loaded with, and the
    // length field and name of each record written, that its name still
    // leads to it, and that the records written read back through the name
    // as written; then closes it. False (reported) when another program
    // changed, replaced or deleted it while it was written, or the close
    // failed; the values written stay written.
    bool EndWrite(TVehicleWrite& write);

    // Asks "Backup <file> to <backup>?" and on Yes copies the file, as one
    // open file, to BackupName. False when a backup was asked for and could
    // not be made (reported); the caller then writes nothing.
    bool BackupPrompt();

    // A car is not copied onto itself: false, with SameCarCopyMessage shown,
    // when `source` and `destination` are one car. The copy dialog asks it of
    // each choice; CopyRecord asks it again.
    bool CopyPairAccepted(int source, int destination);
    // Copies record offsets 36 to 1783 of `source` over `destination` in the
    // file. True when all 1748 bytes were written ("Copied Record Saved").
    bool CopyRecord(int source, int destination);
    // CopyRecord, then the file is loaded again whatever happened, so that
    // the records held are those of the file.
    bool CopyCommand(int source, int destination);

private:
    // In-place writes at recordOffset + fieldOffset, inside the spans that
    // `write` read; report their own failures. A write that fails puts the
    // earlier bytes back, so the file holds either all of the new bytes or
    // none of them.
    bool WriteFloat(TVehicleWrite& write, std::int32_t recordOffset, std::int32_t fieldOffset, float value);
    bool WriteByte(TVehicleWrite& write, std::int32_t recordOffset, std::int32_t fieldOffset, std::uint8_t value);
    bool WriteBytes(TVehicleWrite& write, std::int64_t position, const void* data, std::size_t size);
    // Whether the file `write` has open is still as loaded: its size (into
    // `size`), then each span's record as far as the load holds it when
    // `whole` (the read fills the span), else its length field and name only.
    // Nothing when the size or a read failed (the reason in
    // Files.LastError()).
    // `changed` is the span whose record differs, -1 for the size.
    std::optional<bool> StillAsLoaded(TVehicleWrite& write, bool whole, std::int64_t& size, int& changed);
    // Whether the records this write wrote read back as written through a
    // fresh open of FileName: a file system may give a replaced file the
    // identity of the one written. Nothing when the open or a read failed
    // (the reason in Files.LastError()).
    std::optional<bool> ReadsBackAsWritten(const TVehicleWrite& write);
    // Takes the program's lock on `file`, waiting for another run up to
    // WriterWait, and telling the dialogs meanwhile.
    TLockOutcome WaitForLock(TFile& file, TLockKind kind);
    // LoadVehicleFile under the shared lock: never a record half-written
    // by another run of the program.
    TLoadResult LoadLocked(const std::string& path);
    // Copies the file that `write` has open, from its start, to BackupName.
    // The earlier backup is kept unless the copy holds the whole file as
    // checked. A ".bak" file opened directly is its own backup name and is
    // not copied; a backup name that leads to the file itself (a link, a
    // hard link) cannot hold a backup.
    bool MakeBackup(TVehicleWrite& write);

    TUserDialogs& Dialogs;
    TFileSystem& Files;
    // The records of the file as the last load found them, kept up to date
    // by every write.
    TRecordSet Loaded;
};

}  // namespace ombrelux
