#pragma once

// A vehicle file loaded for one operation on it: the editor, the dialogs
// that answer it without a window, and the cars found by index or name.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/CarRecord.h"
#include "data/FieldCatalogue.h"
#include "edit/Editor.h"
#include "edit/UserDialogs.h"
#include "platform/FileSystem.h"

namespace ombrelux {

// The backup question is answered as given. Messages are kept with their
// kind; file errors end with the system's reason.
class TSessionDialogs : public TUserDialogs {
public:
    explicit TSessionDialogs(bool backup) : Backup(backup) {}

    void ShowMessage(TMessageKind kind, const std::string& text) override { Messages.push_back({kind, text}); }
    void ShowFileError(const std::string& text, const std::string& reason) override;
    bool AskYesNo(const std::string&) override { return Backup; }

    // The error messages, each once, in the order they came.
    std::vector<std::string> Errors() const;

private:
    bool Backup;
    std::vector<std::pair<TMessageKind, std::string>> Messages;
};

// The standard input and output in messages, by the names Linux gives them
// (`-o` takes them too); on Windows as well, so that a message reads the
// same on both systems.
inline constexpr const char* StandardInputName = "/dev/stdin";
inline constexpr const char* StandardOutputName = "/dev/stdout";

// What a command prints on its standard output: a report of what it read or
// wrote, or a tune document (export), which may be given another name.
enum class TPrinted { Report, Tune };

// The editor with the file loaded; a file that cannot be loaded throws
// EInputError with the editor's message. Standard output that is the vehicle
// file or its backup (a shell's `>> cars.bin`) is refused first, since
// everything the program prints would go into it. A backup asked for of a
// ".bak" file opened directly cannot exist, and is refused before anything
// is done.
class TVehicleSession {
public:
    TVehicleSession(const std::string& path, bool backup, TFileSystem& files, TPrinted printed = TPrinted::Report);

    // The editor's errors so far, each naming the file.
    std::vector<std::string> Errors() const;

    // CAR, FROM and TO: a 0-based index, or an internal name (as UTF-8,
    // exact and case-sensitive) that names exactly one record. A text of
    // digits only is always an index.
    int FindCar(const std::string& car) const;
    // The records whose internal name, as UTF-8, is `name`, from an index of
    // the names built on first use: finding every car of a large tune takes
    // time linear in the number of cars. It holds the names as loaded then;
    // no operation writes a name.
    std::vector<int> RecordsNamed(const std::string& name) const;

    const TCarRecord& Record(int index) const { return Editor.Records()[static_cast<std::size_t>(index)]; }
    std::int32_t RecordOffset(int index) const { return Editor.RecordOffsets()[static_cast<std::size_t>(index)]; }
    const std::string& ListText(int index) const { return Editor.ListTexts()[static_cast<std::size_t>(index)]; }
    std::string Name(int index) const;  // the internal name as UTF-8
    std::int64_t FileOffset(int index, int field) const {
        return static_cast<std::int64_t>(RecordOffset(index)) + FieldRecordOffset(field);
    }

    const std::string Path;
    TFileSystem& Files;
    TSessionDialogs Dialogs;
    TEditor Editor;

private:
    mutable std::optional<std::unordered_map<std::string, std::vector<int>>> RecordsByName;
};

}  // namespace ombrelux
