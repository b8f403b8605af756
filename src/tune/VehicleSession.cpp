/*
 * Loads a vehicle file into an editor that runs without a window, and finds cars in it. The editor
 * reports through TSessionDialogs, which stores the messages; the constructor and Errors read them
 * back to turn a failed load into an exception or a list. Standard output is compared with the
 * file and its backup before the editor opens anything. Once loaded, FindCar takes a text as an
 * index or passes it to RecordsNamed, which keeps a map of names for later calls.
 */
#include "tune/VehicleSession.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "data/Messages.h"
#include "platform/FileNames.h"
#include "platform/TextCodec.h"
#include "tune/TuneMessages.h"
#include "tune/TuneText.h"

namespace ombrelux {

void TSessionDialogs::ShowFileError(const std::string& text, const std::string& reason) {
    Messages.push_back({TMessageKind::Error, WithReason(text, reason)});
}

std::vector<std::string> TSessionDialogs::Errors() const {
    std::vector<std::string> errors;
    for (const auto& [kind, message] : Messages) {
        if (kind != TMessageKind::Error) continue;
        if (std::find(errors.begin(), errors.end(), message) == errors.end()) errors.push_back(message);
    }
    return errors;
}

namespace {

// What the program prints would go into the vehicle file or its backup (a
// shell's `>> cars.bin`): refused before anything is read or written.
void RefuseOutputIntoTheFile(TFileSystem& files, const std::string& path, TPrinted printed) {
    const bool tune = printed == TPrinted::Tune;
    const auto refuseSame = [&](const std::string& kept, const std::string& message) {
        const auto same = IsOwnStream(files, 1, kept);
        // No result means that the comparison itself failed. That refuses the output too, as it
        // might still be the vehicle file.
        if (!same)
            throw EInputError(WithReason(TuneMessage::OutputUnchecked(StandardOutputName, path), files.LastError()));
        if (*same) throw EInputError(message);
    };
    refuseSame(path, tune ? TuneMessage::OutputIsTheFile(StandardOutputName)
                          : TuneMessage::StreamIsTheFile(StandardOutputName));
    refuseSame(BackupNameFor(path), tune ? TuneMessage::OutputIsTheBackup(StandardOutputName, path)
                                         : TuneMessage::StreamIsTheBackup(StandardOutputName, path));
}

}  // namespace

// Editor is handed Dialogs here, so Dialogs must stay declared before Editor in the class.
TVehicleSession::TVehicleSession(const std::string& path, bool backup, TFileSystem& files, TPrinted printed)
    : Path(path), Files(files), Dialogs(backup), Editor(Dialogs, files) {
    RefuseOutputIntoTheFile(files, path, printed);
    Editor.DecimalSeparator = ToolDecimalSeparator;
    if (!Editor.OpenFile(path)) {
        // The first error is the one thrown, already naming the file; the general message stands
        // in when the editor failed without reporting any.
        const auto errors = Errors();
        throw EInputError(errors.empty() ? OpenForReadingFailedMessage(path) : errors.front());
    }
    if (backup && Editor.BackupName == Editor.FileName) throw EInputError(BackupIsTheFileMessage(Editor.BackupName));
}

std::vector<std::string> TVehicleSession::Errors() const {
    std::vector<std::string> errors = Dialogs.Errors();
    for (auto& message : errors) message = NamingFile(Path, message);
    return errors;
}

std::string TVehicleSession::Name(int index) const { return Windows1250ToUtf8(Record(index).InternalName()); }

std::vector<int> TVehicleSession::RecordsNamed(const std::string& name) const {
    // Records that share a name gather under one key in ascending order, which is how FindCar
    // notices that a name is not unique.
    if (!RecordsByName) {
        RecordsByName.emplace();
        RecordsByName->reserve(static_cast<std::size_t>(Editor.RecordCount()));
        for (std::int32_t i = 0; i < Editor.RecordCount(); ++i) (*RecordsByName)[Name(i)].push_back(i);
    }
    const auto found = RecordsByName->find(name);
    return found == RecordsByName->end() ? std::vector<int>() : found->second;
}

int TVehicleSession::FindCar(const std::string& car) const {
    const std::int32_t count = Editor.RecordCount();
    // A sign or a point makes the text a name, so "-1" and "1.5" are looked up as names, while
    // "007" is index 7. A car named "911" in a file of 50 cars cannot be found by its name: the
    // text counts as an index and is out of range.
    const bool digits =
        !car.empty() && std::all_of(car.begin(), car.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        std::int64_t index = 0;
        const auto [end, error] = std::from_chars(car.data(), car.data() + car.size(), index);
        // Digits too many for 64 bits end in the same message as an index past the last record.
        if (error != std::errc() || end != car.data() + car.size() || index >= count)
            throw EInputError(TuneMessage::NoCarWithIndex(Path, car, count));
        return static_cast<int>(index);
    }
    const std::vector<int> matches = RecordsNamed(car);
    if (matches.empty()) throw EInputError(TuneMessage::NoCarNamed(Path, car));
    if (matches.size() > 1) throw EInputError(TuneMessage::NameOfSeveral(Path, car, matches));
    return matches.front();
}

}  // namespace ombrelux
